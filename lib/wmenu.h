// Popup menus: a framed list of up to 16 entries drawn straight onto the
// screen (not a window of the stack). A menu call waits for the user, keeps
// the idle hook running, and runs the chosen entry's function only after the
// menu has left the screen, so that function may open windows or menus.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

using MenuFn = int (*)(std::int16_t index);

constexpr int kMenuEntries = 16;
constexpr int kMenuMaxWidth = 79;  // the frame fits the 80 columns
// Cells saved under a menu: (width + 1) x (entries + t + 3) at most.
constexpr int kMenuSaveCells = 1600;

// One entry. enable 0: drawn in d_clr, never highlighted as chosen, never run.
struct ENTRY {
  const char* title;
  char initial;       // hot letter, found in either case
  std::int16_t key;   // scan code of an extended key that chooses the entry, or 0
  std::uint8_t enable;
  MenuFn fun;         // called with the entry's index
};
using P_ENTRY = ENTRY;

// Allocated by create_menu (with new); the owner keeps it and deletes it.
struct MENU {
  char name[30] = {};
  std::int16_t entries = 0;  // 1-16
  std::int16_t width = 0;    // the frame spans columns x ... x + width
  std::uint8_t n_clr = 0, h_clr = 0, t_clr = 0, i_clr = 0, d_clr = 0;
  std::int16_t dflt = 0;     // highlighted when the menu opens
  ENTRY ent[kMenuEntries] = {};
};

struct MENU_INIT {
  std::uint8_t n_clr, h_clr, t_clr, i_clr, d_clr;
};
extern MENU_INIT* default_mi;
extern MENU_INIT* mono_mi;

struct MenuState {
  std::int16_t MENU_WIDTH = 20;              // width the pulldown bar assumes for its menus
  std::int16_t menu_choose_with_cntrl = 0;   // the open menu is held open with Ctrl
  std::int16_t menu_mouse[3] = {0, 0, 0};    // the open menu's own reading of the mouse
  std::int16_t press_out[2] = {0, 0};        // see menu_closing_press
};
extern MenuState menus;
inline std::int16_t& MENU_WIDTH = menus.MENU_WIDTH;
inline std::int16_t& menu_choose_with_cntrl = menus.menu_choose_with_cntrl;
void menu_state_reset();
// True when the last menu was closed by a left press outside it; cell then
// holds where it fell (column, row). The pulldown bar opens the title that
// was clicked.
bool menu_closing_press(std::int16_t cell[2]);

// Results of do_menu / do_free_menu.
constexpr int kMenuChosen = 0, kMenuCancel = 27, kMenuReleased = -1;
constexpr int kMenuLeft = 75, kMenuRight = 77;

MENU* create_menu(const MENU_INIT* colours, const char* name, std::int16_t entries, std::int16_t dflt,
                  const ENTRY* ent, std::int16_t width);
int do_menu(std::int16_t x, std::int16_t y, MENU* m, std::int16_t t);
int do_free_menu(std::int16_t x, std::int16_t y, MENU* m, std::int16_t t);
int menu_loop(std::int16_t x, std::int16_t y, MENU* m, CELL* saved, std::int16_t t, std::int16_t free_flag);
int menu_input(MENU m, std::int16_t current, std::int16_t* new_entry, std::int16_t* run, std::int16_t t,
               std::int16_t x, std::int16_t y);
int menu_draw(std::int16_t x, std::int16_t y, MENU m, std::int16_t t);
int print_entry(MENU m, std::int16_t x, std::int16_t y, std::int16_t index, char mode, std::int16_t t);
int initial_search(MENU m, char c);
int key_search(MENU m, std::int16_t scan);
int next_entry(MENU m, std::int16_t current, std::int16_t direction);
int strfind(char c, const char* text);
// A recorded menu ending (values of a type 2 event: title, entry, result)
// acted on without drawing: result 0 runs that entry of m; any other result
// is returned as it is. An entry m does not have ends the replay with a popup.
int replay_menu_choice(MENU* m, const std::int32_t r[4]);
// A hot letter matches the character in either case.
bool initial_matches(char initial, char c);
// Waits until a key is there (false) or the mouse reading in state changed
// (true, pointer kept off the screen), running the idle hook each time round.
bool menu_wait(std::int16_t state[3]);
// One row item of n cells at (col, row): the title cut or padded with blanks
// in attr, its hot letter (first occurrence, else in the other case) in
// hot_attr unless that is negative. Menu entries and bar titles look alike.
void menu_put_item(std::int16_t col, std::int16_t row, int n, const char* title, char initial, std::uint8_t attr,
                   int hot_attr);
// saved holds kMenuSaveCells cells.
int display_menu(std::int16_t x, std::int16_t y, MENU m, std::int16_t t, CELL* saved, std::int16_t highlight);
int undisplay_menu(std::int16_t x, std::int16_t y, MENU m, std::int16_t t, const CELL* saved);

}  // namespace win
