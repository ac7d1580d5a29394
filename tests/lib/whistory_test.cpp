// Recording into gui.hst and replaying it: the lines written for each kind of
// input, a replay (plain and slow, on the manual clock) that rebuilds the
// recorded screen and leaves it in gui.scr, and the replay stopping with a
// popup at lines that are out of order or no events at all.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "platform/clock.h"

using namespace win;
using wtest::ext;
using wtest::key;
using wtest::MenuTest;
using wtest::mouse_steps;
using wtest::MouseStep;
using wtest::script;

namespace {

constexpr std::uint16_t kEnter = 13 | (28 << 8);
constexpr std::int16_t kScanF2 = kScanF1 + 1;

// What the screen's functions did, in order: the replay must do the same.
std::vector<std::string> did;
bool ended = false;
wtest::Cells screen_at_end;  // when the replay ended the program
bool sw_on = false;
int polls = 0, open_at_poll = 0;
int wait_polls = 0;                     // the polls made while waiting for a window
std::function<void()> at_poll;          // what the user does at the next poll

WIND* log_win = nullptr;

void note(const std::string& s) {
  did.push_back(s);
  wprintf(log_win, 1, "%s\n", s.c_str());
}
int entry_fn(std::int16_t i) {
  note("entry " + std::to_string(i));
  return 0;
}
int ask_fn(std::int16_t) {
  note("answer " + std::to_string(popup_msg(0, "GO ON? (Y/N)")));
  return 0;
}
int name_fn(std::int16_t) {
  char name[11] = "old";
  int r = wprompt_str("NAME:", name, 12, 1);
  note("name " + std::to_string(r) + " [" + name + "]");
  return 0;
}
int click_fn(std::int16_t col, std::int16_t row, WIND*, std::int16_t right) {
  note("click " + std::to_string(col) + "," + std::to_string(row) + "," + std::to_string(right));
  return 0;
}

std::string read_file(const char* name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void write_file(const char* name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
}
std::string hex_of(const wtest::Cells& s) {
  std::string out;
  char b[3];
  for (const auto& row : s)
    for (const platform::Cell& c : row) {
      std::snprintf(b, sizeof b, "%2.2x", c.ch);
      out += b;
      std::snprintf(b, sizeof b, "%2.2x", c.attr);
      out += b;
    }
  return out;
}

std::string screen_text(const wtest::Cells& s) {
  std::string out;
  for (int row = 1; row <= 25; ++row) out += wtest::LibTest::text(s, row) + "\n";
  return out;
}

class InputHistory : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    with_mouse();
    char tmpl[] = "/tmp/whistory_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    did.clear();
    ended = sw_on = false;
    polls = open_at_poll = wait_polls = 0;
    at_poll = nullptr;
    history_hooks = HistoryHooks{
        [] {
          ++polls;
          if (is_there_anybody_in_here) ++wait_polls;
          if (polls == open_at_poll) wopen(0, nullptr, "BOARD", 50, 14, 70, 18);
          if (at_poll) std::exchange(at_poll, nullptr)();
          return 0;
        },
        [] { return sw_on; },
        [](const char*) {
          ended = true;
          screen_at_end = snapshot();
        },
    };
    build_screen();
  }
  void TearDown() override {
    record_start();
    record_end();
    history_hooks = HistoryHooks{};
    pulldown_unfix();
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
    MenuTest::TearDown();
  }

  // A fixed bar (FILE: One, Two), a log window, F1 asks a question, F2
  // prompts for a name, F10 opens the bar, a mouse area on row 24.
  void build_screen() {
    const ENTRY ent[] = {{"One", 'O', 0, 1, entry_fn}, {"Two", 'T', 0, 1, entry_fn}};
    menu.reset(create_menu(nullptr, "", 2, 0, ent, 20));
    const PLDN_ENTRY titles[] = {{"FILE", 'F', 0, menu.get()}};
    bar.reset(create_pulldown(nullptr, 1, 0, titles));
    pulldown_fix(bar.get());
    log_win = wopen(0, nullptr, "LOG", 5, 3, 40, 12);
    assign_kbrd_cmd(kCmdExt, kScanF1, "ASK", 2, ask_fn, nullptr);
    assign_kbrd_cmd(kCmdExt, kScanF2, "NAME", 2, name_fn, nullptr);
    assign_kbrd_cmd(kCmdExt, kScanF10, "MENU", 2, treat_pulldown, nullptr);
    assign_mouse_cmd(60, 24, 79, 24, 2, click_fn, nullptr);
    wrefresh_all();
    OldType = 0;
    draw_cmds(kCmdExt);
  }
  // Back to a bare library, then the same screen again.
  void rebuild_screen() {
    while (win_list) wclose(win_list);
    active = nullptr;
    pulldown_unfix();
    while (MOUSE_CMD_LIST) delete_mouse_cmd(MOUSE_CMD_LIST);
    kbrd_init();
    platform::screen().clear();
    win_lib_open();
    did.clear();
    build_screen();
  }

  // One input turn with these keys typed (shift held while they are read).
  static void type(std::initializer_list<std::uint16_t> keys, int shift = 0) {
    script.keys.assign(keys);
    script.shift = shift;
    handle_input();
    script.shift = 0;
    EXPECT_TRUE(script.keys.empty());
  }
  static void press(int col, int row) {
    script.col = col;
    script.row = row;
    script.buttons = 1;
    script.left_presses = 1;
    handle_input();
    script.buttons = 0;
  }
  // The recorded session: a plain key, a menu choice from the bar, a popup
  // answer, a field edit, a click and a window dragged by its frame.
  void session() {
    type({key('a')});
    type({ext(kScanF10), kEnter, ext(kScanDown), kEnter});
    type({ext(kScanF1), key('y')});
    type({ext(kScanF2), key('b'), key('o'), key('b'), kEnter});
    press(65, 24);
    // The drag: one turn still on the frame, then away, then released.
    mouse_steps = {MouseStep{5, 3, 1}, MouseStep{15, 7, 1}, MouseStep{15, 7, 0}};
    press(5, 3);
    mouse_steps.clear();
  }
  // Input turns until the replay is over; the clock time they took.
  static std::int64_t replay() {
    const std::int64_t t0 = platform::now_ms();
    for (int turn = 0; turn < 100 && play_inputs; ++turn) handle_input();
    return platform::now_ms() - t0;
  }
  // Plays the file; true when the replay stopped with a popup holding msg.
  static ::testing::AssertionResult stops_with(const std::string& file, const std::string& msg,
                                               std::int16_t slow = 0) {
    write_file("gui.hst", file);
    script.seen.clear();
    script.keys.clear();
    if (play_start(slow) != 0) return ::testing::AssertionFailure() << "no replay";
    answer_once_stopped();
    for (int turn = 0; turn < 20 && (play_inputs || script.on_poll); ++turn) handle_input();
    script.on_poll = nullptr;
    if (play_inputs) return ::testing::AssertionFailure() << "still playing";
    if (ended) return ::testing::AssertionFailure() << "the program ended";
    for (const wtest::Cells& s : script.seen)
      for (int row = 1; row <= 25; ++row)
        if (text(s, row).find(msg) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no popup with \"" << msg << "\"";
  }

  // Once the replay has stopped, a blank answers the popup that says why and
  // Esc leaves a field left waiting; a key before would stop the replay itself.
  static void answer_once_stopped() {
    script.on_poll = [] {
      if (play_inputs || !msg_active)
        answer_once_stopped();
      else
        script.keys.assign({key(' '), key(27, 1)});
    };
  }

  std::string dir;
  std::filesystem::path old_dir;
  std::unique_ptr<MENU> menu;
  std::unique_ptr<PULLDOWN> bar;
};

// Alt+Y itself is not recorded: replayed, it would reach the active window.
TEST_F(InputHistory, RecordsEveryKindOfInputOneLineEachAndAltYStops) {
  record_start();
  EXPECT_FALSE(std::filesystem::exists("gui.hst")) << "made at the first event only";
  session();
  sw_on = true;  // a window the board's software opens
  wclose(wopen(0, nullptr, "BOARD", 50, 14, 70, 18));
  sw_on = false;
  wclose(wopen(0, nullptr, "HOST", 50, 14, 70, 18));  // dropped: no software running
  EXPECT_STREQ(ALT_KEYS['y' - 'a'].name, "STOP_RECORD");
  type({key(0, 0x15)}, kShiftAlt);  // Alt+Y
  EXPECT_EQ(record_inputs, 0);
  type({key('b')});
  EXPECT_EQ(read_file("gui.hst"),
            "5 2 97 32 0 .\n"
            "5 2 68 16 0 .\n"
            "2 0 1 0 0 .\n"
            "5 2 59 16 0 .\n"
            "4 1 0 0 0 .\n"
            "5 2 60 16 0 .\n"
            "1 7181 0 0 0 bob.\n"
            "5 1 65 24 0 .\n"
            "5 1 5 3 0 .\n"
            "5 3 10 4 773 .\n"
            "7 1 0 0 0 .\n");
  EXPECT_STREQ(ALT_KEYS['y' - 'a'].name, "") << "the stop key went with the recording";
  EXPECT_EQ(did, (std::vector<std::string>{"entry 1", "answer 1", "name 7181 [bob]", "click 65,24,0"}));
}

TEST_F(InputHistory, ReplayPlainAndSlowRebuildsTheRecordedScreenAndSnapsIt) {
  record_start();
  session();
  record_end();
  const wtest::Cells recorded = snapshot();
  const std::vector<std::string> recorded_did = did;
  const int lines = 10;
  const std::string file = read_file("gui.hst");
  ASSERT_EQ(std::count(file.begin(), file.end(), '\n'), lines);

  std::int64_t other_waits = -1;
  for (std::int16_t slow : {0, 1}) {
    SCOPED_TRACE(slow ? "slow" : "plain");
    rebuild_screen();
    ended = false;
    ASSERT_EQ(play_start(slow), 0);
    const std::int64_t took = replay();
    EXPECT_TRUE(ended);
    EXPECT_EQ(did, recorded_did);
    EXPECT_EQ(screen_text(screen_at_end), screen_text(recorded));
    EXPECT_TRUE(screen_at_end == recorded) << "colours as recorded";
    EXPECT_TRUE(read_file("gui.scr") == hex_of(recorded));
    EXPECT_TRUE(script.keys.empty());
    // Each line and the end of the file cost one step; the rest (the popup's
    // own pause) is the same in both.
    const std::int64_t waits = took - (lines + 1) * (slow ? 1000 : 10);
    if (other_waits >= 0) {
      EXPECT_EQ(waits, other_waits);
    }
    other_waits = waits;
  }
}

TEST_F(InputHistory, ReplayedTextsKeepTrailingBlanksAndPausesWait) {
  write_file("gui.hst",
             "5 2 60 16 0 .\n"
             "1 13 0 0 0 ab  .\r\n"
             "\n"
             "8 500 0 0 0 .\n"
             "5 2 97 32 0 .");  // the last line without its line end
  ASSERT_EQ(play_start(0), 0);
  handle_input();
  EXPECT_EQ(did, std::vector<std::string>{"name 13 [ab  ]"});
  const std::int64_t t0 = platform::now_ms();
  handle_input();
  EXPECT_EQ(platform::now_ms() - t0, 10 + 500 + 10);
  EXPECT_EQ(play_inputs, 1);
  handle_input();
  EXPECT_TRUE(ended);
  EXPECT_EQ(play_inputs, 0);
}

TEST_F(InputHistory, ReplayStopsWithAPopupAtABadOrOutOfOrderLine) {
  struct Case {
    const char* what;
    std::string file;
    const char* msg;
  };
  const std::string long_text = "1 13 0 0 0 " + std::string(kEventTextMax + 1, 'x') + ".\n";
  const std::string too_long = "5 2 97 32 0 " + std::string(700, 'x') + ".\n";
  const Case cases[] = {
      {"lines of two kinds swapped", "4 1 0 0 0 .\n5 2 59 16 0 .\n", "OUT OF ORDER HISTORY EVENT, FINISH HISTORY PLAY"},
      {"unknown event type", "5 1 65 24 0 .\n9 0 0 0 0 .\n", "BAD HISTORY EVENT IN LINE 2 (unknown event type)"},
      {"unknown input kind", "5 7 0 0 0 .\n", "LINE 1 (unknown input kind)"},
      {"column off the screen", "5 1 81 3 0 .\n", "LINE 1 (value out of range)"},
      {"menu entry out of range", "5 2 68 16 0 .\n2 0 16 0 0 .\n", "LINE 2 (value out of range)"},
      {"unknown key type", "5 2 97 5 0 .\n", "LINE 1 (unknown key type)"},
      {"corner column off the screen", "5 3 1 1 336 .\n", "LINE 1 (value out of range)"},
      {"value over 32 bits", "5 2 99999999999 32 0 .\n", "LINE 1 (value out of range)"},
      {"a value missing", "5 2 97 32 .\n", "LINE 1 (number missing)"},
      {"no period", "5 2 97 32 0\n", "LINE 1 (period missing after the text)"},
      {"text glued to the values", "5 2 97 32 0x.\n", "LINE 1 (blank missing before the text)"},
      {"control character", "5 2 60 16 0 .\n1 13 0 0 0 a\tb.\n", "LINE 2 (control character in the text)"},
      {"line too long", too_long, "LINE 1 (line too long)"},
      {"text too long", long_text, "LINE 1 (text too long)"},
      {"binary", std::string("\x00\xff\x05 1", 5), "LINE 1 (number missing)"},
      {"pause too long", "8 600001 0 0 0 .\n", "LINE 1 (value out of range)"},
      {"text longer than the field", "5 2 60 16 0 .\n1 13 0 0 0 abcdefghijk.\n",
       "HISTORY TEXT IN LINE 2 TOO LONG FOR ITS FIELD, FINISH HISTORY PLAY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    did.clear();
    EXPECT_TRUE(stops_with(c.file, c.msg));
    for (const std::string& d : did) EXPECT_TRUE(d == "click 65,24,0" || d.rfind("name 27", 0) == 0) << d;
  }
  did.clear();
  EXPECT_TRUE(stops_with("5 1 65 24 0 .\n9 0 0 0 0 .\n", "LINE 2"));
  EXPECT_EQ(did, std::vector<std::string>{"click 65,24,0"}) << "lines before the bad one ran";
}

TEST_F(InputHistory, ReplayWaitsForTheWindowsTheBoardOpens) {
  sw_on = true;
  write_file("gui.hst", "7 1 0 0 0 .\n5 1 65 24 0 .\n");
  open_at_poll = 3;
  ASSERT_EQ(play_start(0), 0);
  handle_input();
  EXPECT_EQ(wait_polls, 2) << "the wait ends at the poll that opened the window";
  EXPECT_EQ(did, std::vector<std::string>{"click 65,24,0"});
  EXPECT_EQ(windows_open, 0);

  // A window the board never opens: out of order after the polls run out.
  polls = wait_polls = 0;
  open_at_poll = 0;
  EXPECT_TRUE(stops_with("7 1 0 0 0 .\n5 1 65 24 0 .\n", "OUT OF ORDER HISTORY EVENT"));
  EXPECT_EQ(wait_polls, kWindowWaitPolls);

  // Without the board's software the marks are passed over.
  sw_on = false;
  wait_polls = 0;
  write_file("gui.hst", "7 1 0 0 0 .\n5 1 65 24 0 .\n");
  ASSERT_EQ(play_start(0), 0);
  handle_input();
  EXPECT_EQ(wait_polls, 0);
  EXPECT_EQ(did.back(), "click 65,24,0");
}

// A key or the held Ctrl stops a replay wherever it waits: in the pause
// before an event (slow or not), in a pause line, while the board is to open
// a window. The key does nothing else; Ctrl opens the control menu. The
// boards are served during the pauses.
TEST_F(InputHistory, TheUserStopsAReplayWhereverItWaits) {
  usr_fnc = [](std::int16_t shift) {
    if (shift & kShiftCtrl) note("control menu");
    script.shift = 0;
    return 0;
  };
  const auto f2 = [] { script.keys.assign({ext(kScanF2)}); };
  const auto ctrl = [] { script.shift = kShiftCtrl; };
  struct Case {
    const char* what;
    const char* file;
    std::int16_t slow;
    bool board_sw;
    std::function<void()> user;
    std::vector<std::string> did;
  };
  const Case cases[] = {
      {"a key in the slow pause", "5 1 65 24 0 .\n5 1 65 24 0 .\n", 1, false, f2, {"click 65,24,0"}},
      {"a key in a pause line", "5 1 65 24 0 .\n8 600000 0 0 0 .\n5 1 65 24 0 .\n", 0, false, f2,
       {"click 65,24,0"}},
      {"Ctrl held in the pause", "5 1 65 24 0 .\n5 1 65 24 0 .\n", 1, false, ctrl,
       {"click 65,24,0", "control menu"}},
      {"a key while the board is to open a window", "5 1 65 24 0 .\n7 1 0 0 0 .\n5 1 65 24 0 .\n", 0, true, f2,
       {"click 65,24,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    did.clear();
    sw_on = c.board_sw;
    polls = wait_polls = 0;
    // The first poll is in the pause before the first event; the user acts
    // at the next one.
    at_poll = [&c] { at_poll = c.user; };
    EXPECT_TRUE(stops_with(c.file, "HISTORY PLAY STOPPED BY THE USER", c.slow));
    EXPECT_EQ(did, c.did);
    EXPECT_FALSE(ended);
    EXPECT_LT(wait_polls, kWindowWaitPolls);
  }
}

TEST_F(InputHistory, FilesThatCannotBeOpenedAreToldAtTheNextTurn) {
  EXPECT_EQ(play_start(0), -1);
  EXPECT_EQ(play_inputs, 0);
  script.keys.assign({key(' ')});
  handle_input();
  ASSERT_FALSE(script.seen.empty());
  bool told = false;
  for (int row = 1; row <= 25; ++row)
    told |= text(script.seen.back(), row).find("CANNOT OPEN gui.hst (No such file or directory), NO HISTORY PLAY") != std::string::npos;
  EXPECT_TRUE(told);

  struct Case {
    const char* what;
    void (*make)();
    const char* msg;
  };
  const Case cases[] = {
      {"a directory in the way", [] { std::filesystem::create_directory("gui.hst"); },
       "CANNOT CREATE gui.hst (Is a directory), NOTHING RECORDED"},
      {"a full disk", [] { std::filesystem::create_symlink("/dev/full", "gui.hst"); },
       "CANNOT WRITE gui.hst (No space left on device), RECORDING STOPPED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("gui.hst");
    c.make();
    record_start();
    type({key('a')});
    EXPECT_EQ(record_inputs, 0);
    script.keys.assign({key(' ')});
    script.seen.clear();
    handle_input();
    ASSERT_FALSE(script.seen.empty());
    told = false;
    for (int row = 1; row <= 25; ++row) told |= text(script.seen.back(), row).find(c.msg) != std::string::npos;
    EXPECT_TRUE(told);
  }
  std::filesystem::create_directory("gui.scr");
  EXPECT_EQ(snap_screen(), -1);
}

TEST_F(InputHistory, HistoryMenuStartsAndEndsRecordingAndPlaysSlowly) {
  std::unique_ptr<MENU> m(create_history_menu());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name, " LOW HISTORY ");
  EXPECT_EQ(m->entries, 3);
  EXPECT_EQ(m->dflt, 1);
  EXPECT_EQ(m->width, 20);
  EXPECT_STREQ(m->ent[0].title, "START RECORDING");
  EXPECT_EQ(m->ent[2].key, 3);
  m->ent[0].fun(0);
  EXPECT_EQ(record_inputs, 1);
  type({key('a')});
  m->ent[1].fun(1);
  EXPECT_EQ(record_inputs, 0);
  EXPECT_EQ(read_file("gui.hst"), "5 2 97 32 0 .\n");
  m->ent[2].fun(2);
  EXPECT_EQ(play_inputs, 1);
  EXPECT_NE(play_inputs_slow, 0);
  m->ent[0].fun(0);
  EXPECT_EQ(play_inputs, 0) << "recording stops the replay";
}

TEST(InputHistoryLine, FormatAndParseAgree) {
  char out[256];
  ASSERT_GT(format_event_line(out, sizeof out, 1, -5, 2147483647, -2147483647 - 1, 0, " a b "), 0);
  EXPECT_STREQ(out, "1 -5 2147483647 -2147483648 0  a b .\n");
  EXPECT_EQ(format_event_line(out, 8, 1, 0, 0, 0, 0, "abc"), -1);
  HistoryEvent e;
  const char* why = nullptr;
  ASSERT_EQ(parse_event_line("1 13 0 0 0  a b .\n", &e, &why), 1);
  EXPECT_STREQ(e.text, " a b ");
  EXPECT_EQ(parse_event_line("  \t\r\n", &e, &why), 0);
  // Control bytes and a backslash that would read as an escape go escaped, and come back.
  ASSERT_GT(format_event_line(out, sizeof out, 1, 13, 0, 0, 0, "\r\n\\x41\\d"), 0);
  EXPECT_STREQ(out, "1 13 0 0 0 \\x0d\\x0a\\x5cx41\\d.\n");
  ASSERT_EQ(parse_event_line(out, &e, &why), 1);
  EXPECT_STREQ(e.text, "\r\n\\x41\\d");
  EXPECT_EQ(parse_event_line("1 13 0 0 0 a\\x00b.\n", &e, &why), -1) << "a zero byte ends no text";
}

}  // namespace
