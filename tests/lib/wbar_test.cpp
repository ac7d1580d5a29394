/*
 * Draws a scroll bar bound to a value and feeds it mouse and keyboard input, checking the thumb
 * cell, stored value and return code after the steps.
 */
#include "fixture.h"

using namespace win;
using wtest::LibTest;

namespace {

class Bar : public LibTest {};

TEST_F(Bar, ThumbPositionsAndTrackPresses) {
  std::int16_t v = 1;
  BAR b;
  // Length 8 gives nine track cells: the arrows sit on rows 5 and 15 and positions 0 to 8 on rows
  // 6 to 14, so row 10 is position 4.
  bar_init(&b, 70, 5, 8, 1, 0x5F, 1, 78, &v);
  draw_bar(b);
  EXPECT_EQ(ch(70, 5), 0x1E);
  EXPECT_EQ(ch(70, 6), 0xFE);  // track position 0
  EXPECT_EQ(ch(70, 7), 0xB1);
  EXPECT_EQ(ch(70, 15), 0x1F);
  v = 78;
  draw_bar(b);
  EXPECT_EQ(ch(70, 14), 0xFE);  // position 8
  EXPECT_EQ(bar_mouse_input(b, 70, 10), 1);  // the middle track cell
  EXPECT_EQ(v, 1 + 77 * 4 / 8);             // 39.5 rounds down
  EXPECT_EQ(bar_mouse_input(b, 70, 5), 1);   // first arrow
  EXPECT_EQ(v, 38);
  EXPECT_EQ(bar_mouse_input(b, 70, 4), 0);
  EXPECT_EQ(bar_mouse_input(b, 71, 10), 0);
  v = 78;
  EXPECT_EQ(bar_mouse_input(b, 70, 15), 1);  // last arrow at max: stays
  EXPECT_EQ(v, 78);
  EXPECT_EQ(bar_kbrd_input(b, kScanDown), 1);
  EXPECT_EQ(v, 78);
  EXPECT_EQ(bar_kbrd_input(b, kScanUp), 1);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(bar_kbrd_input(b, kScanLeft), 0);
}

TEST_F(Bar, MouseSpeedSteps) {
  MOUSE_SENSATIVITY = 10;
  for (int i = 0; i < 10; ++i) Mfun_mouse_high_sensative(0);
  EXPECT_EQ(MOUSE_SENSATIVITY, 20);
  // Twenty calls from 20 stop at 2, the lower bound.
  for (int i = 0; i < 20; ++i) Mfun_mouse_low_sensative(0);
  EXPECT_EQ(MOUSE_SENSATIVITY, 2);
  MOUSE_SENSATIVITY = 10;
}

}  // namespace
