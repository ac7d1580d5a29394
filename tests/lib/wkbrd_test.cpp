/*
 * Checks the key bindings and the legend built from them on row 25. assign_kbrd_cmd enters a
 * binding, draw_cmds paints the legend of one kind (4 for Ctrl, 8 for Alt, 16 for the F keys), and
 * do_kbrd_cmd returns 1 if a binding took the command and 0 if none did. A kind that is already
 * showing is not painted again, so tests change the kind to force a redraw.
 */
#include "fixture.h"

using namespace win;
using wtest::LibTest;

namespace {

class Legend : public LibTest {};

int noop(std::int16_t) { return 0; }

TEST_F(Legend, FKeyItemsColoursAndPlaces) {
  assign_kbrd_cmd(kCmdExt, kScanF1, "HELP", 2, noop, nullptr);
  assign_kbrd_cmd(kCmdExt, kScanF10, "MENU", 2, noop, nullptr);
  draw_cmds(8);
  draw_cmds(16);
  EXPECT_EQ(text(25, 1, 18), " F1-HELP F10-MENU ");
  EXPECT_EQ(attr(2, 25), 0x74);
  EXPECT_EQ(attr(4, 25), 0x74);
  EXPECT_EQ(attr(5, 25), 0x70);
  for (int c = 10; c <= 13; ++c) EXPECT_EQ(attr(c, 25), 0x74) << c;  // "F10-"
  EXPECT_EQ(attr(14, 25), 0x70);
}

TEST_F(Legend, NeverPastColumn79AndNoItemAfterColumn71) {
  for (int i = 0; i < 10; ++i) assign_kbrd_cmd(kCmdExt, std::int16_t(kScanF1 + i), "ABCDEFGHIJKL", 2, noop, nullptr);
  // Items of 15 cells and a blank from columns 2, 18, 34, 50 and 66; the
  // fifth is cut at column 79, and no sixth starts.
  EXPECT_EQ(FLINE[65].ch, 'F');
  // FLINE counts from 0, so index 66 is column 67. The name starts at column 69, which puts K at
  // column 79 and leaves no room for L.
  EXPECT_EQ(FLINE[66].ch, '5');
  EXPECT_EQ(FLINE[78].ch, 'K');
  EXPECT_EQ(FLINE[79].ch, ' ');
  EXPECT_EQ(FLINE[79].attr, KEY_COLOR);
  int starts = 0;
  // The name itself contains an F, but a G follows it there, so only the F of a key label is
  // counted.
  for (int c = 0; c < 79; ++c) starts += FLINE[c].ch == 'F' && FLINE[c + 1].ch != 'G';
  EXPECT_EQ(starts, 5);
}

TEST_F(Legend, CtrlAndAltLegendsSwitchOnlyWhenTheKindChanges) {
  assign_kbrd_cmd(kCmdCtrl, 'b', "BOARD", 2, noop, nullptr);
  assign_kbrd_cmd(kCmdAlt, 'x', "EXIT", 2, noop, nullptr);
  draw_cmds(4);
  EXPECT_EQ(text(25, 1, 10), " C-b BOARD");
  EXPECT_EQ(attr(4, 25), 0x74);
  EXPECT_EQ(attr(5, 25), 0x70);
  draw_cmds(8);
  EXPECT_EQ(text(25, 1, 9), " A-x EXIT");
  // Written behind the library's back, so the marks survive only if the next call paints nothing.
  platform::screen().write_text(1, 25, "XXXX", 0x07);
  draw_cmds(8);  // already there: not redrawn
  EXPECT_EQ(text(25, 1, 4), "XXXX");
}

TEST_F(Legend, BindingSelectionAndTypes) {
  // Static because a lambda passed as a plain function pointer cannot capture a local.
  static int calls = 0;
  auto f = [](std::int16_t) { return ++calls; };
  WIND* a = wopen(0, nullptr, nullptr, 5, 3, 40, 12);
  wopen(0, nullptr, nullptr, 45, 3, 75, 12);
  // Type 1 activates the given window and type 2 calls the function. The second window is active
  // by now, so finding a active later proves the switch.
  EXPECT_EQ(assign_kbrd_cmd(kCmdAlt, 'a', "ACT", 1, nullptr, a), 1);
  EXPECT_EQ(assign_kbrd_cmd(kCmdCtrl, 'c', "CALL", 2, f, nullptr), 1);
  EXPECT_EQ(assign_kbrd_cmd(kCmdCtrl, 'z', "Z", 2, f, nullptr), 0);
  EXPECT_EQ(assign_kbrd_cmd(kCmdExt, 70, "F12?", 2, f, nullptr), 0);
  // An Alt key is bound by its letter but arrives as the code that alt_val gives. 96 lies one
  // below 'a' (97), just outside the letters, and must match nothing.
  CMD alt_a{alt_val('a'), kCmdAlt}, ctrl_c{'c', kCmdCtrl}, ctrl_arrow{96, kCmdCtrl}, ctrl_z{'z', kCmdCtrl};
  EXPECT_EQ(do_kbrd_cmd(&alt_a), 1);
  EXPECT_EQ(active, a);
  EXPECT_EQ(do_kbrd_cmd(&ctrl_c), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(do_kbrd_cmd(&ctrl_arrow), 0);
  EXPECT_EQ(do_kbrd_cmd(&ctrl_z), 0);
  delete_kbrd_cmd(kCmdCtrl, 'c');
  EXPECT_EQ(do_kbrd_cmd(&ctrl_c), 0);
  EXPECT_EQ(alt_char(0x32), 'm');
  EXPECT_EQ(alt_char(0x2C), 'z');
  EXPECT_EQ(alt_char(59), 0);
}

}  // namespace
