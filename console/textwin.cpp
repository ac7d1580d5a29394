#include "console/textwin.h"

#include <algorithm>

#include "platform/screen.h"

namespace con {

void TextWindow::clear() {
  pending_count_ = 0;  // blanked anyway
  current_ = nullptr;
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
    // With a whole window of new lines nothing of the old one stays.
    const int n = std::min(pending_count_, kWinRows);
    if (n < kWinRows) s.scroll_up(1, kWinRows, attr_, n);
    for (int i = 0; i < n; ++i) {
      const int row = kWinRows - n + 1 + i;
      s.put_rect(1, row, kWinCols, row, pending_[std::size_t((pending_count_ - n + i) % kWinRows)].data());
    }
    pending_count_ = 0;
    current_ = nullptr;
  }
  s.set_cursor(col_, row_);
}

void TextWindow::line_feed() {
  if (row_ < kWinRows) {
    ++row_;
    return;
  }
  // At the last row the new line is kept aside; the screen moves in sync().
  // The count stays small: only its value modulo the ring, and whether it
  // reached a whole window, matter.
  if (pending_count_ >= 2 * kWinRows) pending_count_ -= kWinRows;
  current_ = &pending_[std::size_t(pending_count_ % kWinRows)];
  current_->fill(platform::Cell{' ', attr_});
  ++pending_count_;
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
    if (row_ == kWinRows && current_)
      (*current_)[std::size_t(col_ - 1)] = cell;
    else
      platform::screen().set(col_, row_, cell);
    if (++col_ > kWinCols) {
      col_ = 1;
      line_feed();
    }
  }
}

void TextWindow::put_text(const std::uint8_t* p, std::size_t n) {
  const std::uint8_t* end = p + n;
  while (p < end) {
    if (*p >= 0x20 && row_ == kWinRows && current_) {
      // Characters on a line kept aside go straight into its row.
      platform::Cell* cell = current_->data() + (col_ - 1);
      const std::ptrdiff_t room = kWinCols - col_ + 1;
      const std::uint8_t* stop = p + std::min(room, end - p);
      const std::uint8_t* q = p;
      for (; q < stop && *q >= 0x20; ++q) *cell++ = platform::Cell{*q, attr_};
      col_ += int(q - p);
      p = q;
      if (col_ > kWinCols) {
        col_ = 1;
        line_feed();
      }
      continue;
    }
    put(*p++);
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
