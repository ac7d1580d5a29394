/*
 * Checks that a presenter writes only the cells that differ from what it last showed, and that the
 * shown picture reads back as UTF-8 text. The table of changes runs in order on one screen and one
 * presenter, so the counts of a step depend on what earlier steps left shown. Rows marked dirty
 * without a changed cell add nothing to the counts.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"

using platform::Cell;
using platform::HeadlessPresenter;
using platform::Screen;

TEST(HeadlessPresenter, WritesOnlyChangedCells) {
  Screen s;
  HeadlessPresenter p;
  p.present(s);
  EXPECT_EQ(p.cells_written(), 80u * 25u);  // the first present shows everything

  struct Step {
    const char* what;
    void (*change)(Screen&);
    std::uint64_t cells, runs;
  } steps[] = {
      {"nothing changed", [](Screen&) {}, 0, 0},
      {"all rows marked, nothing changed", [](Screen& s) { s.mark_all_dirty(); }, 0, 0},
      {"a 40-character line", [](Screen& s) { s.write_text(10, 5, std::string(40, 'x'), 0x1E); }, 40, 1},
      {"the same text again", [](Screen& s) { s.write_text(10, 5, std::string(40, 'x'), 0x1E); }, 0, 0},
      {"attribute only", [](Screen& s) { s.set(10, 5, Cell{'x', 0x70}); }, 1, 1},
      {"two cells close together join", [](Screen& s) {
         // The three unchanged cells between columns 1 and 5 are written too, which gives 5 cells
         // in one run.
         s.set(1, 7, Cell{'a', 7});
         s.set(5, 7, Cell{'b', 7});
       }, 5, 1},
      {"two cells far apart", [](Screen& s) {
         s.set(1, 8, Cell{'a', 7});
         s.set(70, 8, Cell{'b', 7});
       }, 2, 2},
      {"a row rewritten with what was there", [](Screen& s) { s.write_text(1, 20, std::string(80, ' '), 7); }, 0, 0},
  };
  for (const Step& st : steps) {
    p.reset_counts();
    st.change(s);
    p.present(s);
    EXPECT_EQ(p.cells_written(), st.cells) << st.what;
    EXPECT_EQ(p.runs_written(), st.runs) << st.what;
  }
  // The screen stays as it was, yet all 2000 cells go out again.
  p.invalidate();
  p.reset_counts();
  p.present(s);
  EXPECT_EQ(p.cells_written(), 80u * 25u);
}

TEST(HeadlessPresenter, DumpsCodePage437AsUtf8) {
  Screen s;
  HeadlessPresenter p;
  const Cell frame[] = {{0xC9, 0x1F}, {0xCD, 0x1F}, {0xBB, 0x1F}};
  s.put_rect(1, 1, 3, 1, frame);
  s.write_text(1, 2, "\xb0\xb1\xb2 \x18\x19", 0x07);
  s.set_cursor(5, 6);
  s.show_cursor(false);
  p.present(s);
  EXPECT_EQ(p.row_text(1), "╔═╗");
  EXPECT_EQ(p.row_text(2), "░▒▓ ↑↓");
  // Trailing blanks are dropped, so an untouched row reads as empty.
  EXPECT_EQ(p.row_text(3), "");
  EXPECT_EQ(p.at(2, 1), (Cell{0xCD, 0x1F}));
  EXPECT_EQ(p.lines().size(), 25u);
  const std::string top = "╔═╗\n░▒▓ ↑↓\n\n";
  EXPECT_EQ(p.dump().substr(0, top.size()), top);
  EXPECT_EQ(p.cursor_col(), 5);
  EXPECT_FALSE(p.cursor_visible());
  // Row 1 was drawn above; once presented it no longer counts as dirty.
  EXPECT_FALSE(s.row_dirty(1));
}
