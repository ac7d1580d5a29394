// The debugger screen against the in-process simulated board: start-up,
// commands typed in the terminal, busy at a sub-prompt, the control menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "dfixture.h"
#include "host/host.h"
#include "lib/win.h"
#include "protosw/vdifs.h"

namespace {

using Screen = dtest::DebuggerTest;

// Looks at the twelve visible rows only. Text that has scrolled out, or is split over two rows, is
// not found.
bool term_shows(const std::string& text) {
  for (int r = 1; r <= 12; ++r)
    if (dtest::DebuggerTest::term_row(r).find(text) != std::string::npos) return true;
  return false;
}

// Compares whole commands, including case, blanks and the closing carriage return, over everything
// the board has received so far.
bool answered(const sim::Board& b, const std::string& line) {
  return std::find(b.answers().begin(), b.answers().end(), line) != b.answers().end();
}

// Turns of the main loop.
void run_turns(int n) {
  // Input is handled before the link is served. A nonzero com_loop means an abort or reset was
  // noticed, and imply_abort_reset must then run to bring the debugger back in step.
  for (int i = 0; i < n; ++i) {
    win::handle_input();
    if (host::com_loop(nullptr)) dbg::imply_abort_reset(0);
  }
}

TEST_F(Screen, StartsReadyWithBarTerminalAndKeyLine) {
  sim::Board& b = board();
  dbg::create_screen();
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");
  EXPECT_EQ(text(1, 1, 8), " HELP   ");
  EXPECT_NE(text(11, 1, 48).find(" COMMAND "), std::string::npos);
  // Twelve lines from row 12 reach down to row 23, so the window stays clear of the key line in
  // row 25.
  EXPECT_EQ(dbg::term_win->x_base, 2);
  EXPECT_EQ(dbg::term_win->y_base, 12);
  EXPECT_EQ(dbg::term_win->n_lines, 12);
  EXPECT_EQ(text(25, 1, 59), " F1-GO F2-TRACE F3-R0:R7 F4-MACRO F5-QUIT F8-470SW F10-MENU");
  EXPECT_EQ(win::active, dbg::term_win);
  EXPECT_EQ(dbg::k9_ready, 1);
  EXPECT_EQ(win::freeze_on, 0);
  EXPECT_TRUE(answered(b, "dc 0\r"));
  EXPECT_TRUE(wtest::script.seen.empty()) << "the sign-on at power-on is no reset to report";
  // The terminal's own '>' waits in the last row; the monitor's full prompt is not shown there.
  EXPECT_EQ(term_row(12), ">");
}

TEST_F(Screen, TypedCommandShowsItsReply) {
  board();
  dbg::create_screen();
  type_line("rd");
  EXPECT_TRUE(term_shows("> rd"));
  EXPECT_TRUE(term_shows("PC =00001000"));
  EXPECT_FALSE(term_shows("VEXILbug>")) << "the prompt is not shown as reply";
  EXPECT_EQ(term_row(12), ">");
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");
}

TEST_F(Screen, DotAloneIsSentWithBlanks) {
  sim::Board& b = board();
  dbg::create_screen();
  type_line(".");
  EXPECT_TRUE(answered(b, " . \r"));
}

TEST_F(Screen, SubPromptLeavesTheDebuggerBusyAndOtherWindowsRefused) {
  board();
  dbg::create_screen();
  // The macro definition stops at the "M=" sub-prompt. That is not the main prompt, so the
  // debugger stays busy and the other windows are frozen until the macro is ended.
  type_line("ma xx");
  EXPECT_TRUE(term_shows("M="));
  EXPECT_EQ(dbg::k9_ready, 0);
  EXPECT_EQ(win::freeze_on, 1);
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: BUSY  ");
  // F6 (next window) and F1 are refused while busy.
  wtest::script.keys = {wtest::ext(64), wtest::key(' '), wtest::ext(59), wtest::key(' ')};
  // One turn for each queued entry: both refused keys open a popup, which takes the blank behind
  // it.
  run_turns(4);
  EXPECT_TRUE(seen_text("ACTION FORBIDEN - DEBUGGER IS BUSY"));
  // F_KEYS counts from 0, so index 4 is F5.
  EXPECT_EQ(win::F_KEYS[4].func, dbg::quit_key) << "F5 still quits";
  // The terminal still talks to the monitor: an empty line ends the macro.
  type_line("");
  EXPECT_EQ(dbg::k9_ready, 1);
  EXPECT_EQ(win::freeze_on, 0);
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");
}

TEST_F(Screen, HeldCtrlOpensTheControlMenuAndAbortCompletes) {
  board();
  dbg::create_screen();
  // Ctrl held, then A (Ctrl let go as the key comes).
  wtest::script.shift = win::kShiftCtrl;
  wtest::script.keys = {wtest::key('a')};
  wtest::script.on_poll = [] { wtest::script.shift = 0; };
  // Opens the menu and requests the abort. The board's answer comes through com_loop, which is why
  // many passes follow before anything is checked.
  win::handle_input();
  // The notice's popup is answered with a blank; the passes go on meanwhile.
  wtest::script.keys = {wtest::key(' ')};
  for (int i = 0; i < 200; ++i)
    if (host::com_loop(nullptr)) dbg::imply_abort_reset(0);
  EXPECT_TRUE(seen_text("CONTROL FUNCTIONS"));
  EXPECT_TRUE(seen_text("ABORT done"));
  // The notice had raised this state; it is back at 0 after imply_abort_reset has dealt with it.
  EXPECT_EQ(host::abort_reset_done, 0);
  EXPECT_TRUE(term_shows("Exception: ABORT"));
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");
}

TEST_F(Screen, EnterOnTheFreshControlMenuDoesNothing) {
  board();
  dbg::create_screen();
  wtest::script.keys = {wtest::key('\r', 28)};
  // The menu starts on entry 6, so a stray Enter neither aborts nor resets the board.
  dbg::control_fnc(0);
  EXPECT_EQ(host::abort_reset_done, 0);
  EXPECT_EQ(dbg::control_menu->dflt, 6);
}

TEST_F(Screen, AutorefreshEntriesSwapTheirEnable) {
  board();
  dbg::create_screen();
  // Entry 2 switches autorefresh off and entry 1 switches it on. The entry for the present state
  // is disabled, so one of the two can be chosen at a time.
  dbg::refresh_fnc(2);
  EXPECT_EQ(dbg::autorefresh, 0);
  EXPECT_EQ(dbg::refresh_menu->ent[2].enable, 0);
  EXPECT_EQ(dbg::refresh_menu->ent[1].enable, 1);
  dbg::refresh_fnc(1);
  EXPECT_EQ(dbg::autorefresh, 1);
  EXPECT_EQ(dbg::refresh_menu->ent[1].enable, 0);
  EXPECT_EQ(dbg::refresh_menu->ent[2].enable, 1);
}

TEST_F(Screen, SoftwareStartNeedsOptionS) {
  // No board or screen is started, so the state that check_sw_start looks at is set by hand. The
  // order of the calls matters: "pdl 1" sets no_abort_on_exit and "GO" must clear it again.
  dbg::k9_was_ready = 1;
  dbg::check_sw_start("pdl 1");
  EXPECT_EQ(dbg::no_abort_on_exit, 1);
  dbg::check_sw_start("GO");
  EXPECT_EQ(dbg::no_abort_on_exit, 0);
  EXPECT_EQ(dbg::vexil_sw_run, 0) << "without -S software runs on the debugger screen";
  dbg::check_sw_start("470sw");
  EXPECT_EQ(dbg::vexil_sw_run, 0);
  EXPECT_EQ(dbg::sw_init_wait(1), 1) << "no PLEASE WAIT";
}

}  // namespace

// Enter alone repeats the user's command, not the refresh behind it: MD
// goes on behind its last line, T traces again.
TEST_F(Screen, EmptyLineRepeatsTheUsersCommandNotTheRefresh) {
  sim::Board& b = board();
  dbg::create_screen();
  // Searches the whole terminal buffer, including lines scrolled out of view, because the MD
  // listings can be longer than the window.
  auto shown = [](const char* text) {
    for (const auto& l : dbg::term_buf)
      if (std::string(l).find(text) != std::string::npos) return true;
    return false;
  };
  type_line("md 4000:8");
  ASSERT_TRUE(shown("00004000  0000"));
  // By now the last command the board received is the refresh's DC 0, not MD. A bare carriage
  // return passed straight on would repeat that one and print "00000000 = &0".
  type_line("");
  EXPECT_TRUE(shown("00004010  0000")) << "MD goes on";
  EXPECT_FALSE(shown("00000000 = &0")) << "the refresh's DC 0 was repeated";

  // ORI.B #0,D0 takes four bytes, so the trace and its repeat move PC on by 8. The repeat works
  // although the first trace came from trace_fnc and not from a typed line.
  const std::uint32_t pc = monitor(b).regs().pc;
  dbg::trace_fnc(0);
  type_line("");
  EXPECT_EQ(monitor(b).regs().pc, pc + 8) << "traced twice (ORI.B #0,D0 in zeroed memory)";
}

TEST_F(Screen, AutorefreshOffRefreshesAfterTraceOnly) {
  sim::Board& b = board();
  dbg::create_screen();
  // The spelling tells the two sources apart: a refresh sends " RD" and " DC 0" in capitals behind
  // a blank, while a typed command goes out as typed.
  auto sent_since = [&](std::size_t from, const std::string& line) {
    return std::find(b.answers().begin() + std::ptrdiff_t(from), b.answers().end(), line) != b.answers().end();
  };
  dbg::refresh_fnc(2);
  std::size_t from = b.answers().size();
  type_line("dc 5");
  EXPECT_TRUE(sent_since(from, "dc 5\r"));
  EXPECT_FALSE(sent_since(from, " RD\r")) << "a typed command refreshes nothing";
  EXPECT_FALSE(sent_since(from, " BR\r"));
  // Counted anew before each action, so a command sent earlier cannot satisfy the checks that
  // follow.
  from = b.answers().size();
  dbg::trace_fnc(0);
  EXPECT_TRUE(sent_since(from, "T\r"));
  EXPECT_TRUE(sent_since(from, " RD\r")) << "TRACE refreshes the registers";
  EXPECT_TRUE(sent_since(from, " DC 0\r"));
  dbg::refresh_fnc(1);
  from = b.answers().size();
  type_line("dc 6");
  EXPECT_TRUE(sent_since(from, " RD\r")) << "autorefresh on again";
}
