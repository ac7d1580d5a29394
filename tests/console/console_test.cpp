// The console host's decoder of screen-control bytes, key queue and pause
// rules, legend menu and target selection, on the cell screen with scripted keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/hostcon.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/mng/modules.h"
#include "host/seam.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/ports.h"
#include "platform/screen.h"
#include "sim/inprocess.h"

namespace {

std::string row_text(int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s += char(platform::screen().at(c, row).ch);
  return s;
}
std::string trimmed(int row) {
  std::string s = row_text(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    host::reset_state();
    con::reset_console();
    platform::set_input_source(&keys);
    con::screen_setup();
  }
  void TearDown() override {
    platform::set_input_source(nullptr);
    platform::ports_set(nullptr);
    platform::use_real_clock();
  }
  // Board 0 on the simulated card at 0x300, named on the command line.
  sim::Board& one_board_on_sim_card() {
    auto backend = std::make_unique<sim::CardBackend>();
    sim::Board& b = *backend->card(0x300).board(0);
    platform::ports_set(std::move(backend));
    char a0[] = "hostcon", a1[] = "300", a2[] = "0";
    char* argv[] = {a0, a1, a2};
    host::process_args(3, argv);
    return b;
  }
  // Console output, then the screen as hostcon shows it.
  void out(const std::string& bytes) {
    con::console_out(reinterpret_cast<const std::uint8_t*>(bytes.data()), int(bytes.size()));
    con::win.sync();
  }
  platform::ScriptedInput keys;
};

struct OutCase {
  const char* name;
  std::string bytes;
  int row;               // row to check
  std::string expected;  // its text, trailing blanks trimmed
  int col, cur_row;      // cursor afterwards
};

TEST_F(Console, ScreenControlBytes) {
  const OutCase cases[] = {
      {"tab from column 8 moves one", "1234567\tX", 1, "1234567 X", 10, 1},
      {"tab from column 9 moves eight", "12345678\tX", 1, "12345678        X", 18, 1},
      {"destructive backspace", "abc\bd", 1, "abd", 4, 1},
      {"backspace at column 1 stays", "\b", 1, "", 1, 1},
      {"CR LF", "ab\r\ncd", 2, "cd", 3, 2},
      {"cursor to row, column", std::string("\x83\x82\x84", 3) + "Z", 3, "    Z", 6, 3},
      {"cursor to row from the bottom", std::string("\x84\x03\x55", 3) + "Q", 21, "Q", 2, 21},
      {"highlight then normal", "\x87h\x88n", 1, "hn", 3, 1},
      {"bad string type, and the stream goes on", "\x9a" "ab", 1, "bad string type (9a) len = 2", 3, 2},
  };
  for (const auto& c : cases) {
    SetUp();
    out(c.bytes);
    EXPECT_EQ(trimmed(c.row), c.expected) << c.name;
    EXPECT_EQ(con::win.wherex(), c.col) << c.name;
    EXPECT_EQ(con::win.wherey(), c.cur_row) << c.name;
  }
}

// Many lines scrolled in at once, in one packet or split anywhere, leave the
// screen as line after line would: the last 23 lines, an empty row 24, the
// cursor on it, and a highlighted line keeping its colour.
TEST_F(Console, LinesScrolledInOnePacketOrManyLeaveTheSameScreen) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    if (i == 30) text += "\x87";
    text += "line " + std::to_string(i) + "\r\n";
    if (i == 30) text += "\x88";
  }
  // Shown after each piece, or only once at the end (the lines of many
  // packets kept aside together).
  const struct {
    std::size_t chunk;
    bool shown_each;
  } ways[] = {{text.size(), true}, {7, true}, {1, true}, {7, false}};
  for (const auto& [chunk, shown_each] : ways) {
    con::screen_setup();
    for (std::size_t at = 0; at < text.size(); at += chunk) {
      const std::string piece = text.substr(at, chunk);
      con::console_out(reinterpret_cast<const std::uint8_t*>(piece.data()), int(piece.size()));
      if (shown_each) con::win.sync();
    }
    con::win.sync();
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(trimmed(row), "line " + std::to_string(16 + row)) << chunk;
    EXPECT_EQ(trimmed(24), "") << chunk;
    EXPECT_EQ(platform::screen().at(1, 14).attr, con::highlight()) << chunk;  // line 30
    EXPECT_EQ(platform::screen().at(1, 15).attr, 0x07) << chunk;
    EXPECT_EQ(platform::screen().cursor_row(), 24);
    EXPECT_EQ(platform::screen().cursor_col(), 1);
  }
}

TEST_F(Console, HighlightColoursFollowTheDisplay) {
  out("\x87h\x88n");
  EXPECT_EQ(platform::screen().at(1, 1).attr, 0x71);
  EXPECT_EQ(platform::screen().at(2, 1).attr, 0x07);
  con::mono = true;
  out("\x87m");
  EXPECT_EQ(platform::screen().at(3, 1).attr, 0x70);
  con::mono = false;
}

TEST_F(Console, ClearToEndOfLineLeavesColumn80AndRow24) {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) platform::screen().set(c, r, platform::Cell{'x', 0x07});
  con::win.gotoxy(1, 5);
  out("\x85");
  EXPECT_EQ(row_text(5), std::string(79, ' ') + "x");
  EXPECT_EQ(con::win.wherex(), 1);
  con::win.gotoxy(1, 24);
  out("\x86");
  EXPECT_EQ(row_text(24), std::string(80, 'x'));
  con::win.gotoxy(10, 22);
  out("\x86");
  EXPECT_EQ(row_text(22), std::string(9, 'x') + std::string(70, ' ') + "x");
  EXPECT_EQ(row_text(23), std::string(79, ' ') + "x");
  EXPECT_EQ(row_text(24), std::string(80, 'x'));
  EXPECT_EQ(con::win.wherex(), 10);
  EXPECT_EQ(con::win.wherey(), 22);
}

TEST_F(Console, ParametersSplitAcrossPacketsAndTargetSwitch) {
  platform::ports_set(std::make_unique<sim::CardBackend>());
  char a0[] = "hostcon", a1[] = "300", a2[] = "0", a3[] = "1", a4[] = "2";
  char* argv[] = {a0, a1, a2, a3, a4};
  host::process_args(5, argv);
  out("\x89");
  out("\x02");
  EXPECT_EQ(host::TargetBoard, 2);
  out("\x83\x01");
  out("\x04" "Y");
  EXPECT_EQ(platform::screen().at(5, 2).ch, 'Y');
}

// A board number the command line did not name never becomes the target.
TEST_F(Console, TargetSwitchToAnUnconfiguredBoardIsRefused) {
  host::err_file = std::tmpfile();
  one_board_on_sim_card();
  for (const char* n : {"\x7f", "\x01", "\x87"}) {
    out(std::string("\x89") + n);
    EXPECT_EQ(host::TargetBoard, 0) << int(std::uint8_t(n[0]));
  }
  std::rewind(host::err_file);
  char line[128] = {};
  ASSERT_NE(std::fgets(line, sizeof line, host::err_file), nullptr);
  EXPECT_STREQ(line, "Warning: board asked for target board 127, which is not configured\n");
  std::fclose(host::err_file);
  host::err_file = nullptr;
}

// While a serial packet is late the keys go where the main loop puts them;
// exit and the link actions end the wait.
TEST_F(Console, KeysReadWhileALinkWaitsAreQueuedAndExitEndsTheWait) {
  keys.text("ab");
  EXPECT_FALSE(con::keys_while_waiting());
  char k;
  ASSERT_TRUE(con::key_queue.pop(&k));
  EXPECT_EQ(k, 'a');
  ASSERT_TRUE(con::key_queue.pop(&k));
  EXPECT_EQ(k, 'b');
  keys.text("\x18");  // Ctrl-X
  EXPECT_TRUE(con::keys_while_waiting());
  EXPECT_TRUE(con::pending[con::kExit]);
}

// The pause after a broken link lasts 2 s, unless a control key asks for
// something meanwhile; keys typed before it are queued, keys after it are
// left for its dialogue.
TEST_F(Console, FailurePauseEndsOnAControlKeyAndQueuesTypedKeys) {
  struct Case {
    const char* typed;
    bool short_pause;
  } cases[] = {{"", false}, {"ab", false}, {"a\x18", true}, {"\x01", true}, {"\x14" "0", true}};
  for (const Case& c : cases) {
    con::reset_console();
    keys.text(c.typed);
    const std::int64_t t0 = platform::now_ms();
    con::CommFailure(0);
    const std::int64_t took = platform::now_ms() - t0;
    if (c.short_pause)
      EXPECT_LT(took, con::kFailurePauseMs) << c.typed;
    else
      EXPECT_GE(took, con::kFailurePauseMs) << c.typed;
    EXPECT_EQ(con::key_queue.count, c.typed[0] == 'a' ? (c.short_pause ? 1 : 2) : 0) << c.typed;
  }
  // The target dialogue opened by the ctrl-T still gets its digit.
  char k = 0;
  EXPECT_EQ(con::read_key(&k), 1);
  EXPECT_EQ(k, '0');
}

TEST_F(Console, QueryAnswerEchoIsDropped) {
  out("a\xb0" "b");
  EXPECT_EQ(con::gui_query, 1);
  EXPECT_EQ(trimmed(1), "ab");
  con::gui_query = 2;  // the answer went out
  out("0\r");
  out("\nc0");
  EXPECT_EQ(con::gui_query, 0);
  EXPECT_EQ(trimmed(1), "abc0");
}

TEST_F(Console, KeysQueueAndPause) {
  // Typed while the board does not poll: queued, oldest first.
  keys.text("ab");
  char k;
  while (con::read_key(&k)) ASSERT_TRUE(con::key_queue.push(k));
  // At the poll: the queue, then what is typed now; ctrl-S holds back until ctrl-Q.
  keys.text("c");
  keys.key(19, 31);
  keys.text("dd");
  keys.key(17, 16);
  keys.text("e");
  EXPECT_EQ(con::console_answer(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(host::pmsg->data), 4), "abce");
}

TEST_F(Console, ControlKeysMarkTheirCommandsAndBreakSendsCtrlC) {
  struct {
    std::uint8_t ascii;
    con::Pending cmd;
  } cases[] = {{1, con::kAbort}, {2, con::kProbe}, {5, con::kShell}, {6, con::kLegend}, {12, con::kLegend},
               {18, con::kReset}, {20, con::kSelect}, {23, con::kSendFile}, {24, con::kExit},
               {25, con::kHardReset}};
  for (const auto& c : cases) {
    con::reset_console();
    keys.key(c.ascii, 0);
    char k = 0;
    EXPECT_EQ(con::read_key(&k), 0);
    EXPECT_TRUE(con::pending[c.cmd]) << int(c.ascii);
  }
  con::break_seen = 1;
  char k = 0;
  EXPECT_EQ(con::read_key(&k), 1);
  EXPECT_EQ(k, 3);
  // Alt with a key (how a terminal shows Alt held) asks for the legend menu.
  keys.key(0, 30, platform::kShiftAlt);
  EXPECT_EQ(con::read_key(&k), 0);
  EXPECT_TRUE(con::pending[con::kLegend]);
}

TEST_F(Console, FullKeyQueueRefusesTheKey) {
  for (int i = 0; i < con::KeyQueue::kSize; ++i) ASSERT_TRUE(con::key_queue.push('x'));
  EXPECT_FALSE(con::key_queue.push('y'));
  char c;
  ASSERT_TRUE(con::key_queue.pop(&c));
  EXPECT_TRUE(con::key_queue.push('z'));
}

// A line pasted faster than the board polls, longer than the queue: every
// key reaches the board, in order, a packet's worth an answer.
TEST_F(Console, KeysPastTheFullQueueWaitForTheNextAnswers) {
  std::string typed;
  for (int i = 0; i < 1100; ++i) typed += char('a' + i % 26);
  char k;
  for (std::size_t at = 0; at < typed.size(); at += 100) {  // as the terminal hands them over
    keys.text(typed.substr(at, 100));
    while (con::read_key(&k)) ASSERT_TRUE(con::queue_key(k));  // as the main loop takes them
  }
  std::string sent;
  const int first = con::console_answer();
  EXPECT_EQ(first, host::kPacketData);
  sent.append(reinterpret_cast<char*>(host::pmsg->data), std::size_t(first));
  keys.text("!");  // typed meanwhile: behind the rest
  const int second = con::console_answer();
  sent.append(reinterpret_cast<char*>(host::pmsg->data), std::size_t(second));
  EXPECT_EQ(sent, typed + "!");
  EXPECT_EQ(con::console_answer(), 0);
}

// A file sent to the board goes one line per console poll, every line end
// (CR LF, LF, none at the end) as one carriage return; typed keys go first.
TEST_F(Console, SentFileGoesALinePerPoll) {
  const std::string path = ::testing::TempDir() + "/send.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("S1 one\r\ntwo\n\nthree", f);
  std::fclose(f);
  ASSERT_TRUE(con::start_file(path));
  auto answer = [] {
    const int n = con::console_answer();
    return std::string(reinterpret_cast<char*>(host::pmsg->data), std::size_t(n));
  };
  EXPECT_EQ(answer(), "S1 one\r");
  keys.text("k");
  EXPECT_EQ(answer(), "k");
  EXPECT_EQ(answer(), "two\r");
  EXPECT_EQ(answer(), "\r");
  EXPECT_TRUE(con::file_active());
  EXPECT_EQ(answer(), "three\r");
  EXPECT_FALSE(con::file_active());
  EXPECT_EQ(answer(), "");
  auto shown = [](const std::string& text) {
    con::win.sync();
    for (int r = 1; r <= 24; ++r)
      if (row_text(r).find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(shown("sent (4 lines)"));
  EXPECT_FALSE(con::start_file(path + ".none"));
  EXPECT_TRUE(shown("No such file or directory"));
}

TEST_F(Console, LegendMenuKeys) {
  struct {
    const char* name;
    std::vector<platform::Key> typed;
    int pending;  // -1: none
  } cases[] = {
      {"k wraps from the first option to exit", {{'k', 37}, {13, 28}}, con::kExit},
      {"j then Enter is the shell", {{'j', 36}, {13, 28}}, con::kShell},
      {"arrow down twice", {{0, 80}, {0, 80}, {13, 28}}, con::kAbort},
      {"ctrl-R resets at once", {{'j', 36}, {18, 19}}, con::kReset},
      {"ctrl-L leaves", {{12, 38}}, -1},
      {"other keys are ignored", {{'q', 16}, {13, 28}}, -1},
  };
  for (const auto& c : cases) {
    con::reset_console();
    for (auto k : c.typed) keys.key(k);
    con::legend_menu();
    for (int p = 0; p < con::kPendingCount; ++p) EXPECT_EQ(con::pending[p], p == c.pending) << c.name << " " << p;
  }
}

TEST_F(Console, LegendMenuLayout) {
  keys.key(12, 38);
  // Look at the screen before the menu clears it: a presenter hook.
  static std::vector<std::string> shot;
  shot.clear();
  con::term.present = [] {
    if (shot.empty())
      for (int r = 1; r <= 24; ++r) shot.push_back(trimmed(r));
  };
  con::legend_menu();
  con::term.present = nullptr;
  ASSERT_GE(shot.size(), 22u);
  EXPECT_EQ(shot[2], "        *      TERNA-470 Host Interface Environment (0.3) *");
  EXPECT_EQ(shot[11], "        *    Enter/exit legend menu   (cntrl-L)           *");
  EXPECT_EQ(shot[18], "        *    Send file to target      (cntrl-W)           *");
  EXPECT_EQ(shot[19], "        *    Exit host program        (cntrl-X)           *");
  for (int r = 1; r < 22; ++r) EXPECT_TRUE(shot[std::size_t(r)].size() == 59 || shot[std::size_t(r)].empty()) << r;
}

TEST_F(Console, SelectTarget) {
  char a0[] = "hostcon", a1[] = "300", a2[] = "0", a3[] = "1", a4[] = "2";
  char* argv[] = {a0, a1, a2, a3, a4};
  host::process_args(5, argv);
  host::args[1].flags |= host::kFailed;
  static std::string shot;
  con::term.present = [] {
    shot.clear();
    for (int r = 1; r <= 24; ++r) shot += trimmed(r) + "\n";
  };
  keys.text("91");
  keys.text("2");
  con::select_target();
  con::term.present = nullptr;
  EXPECT_EQ(host::TargetBoard, 2);
  EXPECT_NE(shot.find("Current board number is 0\n\n   Target group is:\n\n    0:  ZIC 300,  ZEB 0\n"
                      "    1:  ZIC 300,  ZEB 1     (FAILED)\n    2:  ZIC 300,  ZEB 2\n"),
            std::string::npos)
      << shot;
  EXPECT_NE(shot.find("Enter board number ('!' to abort):   ???"), std::string::npos) << shot;
  EXPECT_NE(shot.find("1\nNot allowed (communication has failed)"), std::string::npos) << shot;
}

// The pass over the boards against the simulated card.
TEST_F(Console, PassAnswersPollsWithKeysAndSaysNoToTheQuery) {
  sim::Board& b = one_board_on_sim_card();
  for (int i = 0; i < 100 && b.answers().empty(); ++i) {
    con::board_pass();
    platform::advance_ms(5);
  }
  ASSERT_EQ(b.answers().size(), 1u);
  EXPECT_EQ(trimmed(1), "VEXIL Monitor/Debugger Release 1.0 (simulated TERNA board)");
  // The board asks whether a windowed host is present; typed keys wait.
  con::key_queue.push('x');
  b.console_write("\xb0");
  for (int i = 0; i < 100 && b.answers().size() < 2; ++i) {
    con::board_pass();
    platform::advance_ms(5);
  }
  ASSERT_EQ(b.answers().size(), 2u);
  EXPECT_EQ(b.answers()[1], "0\r");
  EXPECT_EQ(con::gui_query, 2);
  for (int i = 0; i < 100 && b.answers().size() < 3; ++i) {
    con::board_pass();
    platform::advance_ms(5);
  }
  EXPECT_EQ(b.answers()[2], "x");
}

}  // namespace

namespace {

// A trace event from a source the host does not know: the error report
// names the console host's own file and appears on its screen.
TEST_F(Console, UnknownTraceSourceIsReportedOnTheScreen) {
  sim::Board& b = one_board_on_sim_card();
  host::event_source_file = "event";
  host::frontend.fatal_out = [](const char* text) { con::win.write(text); };
  std::vector<std::uint8_t> m = {0x00, 0x03, 0x12, 0x34, 0x05, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50,
                                 0x77, 0x00, 0, 1, 0x80, 0x01};
  m.resize(20 + 50, 0);
  b.send_packet(0x0003, m);
  for (int i = 0; i < 10 && b.has_output(); ++i) con::board_pass();
  bool found = false;
  for (int r = 1; r <= 24; ++r)
    found = found || trimmed(r) == "ERROR in file event line 82: SYS_MNG: TRACE_EV from unknown source 77";
  EXPECT_TRUE(found);
  host::event_source_file = "..\\HOST\\MNG\\EVENT";
}

}  // namespace
