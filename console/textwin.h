// The console host's screen: a text window of rows 1-24 and 80 columns on
// the cell screen, with a cursor and a current attribute, written like a
// PC console (characters at the cursor, carriage return, line feed with
// scrolling, wrap at the right edge). Lines that scroll in at the bottom
// are kept aside and the window moves once for all of them, when the text
// written in one go is done (sync) or anything else touches the screen.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/screen.h"

namespace con {

constexpr int kWinRows = 24;
constexpr int kWinCols = 80;

class TextWindow {
 public:
  void clear();
  void gotoxy(int col, int row);  // 1-based inside the window
  int wherex() const { return col_; }
  int wherey() const { return row_; }
  void set_attr(std::uint8_t a) { attr_ = a; }
  std::uint8_t attr() const { return attr_; }
  // One byte as the board's console writes it: CR, LF, or a character.
  void put(std::uint8_t c);
  // Host text: "\n" is a new line (carriage return and line feed).
  void write(std::string_view text);
  void line_feed();
  // Puts the lines kept aside on the screen, and the cursor.
  void sync();

 private:
  int col_ = 1, row_ = 1;
  std::uint8_t attr_ = 0x07;
  // Lines scrolled in below the screen's last row, oldest first; the last
  // is the one being written (the window's row 24).
  std::array<std::array<platform::Cell, kWinCols>, kWinRows> pending_{};
  int pending_count_ = 0;
};

}  // namespace con
