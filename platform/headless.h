// A presenter without a display, for tests and screen snapshots: it keeps
// its own copy of what it was shown, dumps it as text (code page 437 as
// UTF-8) and counts what a terminal would have had to write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/shown.h"

namespace platform {

class HeadlessPresenter : public Presenter {
 public:
  explicit HeadlessPresenter(bool colour = true) : colour_(colour) {}
  void present(Screen& s) override;
  bool colour() const override { return colour_; }
  void set_colour(bool on) { colour_ = on; }

  Cell at(int col, int row) const { return shown_.at(col, row); }
  // One row as UTF-8, trailing blanks removed.
  std::string row_text(int row) const;
  // All 25 rows.
  std::vector<std::string> lines() const;
  // The rows joined by newlines (each ending in one).
  std::string dump() const;

  int cursor_col() const { return cur_col_; }
  int cursor_row() const { return cur_row_; }
  bool cursor_visible() const { return cursor_on_; }

  // What the presents so far would have written.
  std::uint64_t cells_written() const { return cells_; }
  std::uint64_t runs_written() const { return runs_; }
  std::uint64_t presents() const { return presents_; }
  void reset_counts() { cells_ = runs_ = presents_ = 0; }
  // The next present() writes everything (as after a terminal resume).
  void invalidate() { shown_.invalidate(); }

 private:
  ShownCells shown_;
  bool colour_;
  int cur_col_ = 1, cur_row_ = 1;
  bool cursor_on_ = true;
  std::uint64_t cells_ = 0, runs_ = 0, presents_ = 0;
};

}  // namespace platform
