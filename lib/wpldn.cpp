// Pulldown bar: the fixed bar's state and the drawing of a bar's row.
#include "lib/wpldn.h"

#include <array>
#include <cctype>
#include <cstring>

#include "platform/screen.h"

namespace win {

PULLDOWN* g_pulldown = nullptr;
MOUSE_CMD* pulldown_mc = nullptr;
std::int16_t first_lines_full = 0;
std::int16_t last_pulldown_entry = 0;

int prnt_pldn_ent(PULLDOWN p, std::int16_t row, std::int16_t index, char mode) {
  if (index < 0 || index >= p.entries || index >= 16) return 0;
  const PLDN_ENTRY& e = p.ent[index];
  std::uint8_t attr = mode == 'n' ? p.n_clr : mode == 'h' ? p.h_clr : mode == 'd' ? p.d_clr : 0x0F;
  std::array<CELL, 9> cells;
  cells.fill(CELL{' ', attr});
  std::size_t n = e.title ? std::min<std::size_t>(std::strlen(e.title), 9) : 0;
  for (std::size_t i = 0; i < n; ++i) cells[i].ch = std::uint8_t(e.title[i]);
  if (mode == 'n' && e.title) {
    for (std::size_t i = 0; i < n; ++i) {
      if (std::tolower(std::uint8_t(e.title[i])) == std::tolower(std::uint8_t(e.initial))) {
        cells[i].attr = p.i_clr;
        break;
      }
    }
  }
  int col = 10 * index + 1;
  platform::screen().put_rect(col, row, col + 8, row, cells.data());
  return 0;
}

int pulldown_draw(std::int16_t row, PULLDOWN p) {
  std::array<CELL, 80> blank;
  blank.fill(CELL{' ', p.n_clr});
  platform::screen().put_rect(1, row, 80, row, blank.data());
  for (std::int16_t i = 0; i < p.entries && i < 16; ++i) prnt_pldn_ent(p, row, i, 'n');
  return 0;
}

}  // namespace win
