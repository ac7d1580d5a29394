/*
 * Checks how the window library opens, closes, suspends, saves, freezes and resets its whole
 * screen. The library is already open when a test body starts, so a test that needs other starting
 * conditions closes it first and opens it again. Round trips are judged by comparing snapshots of
 * the cells taken before and after, along with the active window, the mouse areas and the
 * bindings. The callbacks at the top record their calls in globals that outlive a test, so the
 * freeze test zeroes the counters before using them.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fixture.h"

using namespace win;
using wtest::LibTest;
using wtest::script;

namespace {

class Screens : public LibTest {};

int reaction_calls = 0;
void reaction() { ++reaction_calls; }
int f_calls = 0;
int on_f(std::int16_t) { return ++f_calls; }
// Copy of the last command that reached a window's own handler, which shows that no binding took
// it first.
CMD window_got{};
int on_window_key(WIND*, CMD c) {
  window_got = c;
  return 0;
}

TEST_F(Screens, OpenFillsBackgroundAndCloseGivesBackTheScreen) {
  // Closed first so that the text and cursor set here stand for the screen found at opening, which
  // the later close has to bring back.
  win_lib_close();
  platform::screen().write_text(1, 1, "shell text", 0x07);
  platform::screen().set_cursor(5, 7);
  wtest::Cells before = snapshot();
  win_lib_open();
  EXPECT_EQ(ch(1, 1), 0xB1);
  EXPECT_EQ(attr(80, 25), 0x71);
  EXPECT_FALSE(platform::screen().cursor_visible());
  // Left open on purpose: closing the library must give the old screen back even with a window
  // still on it.
  wopen(0, nullptr, "w", 10, 5, 30, 10);
  win_lib_close();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(platform::screen().cursor_col(), 5);
  EXPECT_EQ(platform::screen().cursor_row(), 7);
  EXPECT_TRUE(platform::screen().cursor_visible());
}

TEST_F(Screens, SuspendAndResumeKeepTheScreen) {
  wopen(0, nullptr, "w", 10, 5, 30, 10);
  wtest::Cells before = snapshot();
  win_lib_suspend();
  // The background character at this cell is gone while suspended, so the comparison below shows
  // that resume really paints the screen again.
  EXPECT_EQ(ch(1, 1), ' ');
  win_lib_resume();
  EXPECT_EQ(snapshot(), before);
}

TEST_F(Screens, MonochromeColoursEverywhere) {
  // The colour setting takes effect when the library opens, so it is changed between a close and a
  // new open.
  win_lib_close();
  script.colour = false;
  win_lib_open();
  EXPECT_EQ(MONO_CARD, 1);
  EXPECT_EQ(attr(1, 1), 0x0F);
  EXPECT_EQ(KEY_COLOR, 0x70);
  EXPECT_EQ(KEY_NAME_COLOR, 0x07);
  WIND* w = wopen(0, &msg_wi, nullptr, 10, 5, 30, 10);
  EXPECT_EQ(w->n_clr, 0x0F);
  EXPECT_EQ(w->h_clr, 0x70);
  EXPECT_EQ(w->f_clr, 0x07);
  EXPECT_EQ(attr(10, 5), 0x0F);  // active frame
  WIND* s = wopen(3, nullptr, nullptr, 40, 5, 70, 12, 0, 5, nullptr);
  EXPECT_EQ(s->ybar.color, 0x0F);
  assign_kbrd_cmd(kCmdExt, kScanF1, "HELP", 2, on_f, nullptr);
  // A legend kind already on screen is not drawn again, so going to 8 first makes the call with 16
  // draw the line with the new binding.
  draw_cmds(8);
  draw_cmds(16);
  // Column 1 is blank, "F1-" fills columns 2 to 4 and HELP starts at column 5, so these two cells
  // sample both legend colours.
  EXPECT_EQ(attr(2, 25), 0x70);
  EXPECT_EQ(attr(5, 25), 0x07);
  EXPECT_EQ(reverse_color(0x07), 0x70);
  EXPECT_EQ(reverse_color(0x70), 0x07);
}

TEST_F(Screens, ForcedMonoTakesMonoBackgroundOnly) {
  // Forcing mono changes the attribute of the fill but leaves MONO_CARD at 0, so code that asks
  // for MONO_CARD still sees a colour card.
  force_mono_mode = 1;
  win_fill_backg(1, 1, 80, 25);
  EXPECT_EQ(attr(1, 1), 0x0F);
  EXPECT_EQ(MONO_CARD, 0);
}

TEST_F(Screens, SaveOpenRestoreGivesTheEarlierScreenBack) {
  WIND* a = wopen(0, nullptr, "A", 5, 3, 40, 12);
  wprintf(a, 1, "in a\n");
  WIND* b = wopen(1, nullptr, "B", 20, 8, 60, 20);
  wxyprintf(b, 2, 2, 2, "in b");
  assign_kbrd_cmd(kCmdExt, kScanF1, "HELP", 2, on_f, nullptr);
  draw_cmds(8);
  draw_cmds(16);
  PULLDOWN bar;
  bar.entries = 1;
  bar.n_clr = 0x70;
  bar.ent[0] = PLDN_ENTRY{"File", 'F', 0, nullptr};
  g_pulldown = &bar;
  first_lines_full = 1;
  pulldown_draw(1, bar);
  wtest::Cells before = snapshot();
  // Kept as a pointer, so the check after the restore proves that the same list comes back and not
  // a rebuilt one.
  MOUSE_CMD* areas = MOUSE_CMD_LIST;

  std::int16_t slot = win_lib_save();
  // Slots count from 1, because 0 is the answer when no slot is free.
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(win_list, nullptr);
  EXPECT_EQ(active, nullptr);
  EXPECT_EQ(g_pulldown, nullptr);
  EXPECT_EQ(first_lines_full, 0);
  EXPECT_EQ(F_KEYS[0].type, 3);
  EXPECT_EQ(ch(1, 1), 0xB1);
  CMD f1{kScanF1, kCmdExt};
  EXPECT_EQ(do_kbrd_cmd(&f1), 0);

  // This screen covers almost everything and binds F1 differently, so the restore has both the
  // cells and the binding to put right.
  WIND* c = wopen(0, nullptr, "C", 1, 1, 80, 24);
  wprintf(c, 1, "another screen");
  assign_kbrd_cmd(kCmdExt, kScanF1, "OTHER", 2, nullptr, nullptr);
  wclose(c);

  win_lib_restore(slot);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(active, b);
  EXPECT_EQ(MOUSE_CMD_LIST, areas);
  EXPECT_EQ(g_pulldown, &bar);
  EXPECT_EQ(do_kbrd_cmd(&f1), 1);
  EXPECT_EQ(win_lib_save(), 1);  // the slot is free again
  win_lib_restore(1);
  // bar lives on this test's stack, so the global pointer to it must be cleared before the test
  // returns.
  g_pulldown = nullptr;
  first_lines_full = 0;
}

TEST_F(Screens, ThirdSaveChangesNothing) {
  EXPECT_EQ(win_lib_save(), 1);
  EXPECT_EQ(win_lib_save(), 2);
  WIND* w = wopen(0, nullptr, nullptr, 5, 3, 40, 12);
  // Both slots are taken, so the save answers 0 and must leave the live screen alone: w stays
  // active.
  EXPECT_EQ(win_lib_save(), 0);
  EXPECT_EQ(active, w);
  wclose(w);
  // Undone in the reverse order of the saves: slot 2 holds the screen that was live after the
  // first save, slot 1 the one before it.
  win_lib_restore(2);
  win_lib_restore(1);
}

TEST_F(Screens, FreezeRedirectsBindingsFramesAndF6) {
  reaction_calls = f_calls = 0;
  WIND* a = wopen(0, nullptr, "A", 5, 3, 40, 12);
  WIND* b = wopen(0, nullptr, "B", 45, 3, 75, 12);
  assign_kbrd_cmd(kCmdExt, kScanF1, "HELP", 2, on_f, nullptr);
  win_lib_freeze(reaction);
  CMD f1{kScanF1, kCmdExt}, ctrl_q{'q', kCmdCtrl};
  // A bound key still counts as handled while frozen, but the reaction runs in place of on_f.
  EXPECT_EQ(do_kbrd_cmd(&f1), 1);
  EXPECT_EQ(reaction_calls, 1);
  EXPECT_EQ(f_calls, 0);
  EXPECT_EQ(do_kbrd_cmd(&ctrl_q), 0);  // unbound: goes on to the active window
  b->fnc = on_window_key;
  // Character 17 is Ctrl+Q: 'q' is 113, and 113 - 96 = 17. With Ctrl held it must arrive at the
  // window as 'q' of type kCmdCtrl.
  script.keys.push_back(wtest::key(17, 0x10));
  script.shift = kShiftCtrl;
  handle_input();
  script.shift = 0;
  EXPECT_EQ(window_got.val, 'q');
  EXPECT_EQ(window_got.type, kCmdCtrl);
  EXPECT_EQ(reaction_calls, 1);
  EXPECT_STREQ(F_KEYS[0].name, "HELP");
  // The same click activates a once the freeze is over, as the end of this test shows; until then
  // it only runs the reaction.
  do_mouse_cmd(5, 3, 0);  // a's frame
  EXPECT_EQ(active, b);
  EXPECT_EQ(reaction_calls, 2);
  do_mouse_cmd(50, 5, 0);  // inside the active window: its own area
  EXPECT_EQ(reaction_calls, 2);
  wactive_next();
  EXPECT_EQ(active, b);
  EXPECT_EQ(reaction_calls, 3);
  win_lib_unfreeze();
  EXPECT_EQ(do_kbrd_cmd(&f1), 1);
  EXPECT_EQ(f_calls, 1);
  do_mouse_cmd(5, 3, 0);
  EXPECT_EQ(active, a);
  EXPECT_EQ(reaction_calls, 3);
}

}  // namespace

namespace {

// A second screen (or the next test) starts from win_lib_reset alone:
// windows of the live screen and of one put aside, areas, bindings, a
// freeze, a recording and changed settings are all gone.
TEST_F(Screens, ResetLeavesNothingOfTheLastScreen) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/winit_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string file = std::string(tmpl) + "/gui.hst";
  wopen(0, nullptr, "aside", 10, 5, 30, 10);
  assign_kbrd_cmd(kCmdExt, kScanF1, "ONE", 2, on_f, nullptr);
  ASSERT_EQ(win_lib_save(), 1);
  wopen(0, nullptr, "live", 10, 5, 30, 10);
  assign_mouse_cmd(1, 1, 5, 5, 2, nullptr, nullptr);
  win_lib_freeze(reaction);
  record_start();
  history.event_file = std::fopen(file.c_str(), "w");
  // Both values differ from the defaults of 1 and 20, otherwise the checks below could not tell a
  // reset from a setting never touched.
  ERROR_SOUND = 0;
  MENU_WIDTH = 40;
  win_lib_reset();
  EXPECT_EQ(win_list, nullptr);
  EXPECT_EQ(active, nullptr);
  EXPECT_EQ(MOUSE_CMD_LIST, nullptr);
  EXPECT_EQ(F_KEYS[0].type, 3);
  EXPECT_EQ(freeze_on, 0);
  EXPECT_EQ(record_inputs, 0);
  EXPECT_EQ(history.event_file, nullptr);
  EXPECT_EQ(ERROR_SOUND, 1);
  EXPECT_EQ(MENU_WIDTH, 20);
  EXPECT_EQ(win_lib_save(), 1) << "both save slots are free again";
  // Frees the slot that the check above has just taken.
  win_lib_reset();
  std::filesystem::remove_all(tmpl);
}

}  // namespace
