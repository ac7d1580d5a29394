// Library settings and the whole-screen services: taking over and giving
// back the screen, lending it to a shell, putting a complete screen (windows,
// key bindings, mouse areas, pulldown bar) aside and bringing it back, and
// freezing the user interface while the board is busy.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

// The library's settings, as the program starts.
struct LibSettings {
  std::int16_t FRAME_ACTIVE_COLOR = 0x1F;
  std::int16_t ERROR_SOUND = 1;
  std::int16_t SAVE_DEFAULT = 1;
  std::int16_t MOUSE_SENSATIVITY = 10;
  std::uint8_t BAR_COLOR = 0x5F, MONO_BAR_COLOR = 0x0F;
  std::int16_t SHOW_KEYS = 1;
  std::int16_t KEYS_LINE = 25;
  std::uint8_t KEY_COLOR = 0x74, KEY_NAME_COLOR = 0x70;
  std::uint8_t MONO_KEY_COLOR = 0x70, MONO_KEY_NAME_COLOR = 0x07;
  std::int16_t MOUSE_ON = 0;
  std::int16_t MONO_CARD = 0;
};
extern LibSettings settings;
inline std::int16_t& FRAME_ACTIVE_COLOR = settings.FRAME_ACTIVE_COLOR;
inline std::int16_t& ERROR_SOUND = settings.ERROR_SOUND;
inline std::int16_t& SAVE_DEFAULT = settings.SAVE_DEFAULT;
inline std::int16_t& MOUSE_SENSATIVITY = settings.MOUSE_SENSATIVITY;
inline std::uint8_t& BAR_COLOR = settings.BAR_COLOR;
inline std::uint8_t& MONO_BAR_COLOR = settings.MONO_BAR_COLOR;
inline std::int16_t& SHOW_KEYS = settings.SHOW_KEYS;
inline std::int16_t& KEYS_LINE = settings.KEYS_LINE;
inline std::uint8_t& KEY_COLOR = settings.KEY_COLOR;
inline std::uint8_t& KEY_NAME_COLOR = settings.KEY_NAME_COLOR;
inline std::uint8_t& MONO_KEY_COLOR = settings.MONO_KEY_COLOR;
inline std::uint8_t& MONO_KEY_NAME_COLOR = settings.MONO_KEY_NAME_COLOR;
inline std::int16_t& MOUSE_ON = settings.MOUSE_ON;
inline std::int16_t& MONO_CARD = settings.MONO_CARD;

using FreezeFn = void (*)();
constexpr int kScreenCells = 80 * 25;

// A screen put aside by win_lib_save: its windows, areas, bindings and bar.
struct SaveSlot {
  std::int16_t is_busy_num = 0;
  WIND* win_lists = nullptr;
  WIND* active_list = nullptr;
  MOUSE_CMD* mc_lists = nullptr;
  KBRD_CMD kc_lists[60];
  struct PULLDOWN* gpull_list = nullptr;
  MOUSE_CMD* pull_mc_list = nullptr;
  std::int16_t fl_full_list = 0;
};

// The screen as the library found it, the screen lent to a shell, the two
// save slots and the freeze.
struct ScreenState {
  CELL old_screen[kScreenCells] = {};
  std::int16_t old_x = 1, old_y = 1;  // the cursor as the library found it
  CELL suspend_screen[kScreenCells] = {};
  SaveSlot slots[2];
  std::int16_t freeze_on = 0;
  FreezeFn freeze_error_func = nullptr;    // what a global command does while frozen
  MOUSE_CMD* freeze_error_mc = nullptr;    // the whole-screen area of the freeze
  MOUSE_CMD* active_wind_mc = nullptr;     // the active window's area, kept in front of it
  KBRD_CMD kc_list[60];                    // the bindings before the freeze
};
extern ScreenState screens;
inline std::int16_t& freeze_on = screens.freeze_on;
inline FreezeFn& freeze_error_func = screens.freeze_error_func;

// The whole library back to its start: every window closed (those of screens
// put aside too), areas and bindings gone, hooks unset, settings as at
// program start, no recording or replay. Tests and a second screen start
// here; the program's hooks into the library (history_hooks, the presenter)
// stay.
void win_lib_reset();

int win_lib_open();
int win_lib_close();
int win_lib_suspend();
int win_lib_resume();
std::int16_t win_lib_save();
int win_lib_restore(std::int16_t n);
int win_lib_freeze(FreezeFn reaction);
int win_lib_unfreeze();
// Empties every binding to func in the screens put aside and in the copy a
// freeze keeps, so that none of them brings it back (the live tables are
// the caller's).
int win_lib_unbind(KbrdFn func);
void hide_cursor();
void show_cursor();

}  // namespace win
