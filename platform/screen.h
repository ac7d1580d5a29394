// The text screen as video memory: 80 x 25 cells of (code page 437
// character, attribute), read and written in rectangles with 1-based
// inclusive coordinates, as the window library expects. A presenter shows
// the cells (the terminal, or a headless one for tests); the screen keeps a
// damage flag per row so that a presenter writes only what changed.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

constexpr int kScreenCols = 80;
constexpr int kScreenRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2, "a cell is two bytes, character then attribute");

class Screen {
 public:
  Screen();
  // Copies the rectangle (left, top)-(right, bottom) from src, row after row.
  // Parts outside the screen are skipped (src still advances over them).
  void put_rect(int left, int top, int right, int bottom, const Cell* src);
  // Copies the rectangle into dst, row after row; cells outside read as blank.
  void get_rect(int left, int top, int right, int bottom, Cell* dst) const;
  // Writes text at (col, row) in one attribute, cut at the right edge.
  void write_text(int col, int row, std::string_view text, std::uint8_t attr);
  void clear(std::uint8_t attr = 0x07);
  // Moves rows top+n..bottom up by n and blanks the n rows at the bottom in
  // attr (a text window's line feeds on its last row): whole rows at once.
  void scroll_up(int top, int bottom, std::uint8_t attr, int n = 1);
  Cell at(int col, int row) const;  // (1-based); blank outside
  void set(int col, int row, Cell c);

  void set_cursor(int col, int row);
  int cursor_col() const { return cur_col_; }
  int cursor_row() const { return cur_row_; }
  void show_cursor(bool on) { cursor_on_ = on; cursor_dirty_ = true; }
  bool cursor_visible() const { return cursor_on_; }

  // Damage: rows changed since the presenter last took them.
  bool row_dirty(int row) const { return dirty_[std::size_t(row - 1)]; }
  bool cursor_dirty() const { return cursor_dirty_; }
  void mark_all_dirty();
  void clear_damage();

  const std::array<std::array<Cell, kScreenCols>, kScreenRows>& cells() const { return cells_; }

 private:
  std::array<std::array<Cell, kScreenCols>, kScreenRows> cells_;
  std::array<bool, kScreenRows> dirty_{};
  int cur_col_ = 1, cur_row_ = 1;
  bool cursor_on_ = true;
  bool cursor_dirty_ = true;
};

// The one screen of the program.
Screen& screen();

// Shows the screen somewhere. present() writes what changed since the last call.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void present(Screen& s) = 0;
  // True when the display shows colours (false: the monochrome attribute set).
  virtual bool colour() const = 0;
};

}  // namespace platform
