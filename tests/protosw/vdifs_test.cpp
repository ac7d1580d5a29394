// The protocol-software console: GUI messages fed byte by byte and across
// packets, the control codes, replies reaching a scripted simulated board
// through its console polls (nested passes included), and the screen with
// its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "dfixture.h"
#include "tfixture.h"
#include "session/session.h"
#include "host/host.h"
#include "platform/clock.h"
#include "lib/win.h"
#include "sim/board.h"
#include "sim/console.h"
#include "protosw/tables/tables.h"
#include "protosw/vdifs.h"

namespace {

// The board's software as a script: it always wants input, keeps every
// line it is given and may answer a line with console output.
class ScriptConsole : public sim::Console {
 public:
  std::vector<std::string> inputs;
  std::function<void(const std::string&)> react;
  void on_reset(std::int64_t) override {}
  void on_abort(std::int64_t) override {
    ++aborts;
    std::fputs("board aborted\n", stderr);
  }
  void on_input(std::string_view bytes, std::int64_t) override {
    inputs.emplace_back(bytes);
    if (react) react(inputs.back());
  }
  void on_load_done(std::uint32_t, std::uint32_t, std::int64_t) override {}
  bool wants_input() const override { return true; }
  int aborts = 0;
};

std::string read_all(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) s += buf;
  return s;
}

class Vdifs : public ttest::SoftwareTest {
 public:
  static void feed(const std::string& s) {
    std::string copy = s;
    protosw::to_console(reinterpret_cast<std::uint8_t*>(copy.data()), int(copy.size()));
  }
  // The target board on the card, running the scripted software.
  ScriptConsole& software() {
    sim::Board& b = board();
    auto c = std::make_unique<ScriptConsole>();
    ScriptConsole* p = c.get();
    b.set_console(std::move(c));
    board_ = &b;
    return *p;
  }
  // Answers each popup or prompt that waits with these keys.
  static void keys(const std::string& s) {
    for (char c : s) wtest::script.keys.push_back(c == '\r' ? wtest::key('\r', 28) : wtest::key(c));
  }
  sim::Board* board_ = nullptr;
};

TEST_F(Vdifs, PopupsShowTheirTextAlsoWhenSplitAcrossPackets) {
  keys("  ");
  feed("\xA2" "no such ");
  feed("link\xA1");
  EXPECT_TRUE(seen_text("no such link"));
  EXPECT_TRUE(seen_text("ERROR"));
  EXPECT_EQ(protosw::popup_received, 1);
  protosw::popup_received = 0;
  wtest::script.seen.clear();
  feed("\xA3" "Link 2 connected\xA1");
  EXPECT_TRUE(seen_text("Link 2 connected"));
  EXPECT_FALSE(seen_text("ERROR")) << "a message popup has no error title";
  EXPECT_EQ(protosw::popup_received, 1);
  EXPECT_EQ(protosw::data_type, 0);
}

TEST_F(Vdifs, PlainTextAndIgnoredControlCodesShowNothing) {
  const auto before = snapshot();
  feed("VEXIL menu\r\n 1 Driver\r\n\x85\x86\x87\x88");
  feed(std::string("\x83\xA3\xA2\x84\xA2\xA1", 6));  // parameters are skipped, not read as GUI bytes
  EXPECT_TRUE(wtest::script.seen.empty()) << "no popup";
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(protosw::data_type, 0);
}

TEST_F(Vdifs, ReleaseCodeReportsTheBoardsReleaseInTheLogs) {
  feed("\x8A\x83\x85");
  const std::string ev = read_all(host::ev_file);
  EXPECT_NE(ev.find("TERNA Software Release 3.5\n"), std::string::npos);
  EXPECT_NE(ev.find("Warning: running host version 0.3\n"), std::string::npos);
  EXPECT_EQ(read_all(host::err_file), "TERNA Software Release 3.5\nWarning: running host version 0.3\n");

  ASSERT_NE(std::freopen(nullptr, "w+", host::ev_file), nullptr);
  ASSERT_NE(std::freopen(nullptr, "w+", host::err_file), nullptr);
  feed("\x8A\x80\x83");
  EXPECT_NE(read_all(host::ev_file).find("TERNA Software Release 0.3\n"), std::string::npos);
  EXPECT_EQ(read_all(host::ev_file).find("Warning"), std::string::npos) << "the host's own release";
  EXPECT_EQ(read_all(host::err_file), "");

  feed("\x8A\x81");  // its second byte missing: the data ends
  EXPECT_EQ(read_all(host::ev_file).find("Release 1."), std::string::npos);
}

TEST_F(Vdifs, ChangeOfTargetBoardIsRefusedAndItsParameterSkipped) {
  keys(" ");
  feed("\x89\xA3");
  EXPECT_TRUE(session::show_board_faults());
  EXPECT_TRUE(seen_text("can't change target board"));
  EXPECT_EQ(protosw::data_type, 0) << "the board number opened no message";
  EXPECT_EQ(host::TargetBoard, 0);
}

TEST_F(Vdifs, UnknownMessageTypeIsACommunicationFailure) {
  ScriptConsole& sw = software();
  keys(" ");
  feed("\xA7xyz\xA1");
  EXPECT_TRUE(session::show_board_faults());
  EXPECT_TRUE(seen_text("unknown gui message type"));
  EXPECT_TRUE(seen_text("(1 more board report, all in vexil.err)"));
  EXPECT_NE(read_all(host::err_file).find("Communication failure with board 0\n"), std::string::npos);
  EXPECT_EQ(sw.aborts, 1) << "the target board is aborted";
}

TEST_F(Vdifs, StoppedSoftwareDropsAHalfMessageAndIgnoresGuiBytes) {
  keys(" ");
  feed("\xA3" "ab");
  dbg::vexil_sw_run = 0;
  feed("c\xA1\xB0");
  EXPECT_TRUE(wtest::script.seen.empty());
  dbg::vexil_sw_run = 1;
  feed("\xA3xy\xA1");
  EXPECT_TRUE(seen_text("xy"));
  EXPECT_FALSE(seen_text("abxy"));
}

TEST_F(Vdifs, OverlongTextIsCutAndTheStreamStaysInStep) {
  keys("  ");
  feed("\xA3" + std::string(900, 'a'));
  feed(std::string(900, 'b') + "\xA1");
  EXPECT_EQ(protosw::data_type, 0);
  EXPECT_EQ(wtest::script.seen.size(), 1u);
  feed("\xA3next\xA1");
  EXPECT_TRUE(seen_text("next"));
}

// A structure record is counted from the descriptor tables: 0xA1 among its
// data is data, and it may come in pieces.
TEST_F(Vdifs, StructureRecordEndsByCountAndIsAnswered) {
  ScriptConsole& sw = software();
  const int id = 1;
  const int n = tables::struct_data_bytes(*tables::find_structure(id)) + 2 * tables::struct_alt_fields(*tables::find_structure(id));
  std::string rec = "\xA6" + std::string(1, char(id)) + std::string(1, char((n + 4) >> 8)) + char((n + 4) & 0xFF);
  for (int i = 0; i < n; ++i) rec += char(i % 2 ? 0xA1 : 0xA5);
  keys(" ");
  feed(rec.substr(0, 7));
  EXPECT_EQ(protosw::struct_received, -1);
  feed(rec.substr(7, rec.size() - 8));
  EXPECT_EQ(protosw::struct_received, -1) << "the 0xA1 bytes inside did not end it";
  EXPECT_EQ(protosw::data_type, 0xA6);
  feed(rec.substr(rec.size() - 1) + "\xA3" "after\xA1");
  EXPECT_EQ(protosw::struct_received, id);
  EXPECT_EQ(protosw::struct_id, 0xFF);
  ASSERT_FALSE(sw.inputs.empty());
  EXPECT_EQ(sw.inputs.front(), "r\r");
  EXPECT_EQ(protosw::popup_received, 1) << "the message behind the record";
}

TEST_F(Vdifs, UnknownStructureIsReportedAndCountedShort) {
  keys(" ");
  feed(std::string("\xA6\x7F", 2));
  EXPECT_TRUE(session::show_board_faults());
  EXPECT_TRUE(seen_text("unknown structure received from board (fatal error)"));
  EXPECT_EQ(protosw::struct_len, 5);
}

TEST_F(Vdifs, QueryAndMenuReadyAreAnswered) {
  ScriptConsole& sw = software();
  const int opened = win::windows_open;
  feed("\xB0");
  feed("\xA5\xA1");
  EXPECT_EQ(sw.inputs, (std::vector<std::string>{"1\r", "r\r"}));
  EXPECT_EQ(protosw::ready_for_option, 1);
  EXPECT_EQ(win::windows_open, opened + 1);
  EXPECT_TRUE(wtest::script.seen.empty());
}

struct QuestionCase {
  const char* typed;  // keys, ESC as \x1b
  const char* sent;
};

TEST_F(Vdifs, QuestionsAreAnsweredThroughThePrompt) {
  ScriptConsole& sw = software();
  const QuestionCase cases[] = {
      {"2\r", "2\r"},
      {"ab\x1b", "!\r"},  // abandoned: the editor drops what was typed, "!" says so
      {"\x1b", "!\r"},
      {"\r", "\r"},
  };
  for (const auto& c : cases) {
    sw.inputs.clear();
    protosw::prompt_asked = 0;
    keys(c.typed);
    feed("\xA4" "Channel number (0-3) ?\xA1");
    EXPECT_EQ(protosw::prompt_asked, 1);
    EXPECT_EQ(sw.inputs, std::vector<std::string>{c.sent}) << "typed " << c.typed;
    EXPECT_TRUE(wtest::script.keys.empty());
  }
  EXPECT_TRUE(seen_text("Channel number (0-3) ?"));
}

// The row of the question in the screen seen when the first key was taken,
// and whether the answer field (yellow on blue) lies on it.
bool field_beside(const std::string& question) {
  const auto& s = wtest::script.seen.front();
  for (int r = 1; r <= 25; ++r) {
    if (wtest::LibTest::text(s, r).find(question) == std::string::npos) continue;
    for (const auto& cell : s[std::size_t(r - 1)])
      if (cell.attr == 0x1E) return true;
    return false;
  }
  ADD_FAILURE() << "question not shown";
  return false;
}

TEST_F(Vdifs, AnswerFieldBesideQuestionsOfAtMost38Characters) {
  const std::string q38(38, 'q'), q39(39, 'w');
  keys("\r");
  feed("\xA4" + q38 + "\xA1");
  EXPECT_TRUE(field_beside(q38));
  wtest::script.seen.clear();
  keys("\r");
  feed("\xA4" + q39 + "\xA1");
  EXPECT_FALSE(field_beside(q39));
}

TEST_F(Vdifs, QuestionsAnsweredByAReplayOrAPlayerAreNotShown) {
  ScriptConsole& sw = software();
  protosw::ignore_prompts = 2;
  feed("\xA4" "Link ?\xA1");
  EXPECT_EQ(protosw::ignore_prompts, 1);
  EXPECT_EQ(protosw::prompt_asked, 1);
  protosw::ignore_prompts = 0;
  protosw::vhistory_playing = 1;
  feed("\xA4" "Link ?\xA1" "\xA5\xA1");
  EXPECT_TRUE(wtest::script.seen.empty());
  EXPECT_TRUE(sw.inputs.empty()) << "the player answers, also the menu ready";
  EXPECT_EQ(protosw::ready_for_option, 1);
}

TEST_F(Vdifs, SendReplyWaitsForAPollAndGivesUpWhenTheSoftwareStops) {
  ScriptConsole& sw = software();
  host::com_loop(nullptr);  // an empty answer: the next poll is a while off
  const auto polls = board_->polls_sent;
  EXPECT_EQ(protosw::send_reply("12\r"), 1);
  EXPECT_EQ(sw.inputs, std::vector<std::string>{"12\r"});
  EXPECT_GT(board_->polls_sent, polls);
  EXPECT_EQ(board_->answers().back(), "12\r") << "sent once";

  // Once the software stopped nothing reaches the board, though it polls:
  // the monitor would take the reply as a command.
  dbg::vexil_sw_run = 0;
  const auto answers = board_->answers().size();
  EXPECT_EQ(protosw::send_reply("r\r"), 0);
  for (int i = 0; i < 20; ++i) host::com_loop(nullptr), platform::advance_ms(sim::kPollPaceMs);
  for (std::size_t i = answers; i < board_->answers().size(); ++i) EXPECT_EQ(board_->answers()[i], "");
  dbg::vexil_sw_run = 1;

  // A link that failed: the software's question closes unanswered.
  host::link_down[0] = 1;
  keys("12\r");
  char answer[8] = {};
  EXPECT_EQ(protosw::sw_prompt("Link ?", answer, 4, 1), -1);
  EXPECT_FALSE(wtest::script.keys.empty()) << "the typed keys were not taken";
  wtest::script.keys.clear();
  EXPECT_EQ(protosw::send_reply("12\r"), 0);
  host::link_down[0] = 0;
}

// The board answers the query with a message and then polls again: the
// reply to the menu ready behind the query runs a pass nested in the
// handling of the chunk, which shows the message, and the rest of the outer
// chunk is still read afterwards.
TEST_F(Vdifs, RepliesRunNestedPassesAndTheOuterChunkGoesOn) {
  ScriptConsole& sw = software();
  sw.react = [&](const std::string& line) {
    if (line == "1\r") sw.emit("\xA3" "VEXIL 470SW ready\xA1");
  };
  keys("  ");
  feed("\xB0\xA5\xA1\xA3" "last\xA1");
  EXPECT_EQ(sw.inputs, (std::vector<std::string>{"1\r", "r\r"}));
  EXPECT_TRUE(seen_text("VEXIL 470SW ready"));
  EXPECT_EQ(protosw::ready_for_option, 1);
  EXPECT_EQ(wtest::script.seen.size(), 2u) << "the message behind the menu ready was shown too";
  EXPECT_TRUE(seen_text("last"));
}

// ---- The screen ----

TEST_F(Vdifs, ScreenHasItsBarAndKeyLine) {
  protosw::vexil_screen_init();
  EXPECT_NE(text(1).find("  MENUS  "), std::string::npos);
  EXPECT_NE(text(1).find(" HISTORY "), std::string::npos);
  EXPECT_NE(text(1).find(" CONTROL "), std::string::npos);
  EXPECT_EQ(text(25, 1, 31), " F2-EXIT-470SW F5-QUIT F10-MENU");
  ASSERT_NE(protosw::vexil_pulldown, nullptr);
  EXPECT_EQ(protosw::vexil_pulldown->entries, 3);
  EXPECT_EQ(protosw::vexil_menus[0]->entries, 7);
  EXPECT_EQ(protosw::vexil_menus[1]->entries, 4);
  EXPECT_EQ(protosw::vexil_menus[2]->ent[5].fun, protosw::quit_fnc) << "the monitor's control entries";
}

TEST_F(Vdifs, F10OpensTheBarWithItsMenus) {
  protosw::vexil_screen_init();
  wtest::script.keys.push_back(wtest::ext(win::kScanF10));
  wtest::script.keys.push_back(wtest::key('\r', 28));
  wtest::script.keys.push_back(wtest::key(27));
  wtest::script.keys.push_back(wtest::key(27));
  while (!wtest::script.keys.empty()) win::handle_input();
  EXPECT_TRUE(seen_text(" HISTORY FILE "));
  EXPECT_TRUE(seen_text(" SLOW EXECUTE HISTORY FILE "));
}

TEST_F(Vdifs, ExitKeyEndsTheSoftwareAndWaitsForTheMonitor) {
  ScriptConsole& sw = software();
  protosw::vexil_screen_init();
  dbg::debugger_screen_on = 1;  // no screen to switch back to here
  sw.react = [&](const std::string& line) {
    if (line == "000\r") sw.emit("VEXILbug>Q\b \b");
  };
  wtest::script.keys.push_back(wtest::ext(0x3C));
  win::handle_input();
  EXPECT_EQ(sw.inputs, std::vector<std::string>{"000\r"});
  EXPECT_EQ(host::debugger_ready, 1);
  EXPECT_EQ(dbg::vexil_sw_run, 0);
}

// A press on a label of the key line runs that key's function, also where
// the debugger screen's labels lay.
TEST_F(Vdifs, PressOnTheKeyLineRunsTheKey) {
  protosw::vexil_screen_init();
  wtest::script.mouse = true;
  win::MOUSE_ON = win::mouse_init();
  wtest::script.col = 26;  // "F10-MENU"
  wtest::script.row = 25;
  wtest::script.buttons = 1;
  wtest::script.left_presses = 1;
  wtest::script.left_releases = 1;
  wtest::script.keys.push_back(wtest::key(27));
  win::handle_input();
  EXPECT_TRUE(wtest::script.keys.empty()) << "the bar opened and took the Esc";
  EXPECT_EQ(wtest::script.seen.size(), 1u);
}

TEST_F(Vdifs, HeldCtrlOpensTheControlMenuUnlessAZoomOrFlagsWindowHasIt) {
  wtest::script.shift = win::kShiftCtrl;
  protosw::zoom_menu_option = 2;
  protosw::control_poll(0);
  protosw::zoom_menu_option = 0;
  win::bit_struct_id = 3;
  protosw::control_poll(0);
  win::bit_struct_id = 0;
  EXPECT_EQ(dbg::control_menu, nullptr);
  keys("\x1b");
  protosw::control_poll(0);
  EXPECT_TRUE(seen_text(" CONTROL FUNCTIONS "));
  EXPECT_EQ(win::usr_fnc, protosw::control_poll) << "the idle hook is back";
  EXPECT_EQ(win::menu_choose_with_cntrl, 0);
}

// On replay the recorded Ctrl reaches the control menu, though Ctrl is not
// held now, and the menu runs its recorded entry (I: a line to the board).
TEST_F(Vdifs, ReplayedCtrlOpensTheControlMenuAndRunsItsRecordedEntry) {
  ScriptConsole& board_sw = software();
  char tmpl[] = "/tmp/vdifs_test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path old_dir = std::filesystem::current_path();
  std::filesystem::current_path(tmpl);
  std::FILE* f = std::fopen("gui.hst", "w");
  std::fputs("5 4 4 0 0 .\n2 0 4 0 0 .\n1 13 0 0 0 hello.\n", f);
  std::fclose(f);
  win::usr_fnc = protosw::control_poll;
  // A blank would answer an out-of-order popup; typed during the replay it would stop it.
  static std::function<void()> answer_popup;
  answer_popup = [] {
    if (win::msg_active)
      keys(" ");
    else
      wtest::script.on_poll = answer_popup;
  };
  wtest::script.on_poll = answer_popup;
  ASSERT_EQ(win::play_start(0), 0);
  for (int turn = 0; turn < 10 && win::play_inputs; ++turn) win::handle_input();
  EXPECT_FALSE(seen_text("OUT OF ORDER"));
  EXPECT_EQ(board_sw.inputs, std::vector<std::string>{"hello\n"});
  wtest::script.on_poll = nullptr;
  win::history_hooks = win::HistoryHooks{};
  std::filesystem::current_path(old_dir);
  std::filesystem::remove_all(tmpl);
}

TEST_F(Vdifs, QuitAbortsARunningBoardAndLeaves) {
  software();
  protosw::vexil_screen_init();
  EXPECT_EXIT(
      {
        wtest::script.keys.push_back(wtest::ext(0x3F));
        win::handle_input();
      },
      ::testing::ExitedWithCode(0), "board aborted");
}

}  // namespace
