// The console host's screen: a text window of rows 1-24 and 80 columns on
// the cell screen, with a cursor and a current attribute, written like a
// PC console (characters at the cursor, carriage return, line feed with
// scrolling, wrap at the right edge).
#pragma once
#include <cstdint>
#include <string_view>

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

 private:
  void scroll();
  int col_ = 1, row_ = 1;
  std::uint8_t attr_ = 0x07;
};

}  // namespace con
