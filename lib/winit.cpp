// Library settings, start-up and exit, the shell hand-over, the two screen
// save slots and the freeze that turns every global command into the
// caller's busy reaction.
#include "lib/winit.h"

#include <algorithm>
#include <array>

#include "lib/wcmd.h"
#include "lib/wedit.h"
#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/wio.h"
#include "lib/wmenu.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"
#include "lib/wpldn.h"
#include "lib/wstruct.h"
#include "lib/wwind.h"

namespace win {

// Keeps copies of the screen, the windows and the key bindings in screens, so that each service
// can take the 80 by 25 screen over and later hand back what was there. The calls come in pairs:
// open and close, suspend and resume, save and restore, freeze and unfreeze, where the second
// reads what the first stored. Save moves the live lists into a slot, while freeze leaves them
// live and redirects the bindings. Reset and unbind also reach into the stored copies.
LibSettings settings;
ScreenState screens;
// The header writes the binding tables with a plain 60; this stops the build if kBindings moves
// away from it.
static_assert(kBindings == 60);

namespace {
// The copies below use a literal 80 and 25, so the buffers must hold exactly that many cells.
static_assert(kScreenCells == platform::kScreenCols * platform::kScreenRows);
using ScreenCopy = CELL[kScreenCells];

ScreenCopy& old_screen = screens.old_screen;
std::int16_t& old_x = screens.old_x;
std::int16_t& old_y = screens.old_y;
ScreenCopy& suspend_screen = screens.suspend_screen;
SaveSlot (&slots)[2] = screens.slots;
MOUSE_CMD*& freeze_error_mc = screens.freeze_error_mc;
MOUSE_CMD*& active_wind_mc = screens.active_wind_mc;
KBRD_CMD (&kc_list)[kBindings] = screens.kc_list;

void get_screen(ScreenCopy& s) { platform::screen().get_rect(1, 1, 80, 25, s); }
void put_screen(const ScreenCopy& s) { platform::screen().put_rect(1, 1, 80, 25, s); }
int fill_screen() { return win_fill_backg(1, 1, 80, 25); }

// Bindings and the whole-screen area call the reaction with the arguments
// of their kind; the reaction itself takes none.
int freeze_key(std::int16_t) {
  if (freeze_error_func) freeze_error_func();
  return 0;
}
int freeze_mouse(std::int16_t, std::int16_t, WIND*, std::int16_t) { return freeze_key(0); }

void redirect_bindings(KBRD_CMD* table, int n) {
  for (int i = 0; i < n; ++i) {
    // Entries of type 3 keep their function during a freeze.
    if (table[i].type != 3) {
      table[i].type = 2;
      table[i].func = freeze_key;
    }
  }
}
}  // namespace

void hide_cursor() { platform::screen().show_cursor(false); }
void show_cursor() { platform::screen().show_cursor(true); }

int win_lib_open() {
  if (!display_colour()) {
    KEY_COLOR = MONO_KEY_COLOR;
    KEY_NAME_COLOR = MONO_KEY_NAME_COLOR;
    MONO_CARD = 1;
  } else {
    MONO_CARD = 0;
  }
  // Cursor and cells are read before the fill below, or close would put back the library's own
  // background.
  old_x = std::int16_t(platform::screen().cursor_col());
  old_y = std::int16_t(platform::screen().cursor_row());
  get_screen(old_screen);
  hide_cursor();
  kbrd_init();
  fill_screen();
  MOUSE_ON = std::int16_t(mouse_init());
  if (MOUSE_ON) mousexy(40, 12);
  return 0;
}

int win_lib_close() {
  put_screen(old_screen);
  platform::screen().set_cursor(old_x, old_y);
  show_cursor();
  present();
  return 0;
}

int win_lib_suspend() {
  get_screen(suspend_screen);
  platform::screen().clear();
  show_cursor();
  return 0;
}

int win_lib_resume() {
  put_screen(suspend_screen);
  hide_cursor();
  return 0;
}

// Returns the slot number plus one, so the first slot gives 1 and 0 means no slot was free. The
// caller passes that number to win_lib_restore.
std::int16_t win_lib_save() {
  auto it = std::find_if(std::begin(slots), std::end(slots), [](const SaveSlot& s) { return !s.is_busy_num; });
  // Both slots in use: nothing is put aside and the screen stays as it is.
  if (it == std::end(slots)) return 0;
  SaveSlot& s = *it;
  s.is_busy_num = 1;
  // The slot takes over the list itself; clearing the live head keeps the new screen from touching
  // these windows.
  s.win_lists = win_list;
  win_list = nullptr;
  s.mc_lists = MOUSE_CMD_LIST;
  MOUSE_CMD_LIST = nullptr;
  kbrd_copy_out(s.kc_lists);
  kbrd_init();
  s.fl_full_list = first_lines_full;
  first_lines_full = 0;
  s.gpull_list = g_pulldown;
  g_pulldown = nullptr;
  s.pull_mc_list = pulldown_mc;
  pulldown_mc = nullptr;
  s.active_list = active;
  active = nullptr;
  draw_cmds(8);
  fill_screen();
  return std::int16_t(it - std::begin(slots) + 1);
}

int win_lib_restore(std::int16_t n) {
  // A number outside 1 to 2 or a free slot changes nothing, and the result is 0 as on success.
  if (n < 1 || n > 2 || !slots[n - 1].is_busy_num) return 0;
  SaveSlot& s = slots[n - 1];
  fill_screen();
  active = s.active_list;
  pulldown_mc = s.pull_mc_list;
  g_pulldown = s.gpull_list;
  first_lines_full = s.fl_full_list;
  if (g_pulldown) pulldown_draw(1, *g_pulldown);
  kbrd_copy_in(s.kc_lists);
  if (SHOW_KEYS) {
    update_f_cmd();
    update_cntrl_cmd();
    update_alt_cmd();
    draw_cmds(8);
    draw_cmds(16);
  }
  win_list = s.win_lists;
  MOUSE_CMD_LIST = s.mc_lists;
  wrefresh_all();
  // Frees the slot and drops its pointers, which the live lists now own.
  s = SaveSlot{};
  return 0;
}

int win_lib_freeze(FreezeFn reaction) {
  freeze_on = 1;
  freeze_error_func = reaction;
  freeze_error_mc = assign_mouse_cmd(1, 1, 80, 25, 2, freeze_mouse, nullptr);
  // The copy must precede the redirection, or unfreeze would bring back freeze_key.
  kbrd_copy_out(kc_list);
  redirect_bindings(F_KEYS, kFKeys);
  redirect_bindings(CNTRL_KEYS, kLetterKeys);
  redirect_bindings(ALT_KEYS, kLetterKeys);
  // Repeats the active window's area after the whole-screen one, so that its own function still
  // answers the mouse.
  if (active && active->mc) {
    const MOUSE_CMD& m = *active->mc;
    active_wind_mc = assign_mouse_cmd(m.x, m.y, m.x1, m.y1, m.type, m.func, m.wind);
  }
  return 0;
}

void win_lib_reset() {
  // The screens put aside go first: their windows and areas are freed as
  // the live ones are.
  for (SaveSlot& s : slots) {
    // Each pass frees the live lists, then loads the slot's. With both slots busy, the second pass
    // frees the first slot's lists and the calls after the loop free the second's.
    if (!s.is_busy_num) continue;
    wind_state_reset();
    mouse_state_reset();
    win_list = s.win_lists;
    MOUSE_CMD_LIST = s.mc_lists;
  }
  wind_state_reset();
  mouse_state_reset();
  history_reset();
  kbrd_reset();
  menu_state_reset();
  pulldown_state_reset();
  frame_state_reset();
  move_state_reset();
  edit_state_reset();
  form_state_reset();
  screens = ScreenState{};
  settings = LibSettings{};
}

int win_lib_unbind(KbrdFn func) {
  auto drop = [func](KBRD_CMD* table) {
    for (int i = 0; i < kBindings; ++i)
      if (table[i].type == 2 && table[i].func == func) table[i] = KBRD_CMD{};
  };
  for (SaveSlot& s : slots)
    if (s.is_busy_num) drop(s.kc_lists);
  // During a freeze the live entry holds freeze_key, so the caller's own check misses it and only
  // this copy still names func.
  if (freeze_on) drop(kc_list);
  return 0;
}

int win_lib_unfreeze() {
  freeze_on = 0;
  if (freeze_error_mc) delete_mouse_cmd(freeze_error_mc);
  freeze_error_mc = nullptr;
  // Runs unconditionally, so a freeze must have filled kc_list first.
  kbrd_copy_in(kc_list);
  if (active_wind_mc) delete_mouse_cmd(active_wind_mc);
  active_wind_mc = nullptr;
  return 0;
}

}  // namespace win
