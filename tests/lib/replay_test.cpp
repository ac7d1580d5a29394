// Replays and presses on the platform's own input driver (a real event
// queue) and a presenter: what a replay shows while it plays, menus of
// their own and the bar replayed alike, replays that stop where they stop,
// texts with control bytes, presses taken where they happened, the pointer
// under a popup, the stop key, and the screen pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/win.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/picture.h"

using namespace win;

namespace {

using Cells = std::array<std::array<platform::Cell, 80>, 25>;

std::string text_of(const Cells& s) {
  std::string out;
  for (const auto& row : s) {
    for (const platform::Cell& c : row) out += char(c.ch);
    out += '\n';
  }
  return out;
}

// Keeps every screen it was shown, and answers a popup it shows with a
// blank, as a user who reads it would; not while a replay runs, where a key
// would stop it.
class Recorder : public platform::Presenter {
 public:
  void present(platform::Screen& s) override {
    shown.push_back(s.cells());
    if (!answer) return;
    if (!play_inputs && text_of(s.cells()).find("Hit any key") != std::string::npos) answer->key(' ', platform::scan::Space);
    // A wait that nothing ends (a fault): Esc, as a user would, so that the test fails instead of hanging.
    if (shown.size() > 500) answer->key(27, platform::scan::Esc);
  }
  bool colour() const override { return true; }
  bool ever_showed(const std::string& text) const {
    for (const Cells& c : shown)
      if (text_of(c).find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<Cells> shown;
  platform::ScriptedInput* answer = nullptr;
};

std::vector<std::string> did;
WIND* log_win = nullptr;

void note(const std::string& s) {
  did.push_back(s);
  wprintf(log_win, 1, "%s\n", s.c_str());
}

int sub_fn(std::int16_t i) {
  note("sub " + std::to_string(i));
  return 0;
}
const ENTRY kSubEntries[] = {{"FIRST", 'F', 0, 1, sub_fn}, {"SECOND", 'S', 0, 1, sub_fn}};
// An entry of the bar that opens a menu of its own, as the HELP groups do.
int help_fn(std::int16_t i) {
  std::unique_ptr<MENU> m(create_menu(nullptr, "GROUP", 2, 0, kSubEntries, 20));
  note("help " + std::to_string(i) + " -> " + std::to_string(do_menu(2, 2, m.get(), 0)));
  return 0;
}
int menu_key(std::int16_t) {
  std::unique_ptr<MENU> m(create_menu(nullptr, "KEYED", 2, 0, kSubEntries, 20));
  note("keyed -> " + std::to_string(do_menu(30, 5, m.get(), 0)));
  return 0;
}
int one_fn(std::int16_t) {
  note("one");
  return 0;
}
int two_fn(std::int16_t) {
  note("two");
  return 0;
}
char field[40];
int edit_fn(std::int16_t) {
  const int r = wprompt_str("RAW:", field, 20, 1);
  note("edit " + std::to_string(r));
  return 0;
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    platform::set_input_source(&in);
    set_presenter(&rec);
    rec.answer = &in;
    char tmpl[] = "/tmp/replay_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ended = 0;
    history_hooks = HistoryHooks{nullptr, nullptr, [](const char*) {
                                   ++ended;
                                   at_end = platform::picture_text(platform::screen());
                                 }};
    build_screen();
  }
  void TearDown() override {
    history_hooks = HistoryHooks{};
    win_lib_reset();
    set_presenter(nullptr);
    platform::set_input_source(nullptr);
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
    platform::use_real_clock();
  }

  // A bar (FILE: One, Two; HELP: a group menu), a log window, F1/F2 note,
  // F3 a menu of its own, F4 a raw-text prompt, F10 the bar.
  void build_screen() {
    platform::screen().clear();
    win_lib_open();
    did.clear();
    rec.shown.clear();
    const ENTRY file_ent[] = {{"One", 'O', 0, 1, one_fn}, {"Two", 'T', 0, 1, two_fn}};
    const ENTRY help_ent[] = {{"GROUP A", 'A', 0, 1, help_fn}, {"GROUP B", 'B', 0, 1, help_fn}};
    file_menu.reset(create_menu(nullptr, "", 2, 0, file_ent, 20));
    help_menu.reset(create_menu(nullptr, "", 2, 0, help_ent, 20));
    const PLDN_ENTRY titles[] = {{"FILE", 'F', 0, file_menu.get()}, {"HELP", 'H', 0, help_menu.get()}};
    bar.reset(create_pulldown(nullptr, 2, 0, titles));
    pulldown_fix(bar.get());
    log_win = wopen(0, nullptr, "LOG", 5, 3, 40, 12);
    assign_kbrd_cmd(kCmdExt, kScanF1, "ONE", 2, one_fn, nullptr);
    assign_kbrd_cmd(kCmdExt, kScanF1 + 1, "TWO", 2, two_fn, nullptr);
    assign_kbrd_cmd(kCmdExt, kScanF1 + 2, "KEYED", 2, menu_key, nullptr);
    assign_kbrd_cmd(kCmdExt, kScanF1 + 3, "EDIT", 2, edit_fn, nullptr);
    assign_kbrd_cmd(kCmdExt, kScanF10, "MENU", 2, treat_pulldown, nullptr);
  }
  void rebuild_screen() {
    win_lib_reset();
    build_screen();
  }

  // Queues the keys and runs input turns until they are used up.
  void type(std::initializer_list<platform::Key> keys) {
    for (const platform::Key& k : keys) in.key(k);
    for (int turn = 0; turn < 10 && platform::key_waiting(); ++turn) handle_input();
  }
  static platform::Key ext(std::uint8_t scan) { return {0, scan, 0}; }
  static platform::Key chr(char c) { return {std::uint8_t(c), 0, 0}; }
  static constexpr platform::Key kEnter{13, platform::scan::Enter, 0};
  static constexpr platform::Key kEsc{27, platform::scan::Esc, 0};

  void replay(std::int16_t slow = 0) {
    ASSERT_EQ(play_start(slow), 0);
    for (int turn = 0; turn < 50 && play_inputs; ++turn) handle_input();
  }

  static std::string read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static void write_file(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

  platform::ScriptedInput in;
  Recorder rec;
  std::string dir;
  std::filesystem::path old_dir;
  std::unique_ptr<MENU> file_menu, help_menu;
  std::unique_ptr<PULLDOWN> bar;
  static int ended;
  static std::string at_end;  // the screen's picture when the replay ended
};
int Replay::ended = 0;
std::string Replay::at_end;

TEST_F(Replay, EveryReplayedEventIsShownBeforeTheNextOne) {
  write_file("gui.hst", "5 2 59 16 0 .\n5 2 60 16 0 .\n");
  ASSERT_EQ(play_start(1), 0);
  handle_input();
  ASSERT_FALSE(rec.shown.empty()) << "nothing reached the display";
  EXPECT_NE(text_of(rec.shown.back()).find("one"), std::string::npos);
  EXPECT_EQ(text_of(rec.shown.back()).find("two"), std::string::npos);
  const std::size_t after_first = rec.shown.size();
  handle_input();
  ASSERT_GT(rec.shown.size(), after_first);
  EXPECT_NE(text_of(rec.shown.back()).find("two"), std::string::npos);
}

// Choices in a menu that an entry of the bar opens, and in a menu a key
// opens (chosen, then cancelled), replay without the live user.
TEST_F(Replay, MenusOfTheirOwnReplayTheirChoicesAndCancels) {
  record_start();
  // The keys are all there before the menus wait for them.
  type({ext(platform::scan::F10), ext(platform::scan::Right), kEnter, ext(platform::scan::Down), kEnter, chr('S'),
        ext(platform::scan::F3), ext(platform::scan::Down), kEnter, ext(platform::scan::F3), kEsc,
        ext(platform::scan::F1)});
  record_end();
  const std::vector<std::string> recorded = did;
  ASSERT_EQ(recorded, (std::vector<std::string>{"sub 1", "help 1 -> 0", "sub 1", "keyed -> 0", "keyed -> 27", "one"}));
  // The group menu is no menu of the bar: its title is 0, not the bar's HELP (1).
  EXPECT_EQ(read_file("gui.hst"),
            "5 2 68 16 0 .\n2 1 1 0 0 .\n2 0 1 0 0 .\n"
            "5 2 61 16 0 .\n2 0 1 0 0 .\n5 2 61 16 0 .\n2 0 0 27 0 .\n5 2 59 16 0 .\n");

  rebuild_screen();
  replay();
  EXPECT_EQ(did, recorded);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(rec.ever_showed("OUT OF ORDER"));
}

TEST_F(Replay, AReplayThatStopsStopsAtItsOwnPopup) {
  struct Case {
    const char* what;
    const char* file;
    const char* popup;
  };
  const Case cases[] = {
      {"an entry the bar's menu lacks", "5 2 68 16 0 .\n2 0 9 0 0 .\n5 2 59 16 0 .\n",
       "history execution stopped: no such menu entry"},
      {"an entry a menu of its own lacks", "5 2 61 16 0 .\n2 0 5 0 0 .\n5 2 59 16 0 .\n",
       "history execution stopped: no such menu entry"},
      {"a move of no window", "5 3 2 2 0 .\n5 2 59 16 0 .\n",
       "history execution stoped: bad position of window to move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebuild_screen();
    write_file("gui.hst", c.file);
    replay();
    EXPECT_TRUE(rec.ever_showed(c.popup));
    EXPECT_FALSE(rec.ever_showed("OUT OF ORDER")) << "the popup took the next event as its answer";
    EXPECT_EQ(play_inputs, 0);
    EXPECT_EQ(std::count(did.begin(), did.end(), "one"), 0) << "events after the stop ran";
  }
}

// The notice after an abort: the board makes the host open a popup some
// polls after the input that caused it; the replay polls until it opens.
TEST_F(Replay, APopupTheBoardOpensLaterTakesItsRecordedAnswer) {
  static int polls = 0;
  polls = 0;
  history_hooks.poll = [] {
    if (++polls == 3) note("answer " + std::to_string(popup_msg(0, "\n     ABORT done     \n")));
    return 0;
  };
  // Recorded yes; the popup waits for no live answer.
  write_file("gui.hst", "5 2 59 16 0 .\n4 1 0 0 0 .\n5 2 60 16 0 .\n");
  replay();
  EXPECT_EQ(did, (std::vector<std::string>{"one", "answer 1", "two"}));
  EXPECT_EQ(polls, 5) << "one in the pause before each line and the end, one that opens the popup";
  EXPECT_FALSE(rec.ever_showed("OUT OF ORDER"));
  EXPECT_EQ(ended, 1);
}

TEST_F(Replay, TextsWithControlBytesAreRecordedEscapedAndReplayedAsTheyWere) {
  const char raw[] = "a\x01\tb\\x41\\c\x7f";
  std::snprintf(field, sizeof field, "%s", raw);
  record_start();
  type({ext(platform::scan::F4), kEnter});
  record_end();
  const std::string file = read_file("gui.hst");
  EXPECT_NE(file.find(" a\\x01\\x09b\\x5cx41\\c\\x7f."), std::string::npos) << file;
  std::snprintf(field, sizeof field, "other");
  rebuild_screen();
  replay();
  EXPECT_STREQ(field, raw);
  EXPECT_EQ(ended, 1) << "the replay ran to the end of its file";
}

// A quick drag of a lower window by its frame: press, motion and release
// arrive together; a recorded press on a scroll bar steps it on replay.
TEST_F(Replay, PressesAreTakenWhereTheyHappened) {
  WIND* lower = wopen(0, nullptr, "LOWER", 10, 14, 30, 20);
  WIND* upper = wopen(0, nullptr, "UPPER", 20, 16, 60, 22);
  ASSERT_TRUE(MOUSE_ON);
  static int pressed_under = 0;
  pressed_under = 0;
  assign_mouse_cmd(21, 17, 59, 21, 2,
                   [](std::int16_t, std::int16_t, WIND*, std::int16_t) { return ++pressed_under; }, upper);
  in.mouse(platform::MouseAction::Press, 0, 10, 14);
  in.mouse(platform::MouseAction::Move, 1, 22, 18);
  in.mouse(platform::MouseAction::Release, 0, 22, 18);
  for (int turn = 0; turn < 4; ++turn) handle_input();
  EXPECT_EQ(active, lower);
  EXPECT_EQ(lower->x_base, 11 + 12);
  EXPECT_EQ(lower->y_base, 15 + 4);
  EXPECT_EQ(pressed_under, 0) << "the press that began the drag pressed the area under the pointer";

  static int refreshed = -1;
  WIND* s = wopen(3, nullptr, nullptr, 10, 3, 50, 12, 0, 20, [](std::int16_t v) { return refreshed = v; });
  ASSERT_NE(s, nullptr);
  const int col = 50, row = s->ybar.y + s->ybar.length + 2;  // the vertical bar's last arrow
  write_file("gui.hst", "5 1 " + std::to_string(col) + " " + std::to_string(row) + " 0 .\n");
  platform::mouse_set(1, 25);  // the live pointer is elsewhere
  replay();
  EXPECT_EQ(s->yscroll, 1);
  EXPECT_EQ(refreshed, 1);
}

TEST_F(Replay, APopupOverThePointerLeavesNoPointerCellBehind) {
  ASSERT_TRUE(MOUSE_ON);
  wclose(log_win);
  const platform::Cell under = platform::screen().at(40, 12);
  in.mouse(platform::MouseAction::Move, 0, 40, 12);
  handle_input();
  ASSERT_NE(platform::screen().at(40, 12), under) << "the pointer is drawn";
  popup_msg(0, "A MESSAGE OVER THE POINTER");
  in.mouse(platform::MouseAction::Move, 0, 5, 20);
  handle_input();
  handle_input();
  EXPECT_EQ(platform::screen().at(40, 12), under);
}

TEST_F(Replay, TheStopKeyGoesWithTheRecordingFromScreensPutAside) {
  record_start();
  type({ext(platform::scan::F1)});
  ASSERT_STREQ(ALT_KEYS['y' - 'a'].name, "STOP_RECORD");
  const std::int16_t slot = win_lib_save();
  ASSERT_NE(slot, 0);
  record_end_reassign();
  record_end();
  win_lib_restore(slot);
  EXPECT_STREQ(ALT_KEYS['y' - 'a'].name, "");
  EXPECT_EQ(ALT_KEYS['y' - 'a'].type, 3);
}

TEST_F(Replay, TheEndOfAReplayAndTheSnapshotKeyWriteScreenPictures) {
  write_file("gui.hst", "5 2 59 16 0 .\n");
  replay();
  ASSERT_EQ(ended, 1);
  EXPECT_EQ(read_file("gui.txt"), at_end);
  EXPECT_NE(read_file("gui.html").find("<pre>"), std::string::npos);
  EXPECT_EQ(read_file("gui.scr").size(), 8000u);

  const std::string before = platform::picture_text(platform::screen());
  type({platform::Key{0, 0x19, platform::kShiftAlt}});  // Alt+P
  std::vector<std::string> made;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind("gui-", 0) == 0) made.push_back(e.path().filename().string());
  std::sort(made.begin(), made.end());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].substr(made[0].size() - 5), ".html");
  EXPECT_EQ(read_file(made[1]), before) << "the picture is of the screen as it was";
  EXPECT_TRUE(rec.ever_showed("SCREEN SAVED IN " + made[1].substr(0, made[1].size() - 4)));
}

}  // namespace
