// Pulldown bar: the state of the bar fixed on row 1 and its drawing. Opening
// the bar and its menus is not built yet; no bar is ever fixed until it is.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

struct MENU;

struct PLDN_ENTRY {
  const char* title;
  char initial;
  std::int16_t key;
  MENU* m;
};

struct PULLDOWN {
  std::int16_t entries = 0;
  std::uint8_t n_clr = 0, h_clr = 0, t_clr = 0, i_clr = 0, d_clr = 0;
  std::int16_t dflt = 0;
  PLDN_ENTRY ent[16] = {};
};

extern PULLDOWN* g_pulldown;
extern MOUSE_CMD* pulldown_mc;
extern std::int16_t first_lines_full;
extern std::int16_t last_pulldown_entry;

int pulldown_draw(std::int16_t row, PULLDOWN p);
int prnt_pldn_ent(PULLDOWN p, std::int16_t row, std::int16_t index, char mode);

}  // namespace win
