#include "console/textwin.h"

#include "platform/screen.h"

namespace con {

void TextWindow::clear() {
  platform::Screen& s = platform::screen();
  for (int r = 1; r <= kWinRows; ++r)
    for (int c = 1; c <= kWinCols; ++c) s.set(c, r, platform::Cell{' ', attr_});
  gotoxy(1, 1);
}

void TextWindow::gotoxy(int col, int row) {
  if (col < 1) col = 1;
  if (col > kWinCols) col = kWinCols;
  if (row < 1) row = 1;
  if (row > kWinRows) row = kWinRows;
  col_ = col;
  row_ = row;
  platform::screen().set_cursor(col_, row_);
}

void TextWindow::scroll() { platform::screen().scroll_up(1, kWinRows, attr_); }

void TextWindow::line_feed() {
  if (row_ == kWinRows)
    scroll();
  else
    ++row_;
  platform::screen().set_cursor(col_, row_);
}

void TextWindow::put(std::uint8_t c) {
  if (c == '\r') {
    gotoxy(1, row_);
  } else if (c == '\n') {
    line_feed();
  } else if (c == 7) {
    // The bell is left to the terminal presenter; nothing is drawn.
  } else {
    platform::screen().set(col_, row_, platform::Cell{c, attr_});
    if (++col_ > kWinCols) {
      col_ = 1;
      line_feed();
    }
    platform::screen().set_cursor(col_, row_);
  }
}

void TextWindow::write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') put('\r');
    put(std::uint8_t(c));
  }
}

}  // namespace con
