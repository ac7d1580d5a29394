// The console host's screen: a text window of rows 1-24 and 80 columns on
// the cell screen, with a cursor and a current attribute, written like a
// PC console (characters at the cursor, carriage return, line feed with
// scrolling, wrap at the right edge). Lines that scroll in at the bottom
// are kept aside in a ring of rows, and the window moves once for all of
// them when the screen is next shown (sync) or anything else touches it:
// a stream of text costs its characters, not a screen move per line.
#pragma once
#include <array>
#include <cstddef>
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
  // The same for each of n bytes.
  void put_text(const std::uint8_t* p, std::size_t n);
  // Host text: "\n" is a new line (carriage return and line feed). It is
  // on the screen when write returns.
  void write(std::string_view text);
  void line_feed();
  // Puts the lines kept aside on the screen, and the cursor.
  void sync();

 private:
  using Row = std::array<platform::Cell, kWinCols>;
  // Lines scrolled in below the screen's last row since the last sync; the
  // ring holds the newest kWinRows of them (older ones have scrolled off
  // already), and the newest is the one being written (window row 24).
  std::array<Row, kWinRows> pending_{};
  int pending_count_ = 0;
  Row* current_ = nullptr;  // the newest pending line, while there is one
  int col_ = 1, row_ = 1;
  std::uint8_t attr_ = 0x07;
};

}  // namespace con
