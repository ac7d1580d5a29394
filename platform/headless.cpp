// The headless presenter.
#include "platform/headless.h"

#include "platform/glyphs.h"

namespace platform {

// Each present brings a private copy of the screen up to date, and the text functions read that
// copy alone, so later drawing stays unseen until the next present.
void HeadlessPresenter::present(Screen& s) {
  ++presents_;
  cells_ += std::uint64_t(shown_.update(s, [this](int, int, const Cell*, int) { ++runs_; }));
  cur_col_ = s.cursor_col();
  cur_row_ = s.cursor_row();
  cursor_on_ = s.cursor_visible();
  s.clear_damage();
}

std::string HeadlessPresenter::row_text(int row) const {
  std::string out;
  std::size_t keep = 0;
  for (int c = 1; c <= kScreenCols; ++c) {
    append_utf8(out, cp437_to_unicode(shown_.at(c, row).ch));
    // keep counts bytes, not columns: "A", a three-byte block and then blanks give 4. Continuation
    // bytes never equal a space.
    if (out.back() != ' ') keep = out.size();
  }
  out.resize(keep);
  return out;
}

std::vector<std::string> HeadlessPresenter::lines() const {
  std::vector<std::string> v;
  for (int r = 1; r <= kScreenRows; ++r) v.push_back(row_text(r));
  return v;
}

std::string HeadlessPresenter::dump() const {
  std::string out;
  // A blank row still adds its newline.
  for (int r = 1; r <= kScreenRows; ++r) out += row_text(r) + "\n";
  return out;
}

}  // namespace platform
