#include "console/textwin.h"

#include "platform/screen.h"

namespace con {

void TextWindow::clear() {
  pending_count_ = 0;  // blanked anyway
  platform::Screen& s = platform::screen();
  for (int r = 1; r <= kWinRows; ++r)
    for (int c = 1; c <= kWinCols; ++c) s.set(c, r, platform::Cell{' ', attr_});
  gotoxy(1, 1);
}

void TextWindow::gotoxy(int col, int row) {
  sync();
  if (col < 1) col = 1;
  if (col > kWinCols) col = kWinCols;
  if (row < 1) row = 1;
  if (row > kWinRows) row = kWinRows;
  col_ = col;
  row_ = row;
  platform::screen().set_cursor(col_, row_);
}

void TextWindow::sync() {
  platform::Screen& s = platform::screen();
  if (pending_count_ > 0) {
    const int n = pending_count_;
    pending_count_ = 0;
    s.scroll_up(1, kWinRows, attr_, n);
    for (int i = 0; i < n; ++i) {
      const int row = kWinRows - n + 1 + i;
      s.put_rect(1, row, kWinCols, row, pending_[std::size_t(i)].data());
    }
  }
  s.set_cursor(col_, row_);
}

void TextWindow::line_feed() {
  if (row_ < kWinRows) {
    ++row_;
    return;
  }
  // At the last row the new line is kept aside; the screen moves in sync().
  if (pending_count_ == kWinRows) sync();
  pending_[std::size_t(pending_count_++)].fill(platform::Cell{' ', attr_});
}

void TextWindow::put(std::uint8_t c) {
  if (c == '\r') {
    col_ = 1;
  } else if (c == '\n') {
    line_feed();
  } else if (c == 7) {
    // The bell is left to the terminal presenter; nothing is drawn.
  } else {
    const platform::Cell cell{c, attr_};
    if (row_ == kWinRows && pending_count_ > 0)
      pending_[std::size_t(pending_count_ - 1)][std::size_t(col_ - 1)] = cell;
    else
      platform::screen().set(col_, row_, cell);
    if (++col_ > kWinCols) {
      col_ = 1;
      line_feed();
    }
  }
}

void TextWindow::write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') put('\r');
    put(std::uint8_t(c));
  }
  sync();
}

}  // namespace con
