// What a presenter last showed, so that it writes only the cells that
// changed: the screen's row damage says where to look, the copy says what
// really differs there.
#pragma once
#include <array>

#include "platform/screen.h"

namespace platform {

class ShownCells {
 public:
  // Calls put(row, col, cells, n) for each run of cells that differ from
  // what was shown (in damaged rows; in every row after invalidate()), then
  // takes them as shown. Runs a few unchanged cells apart are joined: writing
  // those cells again costs less than moving the cursor. Returns the number
  // of cells put.
  template <class Put>
  int update(const Screen& s, Put&& put) {
    int total = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
      if (valid_ && !s.row_dirty(r)) continue;
      const auto& now = s.cells()[std::size_t(r - 1)];
      auto& was = shown_[std::size_t(r - 1)];
      int c = 0;
      while (c < kScreenCols) {
        if (valid_ && now[std::size_t(c)] == was[std::size_t(c)]) {
          ++c;
          continue;
        }
        int end = c + 1;  // one past the last changed cell of the run
        for (int k = end; k < kScreenCols && k - end <= kJoinGap; ++k)
          if (!valid_ || !(now[std::size_t(k)] == was[std::size_t(k)])) end = k + 1;
        put(r, c + 1, &now[std::size_t(c)], end - c);
        for (int k = c; k < end; ++k) was[std::size_t(k)] = now[std::size_t(k)];
        total += end - c;
        c = end;
      }
    }
    valid_ = true;
    return total;
  }
  // Forgets what was shown: the next update() writes every cell.
  void invalidate() { valid_ = false; }
  const Cell& at(int col, int row) const { return shown_[std::size_t(row - 1)][std::size_t(col - 1)]; }

 private:
  static constexpr int kJoinGap = 4;
  std::array<std::array<Cell, kScreenCols>, kScreenRows> shown_{};
  bool valid_ = false;
};

}  // namespace platform
