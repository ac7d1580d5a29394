// Library settings and the whole-screen services: taking over and giving
// back the screen, lending it to a shell, putting a complete screen (windows,
// key bindings, mouse areas, pulldown bar) aside and bringing it back, and
// freezing the user interface while the board is busy.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

extern std::int16_t FRAME_ACTIVE_COLOR;
extern std::int16_t ERROR_SOUND;
extern std::int16_t SAVE_DEFAULT;
extern std::int16_t MOUSE_SENSATIVITY;
extern std::uint8_t BAR_COLOR, MONO_BAR_COLOR;
extern std::int16_t SHOW_KEYS;
extern std::int16_t KEYS_LINE;
extern std::uint8_t KEY_COLOR, KEY_NAME_COLOR;
extern std::uint8_t MONO_KEY_COLOR, MONO_KEY_NAME_COLOR;
extern std::int16_t MOUSE_ON;
extern std::int16_t MONO_CARD;

using FreezeFn = void (*)();
extern std::int16_t freeze_on;
extern FreezeFn freeze_error_func;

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
