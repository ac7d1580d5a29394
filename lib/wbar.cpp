// Scroll bars and the user-default switches of the library's menus.
#include "lib/wbar.h"

#include <algorithm>
#include <vector>

#include "lib/winit.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"

namespace win {
namespace {
// num / den rounded to the nearest integer, an exact half rounding down.
int round_div(long num, long den) {
  // A bar whose max equals its min, or whose track has length 0, gets 0 here instead of a division
  // by zero.
  if (den <= 0) return 0;
  if (num < 0) return -round_div(-num, den);
  // Adding den - 1 rounds up only past the half: 7 / 2 gives 15 / 4 = 3, and 8 / 3 gives 18 / 6 =
  // 3.
  return int((2 * num + den - 1) / (2 * den));
}

// Writes through val to the caller's variable, so a BAR passed by value still changes it.
void step(const BAR& b, int dir) {
  if (!b.val) return;
  if (dir > 0 && *b.val < b.max) ++*b.val;
  if (dir < 0 && *b.val > b.min) --*b.val;
}
}  // namespace

int bar_init(BAR* b, std::int16_t x, std::int16_t y, std::int16_t length, std::int16_t type, std::int16_t color,
             std::int16_t min, std::int16_t max, std::int16_t* val) {
  *b = BAR{x, y, length, type, color, min, max, val};
  return 0;
}

int bar_set_params(BAR* b, std::int16_t min, std::int16_t max, std::int16_t value) {
  b->min = min;
  b->max = max;
  if (b->val) *b->val = value;
  return 0;
}

int draw_bar(BAR b) {
  if (b.length < 0 || (b.type != 1 && b.type != 2)) return 0;
  const bool vertical = b.type == 1;
  const std::uint8_t attr = std::uint8_t(b.color);
  // Two arrows plus length + 1 thumb positions: a length of 10 has positions 0 to 10 and takes 13
  // cells.
  std::vector<CELL> cells(std::size_t(b.length + 3), CELL{0xB1, attr});
  int v = b.val ? *b.val : b.min;
  // With range 0 to 100, length 10 and value 37 this is 370 / 100, so p is 4. The clamp keeps the
  // thumb off the arrows when the value lies outside its range.
  int p = std::clamp(round_div(long(v - b.min) * b.length, long(b.max) - b.min), 0, int(b.length));
  cells[std::size_t(p + 1)].ch = 0xFE;
  cells.front().ch = vertical ? 0x1E : 0x11;
  cells.back().ch = vertical ? 0x1F : 0x10;
  int x1 = vertical ? b.x : b.x + b.length + 2, y1 = vertical ? b.y + b.length + 2 : b.y;
  platform::screen().put_rect(b.x, b.y, x1, y1, cells.data());
  return 0;
}

int bar_kbrd_input(BAR b, std::int16_t scan) {
  const bool vertical = b.type == 1;
  const std::int16_t inc = vertical ? kScanDown : kScanRight, dec = vertical ? kScanUp : kScanLeft;
  if (scan == inc) step(b, +1);
  else if (scan == dec) step(b, -1);
  else return 0;
  // A key along the bar's axis counts as handled even at a limit. Nothing is drawn here; that is
  // left to the caller.
  return 1;
}

int bar_mouse_input(BAR b, std::int16_t col, std::int16_t row) {
  int d;
  if (b.type == 1) {
    if (col != b.x) return 0;
    d = row - b.y - 1;
  } else if (b.type == 2) {
    if (row != b.y) return 0;
    d = col - b.x - 1;
  } else {
    return 0;
  }
  // Here d is -1 on the first arrow, 0 to length on the track and length + 1 on the last arrow. A
  // track press reverses draw_bar's scaling: d = 4 of 10 in a range of 0 to 100 sets 40.
  if (d < -1 || d > b.length + 1) return 0;
  if (d == -1) {
    step(b, -1);
  } else if (d == b.length + 1) {
    step(b, +1);
  } else if (b.val) {
    *b.val = std::int16_t(b.min + round_div(long(b.max - b.min) * d, b.length));
    if (b.length == 0) *b.val = b.min;
  }
  draw_bar(b);
  return 1;
}

int Mfun_sound_on(std::int16_t) { ERROR_SOUND = 1; return 0; }
int Mfun_sound_off(std::int16_t) { ERROR_SOUND = 0; return 0; }
int Mfun_save_defaults(std::int16_t) { SAVE_DEFAULT = 1; return 0; }
int Mfun_fixed_defaults(std::int16_t) { SAVE_DEFAULT = 0; return 0; }

int Mfun_mouse_high_sensative(std::int16_t) {
  if (MOUSE_SENSATIVITY <= 18) MOUSE_SENSATIVITY = std::int16_t(MOUSE_SENSATIVITY + 2);
  mouse_init();
  return 0;
}

int Mfun_mouse_low_sensative(std::int16_t) {
  // Keeps the setting at 2 or more; the opposite switch stops raising it at 20.
  MOUSE_SENSATIVITY = std::int16_t(std::max(MOUSE_SENSATIVITY - 2, 2));
  mouse_init();
  return 0;
}

}  // namespace win
