// Video memory of the text screen, with per-row damage.
#include "platform/screen.h"

namespace platform {

// The first present() has to draw every row, since nothing is known of what the display shows.
Screen::Screen() { mark_all_dirty(); }

void Screen::put_rect(int left, int top, int right, int bottom, const Cell* src) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c, ++src) {
      // The continue still runs the loop's ++src, which keeps src in step with the rectangle when
      // part of it is clipped.
      if (r < 1 || r > kScreenRows || c < 1 || c > kScreenCols) continue;
      Cell& d = cells_[std::size_t(r - 1)][std::size_t(c - 1)];
      if (!(d == *src)) {
        d = *src;
        dirty_[std::size_t(r - 1)] = true;
      }
    }
  }
}

void Screen::get_rect(int left, int top, int right, int bottom, Cell* dst) const {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) *dst++ = at(c, r);
}

void Screen::write_text(int col, int row, std::string_view text, std::uint8_t attr) {
  // Columns left of the screen are dropped by set() but still counted: "ABCD" written at column -1
  // shows "CD" from column 1.
  for (char ch : text) {
    if (col > kScreenCols) break;
    set(col++, row, Cell{std::uint8_t(ch), attr});
  }
}

void Screen::clear(std::uint8_t attr) {
  for (auto& row : cells_) row.fill(Cell{' ', attr});
  mark_all_dirty();
}

void Screen::scroll_up(int top, int bottom, std::uint8_t attr, int n) {
  if (top < 1) top = 1;
  if (bottom > kScreenRows) bottom = kScreenRows;
  if (top > bottom || n < 1) return;
  // With top 5, bottom 10 and n 2, rows 5 to 8 take rows 7 to 10 and rows 9 and 10 are blanked. An
  // n of 6 or more blanks all six.
  if (n > bottom - top + 1) n = bottom - top + 1;
  const Cell blank{' ', attr};
  // Goes from the top down, so each source row is read before it is overwritten.
  for (int r = top; r <= bottom; ++r) {
    auto& dst = cells_[std::size_t(r - 1)];
    if (r + n <= bottom) {
      const auto& src = cells_[std::size_t(r + n - 1)];
      // A row that would look the same stays undamaged, which spares the presenter from writing it
      // again.
      if (dst == src) continue;
      dst = src;
    } else {
      bool same = true;
      for (const Cell& c : dst) same = same && c == blank;
      if (same) continue;
      dst.fill(blank);
    }
    dirty_[std::size_t(r - 1)] = true;
  }
}

Cell Screen::at(int col, int row) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return Cell{};
  return cells_[std::size_t(row - 1)][std::size_t(col - 1)];
}

void Screen::set(int col, int row, Cell c) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  Cell& d = cells_[std::size_t(row - 1)][std::size_t(col - 1)];
  if (!(d == c)) {
    d = c;
    dirty_[std::size_t(row - 1)] = true;
  }
}

// The position is stored as given, without clamping to the screen.
void Screen::set_cursor(int col, int row) {
  if (col != cur_col_ || row != cur_row_) cursor_dirty_ = true;
  cur_col_ = col;
  cur_row_ = row;
}

void Screen::mark_all_dirty() {
  dirty_.fill(true);
  cursor_dirty_ = true;
}

void Screen::clear_damage() {
  dirty_.fill(false);
  cursor_dirty_ = false;
}

Screen& screen() {
  static Screen s;
  return s;
}

}  // namespace platform
