// Pulldown bar: one row of up to 8 titles, each opening a popup menu below
// it (or above it, for a bar low on the screen). A screen may fix one bar on
// row 1: it stays drawn there, windows keep off the row, and a press on the
// row or the program's F10 binding opens it.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

struct MENU;

constexpr int kPldnTitles = 8;  // what fits the row, 10 columns each

struct PLDN_ENTRY {
  const char* title;  // at most 9 characters are shown
  char initial;       // hot letter, either case
  std::int16_t key;   // scan code of an extended key that opens the title, or 0
  MENU* m;
};

// Allocated by create_pulldown (with new); the owner keeps it and deletes it.
struct PULLDOWN {
  std::int16_t entries = 0;
  std::uint8_t n_clr = 0, h_clr = 0, t_clr = 0, i_clr = 0, d_clr = 0;
  std::int16_t dflt = 0;  // the title highlighted when the bar opens
  PLDN_ENTRY ent[16] = {};
};

struct PULLDOWN_INIT {
  std::uint8_t n_clr, h_clr, i_clr;
};
extern PULLDOWN_INIT* default_pi;
extern PULLDOWN_INIT* mono_pi;

struct PulldownState {
  PULLDOWN* g_pulldown = nullptr;          // the bar fixed on row 1, or null
  MOUSE_CMD* pulldown_mc = nullptr;        // its mouse area
  std::int16_t first_lines_full = 0;       // 1 while a bar is fixed on row 1
  std::int16_t last_pulldown_entry = 0;    // title whose menu was opened last
  std::int16_t mouse_status[3] = {0, 0, 0};  // the mouse when the bar opened
  std::int16_t bar_mouse[3] = {0, 0, 0};     // the open bar's own reading of the mouse
  std::int16_t bar_row = 1;                  // row of the open bar
};
extern PulldownState pulldown;
inline PULLDOWN*& g_pulldown = pulldown.g_pulldown;
inline MOUSE_CMD*& pulldown_mc = pulldown.pulldown_mc;
inline std::int16_t& first_lines_full = pulldown.first_lines_full;
inline std::int16_t& last_pulldown_entry = pulldown.last_pulldown_entry;
inline std::int16_t (&mouse_status)[3] = pulldown.mouse_status;
// No bar fixed (its mouse area goes with the mouse areas' reset).
void pulldown_state_reset();

PULLDOWN* create_pulldown(const PULLDOWN_INIT* colours, std::int16_t entries, std::int16_t dflt,
                          const PLDN_ENTRY* ent);
int pulldown_fix(PULLDOWN* p);
int pulldown_unfix();
// Opens the fixed bar; takes the argument of a key binding's function.
int treat_pulldown(std::int16_t unused = 0);
// The fixed bar's mouse area: the title under the column becomes the default.
int pulldown_with_mouse(std::int16_t col, std::int16_t row, WIND* w, std::int16_t right);
// Runs the bar on row y: 0 an entry was chosen and has run, 27 left without a choice.
int do_pulldown(std::int16_t y, PULLDOWN* p);
int pulldown_loop(std::int16_t y, PULLDOWN* p, const CELL* saved);
int pulldown_input(PULLDOWN p, std::int16_t current, std::int16_t* new_title, std::int16_t* open);
int pulldown_draw(std::int16_t row, PULLDOWN p);
int prnt_pldn_ent(PULLDOWN p, std::int16_t row, std::int16_t index, char mode);
int initial_pldn_search(PULLDOWN p, char c);
int key_pldn_search(PULLDOWN p, std::int16_t scan);
int next_pldn_entry(PULLDOWN p, std::int16_t current, std::int16_t direction);

}  // namespace win
