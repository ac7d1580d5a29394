/*
 * Opens windows of each type from 0 to 3, prints into them and reads the result back from the
 * screen cells and the window's own fields. Text windows (type 0) keep numbered lines in a
 * circular buffer, while types 1 and 3 are written at a given column and row. Opening, activating
 * and closing also change the shared win_list, active and MOUSE_CMD_LIST, so the order of these
 * calls decides what is on top. A refused wopen shows a message that waits for a key, which the
 * test must queue beforehand.
 */
#include <string>

#include "fixture.h"

using namespace win;
using wtest::LibTest;

namespace {

class Window : public LibTest {};

// Interior row i (1-based) of a window, as text without trailing blanks.
std::string interior(const WIND* w, int i) {
  // x_base and y_base are the screen position of the first cell inside the frame, and l_len is the
  // inner width.
  std::string s = LibTest::text(w->y_base + i - 1, w->x_base, w->x_base + w->l_len - 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A text window 10 columns wide with a buffer of the given bytes.
WIND* ten_columns(std::int16_t bytes, std::int16_t rows) {
  // The buffer is sized when the window opens, so the setting is needed only around wopen and then
  // goes back to 4000. A line takes 10 cells of 2 bytes: 80 bytes hold 4 lines, 500 hold 25.
  buffer_size = bytes;
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 21, std::int16_t(6 + rows));
  buffer_size = 4000;
  return w;
}

TEST_F(Window, WrongRectangleShowsParametersInCallOrder) {
  wtest::script.keys.push_back(wtest::key(' '));
  EXPECT_EQ(wopen(0, nullptr, "X", 1, 1, 80, 51), nullptr);
  ASSERT_EQ(wtest::script.seen.size(), 1u);
  const auto& s = wtest::script.seen[0];
  std::string all;
  for (int r = 1; r <= 25; ++r) all += text(s, r) + "\n";
  EXPECT_NE(all.find("wopen: wrong parameters"), std::string::npos) << all;
  // The message pairs the two columns first, then the two rows.
  EXPECT_NE(all.find("( 1,80),( 1,51)"), std::string::npos) << all;
  EXPECT_EQ(win_list, nullptr);
}

TEST_F(Window, EmptyInteriorIsRefused) {
  wtest::script.keys.push_back(wtest::key(' '));
  // Columns 10 and 11 are both frame, which leaves 11 - 10 - 1 = 0 columns inside.
  EXPECT_EQ(wopen(0, nullptr, nullptr, 10, 5, 11, 9), nullptr);
  EXPECT_EQ(wtest::script.seen.size(), 1u);
}

TEST_F(Window, WholeLinesShowTheLastLinesAndTheNextCharacterScrolls) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 10);  // 4 rows
  ASSERT_NE(w, nullptr);
  // The last newline does not scroll yet, so all four lines stay visible until another character
  // arrives.
  wprintf(w, 1, "one\ntwo\nthree\nfour\n");
  EXPECT_EQ(interior(w, 1), "one");
  EXPECT_EQ(interior(w, 4), "four");
  wprintf(w, 1, "f");
  EXPECT_EQ(interior(w, 1), "two");
  EXPECT_EQ(interior(w, 4), "f");
}

TEST_F(Window, LineOfFullWidthThenNewlineLeavesEmptyRow) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 15, 10);  // 4 columns, 4 rows
  // The fourth character fills row 1 and moves on to row 2 at once; the two newlines then lead to
  // rows 3 and 4. w->y counts from 0, hence 3.
  wprintf(w, 1, "abcd\n\nx");
  EXPECT_EQ(interior(w, 1), "abcd");
  EXPECT_EQ(interior(w, 2), "");
  EXPECT_EQ(interior(w, 3), "");
  EXPECT_EQ(interior(w, 4), "x");
  EXPECT_EQ(w->y, 3);
}

TEST_F(Window, TextAfterNewlineInOneCallIsShownAtOnce) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 8);  // 2 rows
  wprintf(w, 1, "a\nb\nc\nd");
  EXPECT_EQ(interior(w, 1), "c");
  EXPECT_EQ(interior(w, 2), "d");
}

TEST_F(Window, ColourCodesAndTabs) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 40, 10);
  wprintf(w, 2, "a\tb");
  // Colour codes 2 and 3 stand for the window's highlight colour and its blinking normal colour,
  // while 0x1070 gives attribute 0x70 directly.
  wprintf(w, 0x1070, "c");
  wprintf(w, 3, "d");
  EXPECT_EQ(ch(w->x_base + 8, w->y_base), 'b');
  EXPECT_EQ(attr(w->x_base, w->y_base), w->h_clr);
  EXPECT_EQ(attr(w->x_base + 4, w->y_base), w->h_clr);  // tab blanks take the text's colour
  EXPECT_EQ(attr(w->x_base + 9, w->y_base), 0x70);
  EXPECT_EQ(attr(w->x_base + 10, w->y_base), w->n_clr | 0x80);
}

TEST_F(Window, ScrollBackStopsAtOldestAndNewestLines) {
  WIND* w = ten_columns(80, 2);
  ASSERT_EQ(w->vct_len, 4);
  for (int i = 0; i < 9; ++i) wprintf(w, 1, "L%d\n", i);
  EXPECT_EQ(w->vct_start, 6);
  win_scroll(w, -100);
  EXPECT_EQ(w->vct_curr, 7);
  EXPECT_EQ(interior(w, 1), "L6");
  EXPECT_EQ(interior(w, 2), "L7");
  win_scroll(w, 100);
  EXPECT_EQ(w->vct_curr, w->vct_end);
  // Printing while scrolled back returns the view to the newest lines.
  win_scroll(w, -1);
  wprintf(w, 1, "new");
  EXPECT_EQ(interior(w, 1), "L8");
  EXPECT_EQ(interior(w, 2), "new");
}

TEST_F(Window, LongOutputKeepsRunningLineNumbersInRange) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 8);  // 2 rows
  // 70000 lines exceed what a 16-bit counter can hold, so the running numbers have to be brought
  // back down without losing their place in the buffer.
  for (int i = 0; i < 70000; ++i) wprintf(w, 1, "L%d\n", i);
  EXPECT_EQ(interior(w, 1), "L69998");
  EXPECT_EQ(interior(w, 2), "L69999");
  EXPECT_GT(w->y, 0);
  win_scroll(w, -10000);
  EXPECT_EQ(w->vct_curr, w->vct_start + 1);
  // The empty line after the last newline takes one place, so the oldest text kept is 70000 -
  // vct_len + 1.
  EXPECT_EQ(interior(w, 1), "L" + std::to_string(70000 - w->vct_len + 1));
}

TEST_F(Window, ViewWrappingPastTheEndOfTheCircularBuffer) {
  WIND* w = ten_columns(500, 4);
  ASSERT_EQ(w->vct_len, 25);
  for (int i = 0; i < 25; ++i) wprintf(w, 1, "L%d\n", i);
  wprintf(w, 1, "L25");
  EXPECT_EQ(w->vct_curr % w->vct_len, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(interior(w, i + 1), "L" + std::to_string(22 + i));
}

TEST_F(Window, CellWindowTextWrapsIsCutAtTheBufferEndAndWaitsForRedrawWhenInactive) {
  WIND* c = wopen(1, nullptr, nullptr, 10, 5, 21, 8);  // 10 x 2
  // From column 3, row 1 takes a to h and row 2 takes i to r; the rest does not fit and is
  // dropped.
  wxyprintf(c, 3, 1, 1, "abcdefghijklmnopqrstuvwxyz\nzz");
  EXPECT_EQ(interior(c, 1), "  abcdefgh");
  EXPECT_EQ(interior(c, 2), "ijklmnopqr");
  wxyprintf(c, 1, 1, 1, "a\tb");
  EXPECT_EQ(interior(c, 1), "a       bh");
  WIND* top = wopen(0, nullptr, nullptr, 40, 5, 50, 8);
  // c is no longer active, so the text goes into its buffer and reaches the screen only with
  // wactive.
  wxyprintf(c, 1, 2, 1, "QQ");
  EXPECT_EQ(interior(c, 2), "ijklmnopqr");
  wactive(c);
  EXPECT_EQ(interior(c, 2), "QQklmnopqr");
  (void)top;
}

TEST_F(Window, ScrollWindowRowsCarriageReturnBackspaceAndLimits) {
  // The inside may have at most 14 rows: 18 - 2 - 1 = 15 is refused, while 17 - 2 - 1 = 14 opens.
  EXPECT_EQ(wopen(3, nullptr, nullptr, 1, 2, 60, 18, 0, 10, nullptr), nullptr);  // 15 rows
  EXPECT_EQ(MOUSE_CMD_LIST, nullptr);                                             // nothing remains
  WIND* s = wopen(3, nullptr, nullptr, 1, 2, 60, 16, 0, 10, nullptr);
  ASSERT_NE(wopen(3, nullptr, nullptr, 1, 2, 60, 17, 0, 10, nullptr), nullptr);  // 14 rows
  wclose(active);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->ybar.x, 60);
  EXPECT_EQ(s->ybar.y, 4);
  EXPECT_EQ(s->ybar.length, 8);
  EXPECT_EQ(s->xbar.x, 3);
  EXPECT_EQ(s->xbar.y, 16);
  EXPECT_EQ(s->xbar.max, 132 - 59);
  // Carriage return goes back to the starting column 3, where X replaces a. Two backspaces lead to
  // column 2 for Y, and the tab, counted from column 3, puts Z in column 11.
  wxyprintf(s, 3, 1, 1, "abc\rX\b\bY\tZ");
  EXPECT_EQ(interior(s, 1), " Y        Z");  // the tab's blanks run over what was there
  wxyprintf(s, 130, 2, 1, "12345");  // past column 132: cut
  EXPECT_EQ(s->scroll_buff[132 + 131].ch, '3');
  EXPECT_EQ(s->scroll_buff[2 * 132].ch, ' ');
  // Column 130 becomes the first one visible, so only the three characters that fitted are shown.
  s->xscroll = 129;
  scroll_win_refresh(s);
  EXPECT_EQ(interior(s, 2), "123");
  EXPECT_EQ(ch(60, 4), 0x1E);   // up arrow of the vertical bar
  EXPECT_EQ(ch(1 + 2, 16), 0x11);  // left arrow of the horizontal bar
  EXPECT_EQ(attr(60, 4), 0x5F);
}

TEST_F(Window, TitleOfFrameWidthKeptWholeOneMoreCut) {
  WIND* a = wopen(0, nullptr, "ABCDE", 10, 5, 15, 8);  // x1 - x = 5
  EXPECT_STREQ(a->name, "ABCDE");
  // Six characters exceed x1 - x = 5, so the title is cut to the 4 columns between the corners.
  WIND* b = wopen(0, nullptr, "ABCDEF", 30, 5, 35, 8);
  EXPECT_STREQ(b->name, "ABCD");
  EXPECT_EQ(text(5, 31, 34), "ABCD");
}

TEST_F(Window, ActivationCyclingClosingAndFrames) {
  WIND* a = wopen(0, nullptr, "A", 5, 5, 30, 12);
  WIND* b = wopen(0, nullptr, "B", 35, 8, 60, 15);
  EXPECT_EQ(active, b);
  EXPECT_EQ(ch(35, 8), 0xC9);  // double line, active
  EXPECT_EQ(attr(35, 8), 0x1F);
  EXPECT_EQ(ch(5, 5), 0xDA);  // single line, inactive
  EXPECT_EQ(attr(5, 5), a->f_clr);
  wactive_next();
  EXPECT_EQ(active, a);
  EXPECT_EQ(win_list, a);
  EXPECT_EQ(MOUSE_CMD_LIST->wind, a);  // the active window's area is tested first
  EXPECT_EQ(ch(5, 5), 0xC9);
  EXPECT_EQ(ch(35, 8), 0xDA);
  wclose(a);
  EXPECT_EQ(active, b);
  EXPECT_EQ(ch(35, 8), 0xC9);
  EXPECT_EQ(ch(5, 5), 0xB1);  // background where a was
  EXPECT_EQ(attr(5, 5), 0x71);
  wactive_next();  // one window: nothing
  EXPECT_EQ(active, b);
  wclose(b);
  EXPECT_EQ(active, nullptr);
  EXPECT_EQ(MOUSE_CMD_LIST, nullptr);
}

TEST_F(Window, RefreshAllPaintsBottomFirst) {
  WIND* a = wopen(0, nullptr, nullptr, 5, 5, 30, 12);
  wprintf(a, 1, "AAAAAAAAAAAAAAAAAAAA");
  WIND* b = wopen(0, nullptr, nullptr, 10, 4, 20, 8);
  wprintf(b, 1, "BBBB");
  platform::screen().clear();
  // The 20 letters of a cover columns 6 to 25 of row 6. b hides columns 10 to 20, leaving four
  // letters on its left and five on its right.
  wrefresh_all();
  EXPECT_EQ(text(5, 11, 15), "BBBB ");
  EXPECT_EQ(text(6, 6, 9), "AAAA");
  EXPECT_EQ(ch(10, 6), 0xBA);  // b's active frame over a's text
  EXPECT_EQ(text(6, 11, 19), std::string(9, ' '));
  EXPECT_EQ(text(6, 21, 25), "AAAAA");
}

TEST_F(Window, ClearingTextWindowResetsItsLines) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 8);
  wprintf(w, 1, "a\nb\nc\n");
  wcls(w);
  EXPECT_EQ(interior(w, 1), "");
  EXPECT_EQ(w->y, 0);
  EXPECT_EQ(w->vct_curr, 1);
  wprintf(w, 1, "z");
  EXPECT_EQ(interior(w, 1), "z");
}

TEST_F(Window, NullWindowIsToleratedEverywhere) {
  EXPECT_EQ(wprintf(nullptr, 1, "x"), 0);
  EXPECT_EQ(wxyprintf(nullptr, 1, 1, 1, "x"), 0);
  EXPECT_EQ(wcls(nullptr), 0);
  EXPECT_EQ(wclose(nullptr), 0);
  EXPECT_EQ(win_update_ybar(nullptr, 0, 1, 0), 1);
  WIND* t = wopen(0, nullptr, nullptr, 10, 5, 30, 8);
  EXPECT_EQ(win_update_ybar(t, 0, 1, 0), 2);
  EXPECT_EQ(wxyprintf(t, 1, 1, 1, "x"), 0);  // not a cell window: nothing
}

TEST_F(Window, CommandWindowShowsPromptAndCursorMark) {
  WIND* w = wopen(2, nullptr, nullptr, 10, 5, 30, 8, "> ", nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->echo, 1);
  EXPECT_EQ(interior(w, 1), "> _");
  EXPECT_EQ(attr(w->x_base + 2, w->y_base), w->n_clr | 0x80);
  // 0x20 added to the type turns echo off and is not kept in w->type.
  WIND* q = wopen(2 | 0x20, nullptr, nullptr, 40, 5, 60, 8, "> ", nullptr);
  EXPECT_EQ(q->echo, 0);
  EXPECT_EQ(q->type, 2);
}

}  // namespace
