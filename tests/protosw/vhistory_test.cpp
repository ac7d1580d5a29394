// Menu-dialogue history against the simulated protocol software: a
// dialogue recorded line by line (option, answer, record, confirmation,
// form items), executed again plain and step by step on a fresh board, the
// file played at start, and the lines that cannot be executed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "protosw/vhistory.h"
#include "swfixture.h"

namespace {

using ttest::Structs;
using win::STRUCT_DESC;

constexpr int kLapb = 2, kReadLink = 2, kZoomLink = 6, kLapbLink = 84;

std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class History : public Structs {
 protected:
  void SetUp() override {
    Structs::SetUp();
    char dir[] = "/tmp/vhistXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    tmp = dir;
    // File names are typed into a 17-character field: the tests work here.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir), 0);
  }
  void TearDown() override {
    protosw::vhistory_stop();
    std::remove(file.c_str());
    std::remove("VEXILsw.hst");
    if (chdir(here) != 0) ADD_FAILURE() << "back to " << here;
    rmdir(tmp.c_str());
    Structs::TearDown();
  }
  // The dialogue of the tests: LAPB link 2 read, T1 typed as 4a, written.
  void dialogue() {
    option(kLapb, kReadLink, "2\r");
    const int t1 = item_of(kLapbLink, "T1  ");
    STRUCT_DESC* d = form(kLapbLink);
    std::snprintf(win::wstruct_last_field_val, sizeof win::wstruct_last_field_val, "%s", d->data + d->items[t1].ofs);
    std::strcpy(d->data + d->items[t1].ofs, "4a");
    choose(kLapbLink, t1);
    choose(kLapbLink, item_of(kLapbLink, "write"));
  }
  void record() {
    keys(file + "\r");
    protosw::vhistory_start_record(0);
    ASSERT_EQ(protosw::vhistory_recording, 1);
    dialogue();
    protosw::vhistory_end_record(1);
  }
  // A fresh board and no forms: the software started again.
  void fresh_board() {
    protosw::reset_vstruct_state();
    protosw::ready_for_option = 0;
    con->start();
    ASSERT_TRUE(pump_until([] { return protosw::ready_for_option != 0; }));
  }
  void play(int entry, const std::string& step_keys = "") {
    keys(file + "\r" + step_keys);
    protosw::vhistory_play(std::int16_t(entry));
    ASSERT_EQ(protosw::vhistory_playing, 1);
    keys(" ");  // the end-of-run popup
    protosw::vhistory_play_do();
    EXPECT_EQ(protosw::vhistory_playing, 0);
  }
  std::string t1_on_board() { return hex(con->sw.data_of(kLapbLink, 2), 9, 2); }
  std::string tmp, file = "h.hst";
  char here[4096] = {};
};

TEST_F(History, RecordsTheDialogueInItsLineFormat) {
  record();
  const int t1 = item_of(kLapbLink, "T1  "), write = item_of(kLapbLink, "write");
  const std::string expected =
      "# menu:  LAPB menu    option: 2 Read/write link________________\n"
      "M  2 2\n"
      "# question: link number (0) [0-7] : \n"
      "# reply: 2\n"
      "R  2\n"
      "# wait for structure from board\n"
      "W  84\n"
      "# confirm board\n"
      "C\n"
      "# structure: LAPB LINK   field: T1   value: 004A\n"
      "S  84 " + std::to_string(t1) + " 004A\n"
      "# structure: LAPB LINK   write\n"
      "S  84 " + std::to_string(write) + " 0\n"
      "# confirm board\n"
      "C\n";
  EXPECT_EQ(slurp(file), expected);
}

// A value the form was not told of (the flags window's "done", the pick
// list) is recorded before the button that writes it.
TEST_F(History, ValuesChangedBehindTheFormAreRecordedBeforeTheWrite) {
  keys(file + "\r");
  protosw::vhistory_start_record(0);
  option(kLapb, kReadLink, "2\r");
  const int flags = item_of(kLapbLink, "flags ");
  STRUCT_DESC* d = form(kLapbLink);
  std::memcpy(d->data + d->items[flags].ofs, "8dac", 4);
  const int write = item_of(kLapbLink, "write");
  choose(kLapbLink, write);
  protosw::vhistory_end_record(1);
  const std::string s = slurp(file);
  const std::string field = "S  84 " + std::to_string(flags) + " 8dac\n";
  const std::string button = "S  84 " + std::to_string(write) + " 0\n";
  ASSERT_NE(s.find(field), std::string::npos) << s;
  EXPECT_LT(s.find(field), s.find(button)) << s;
  EXPECT_EQ(hex(con->sw.data_of(kLapbLink, 2), 2, 2), "8dac") << "and the board has it";
}

// The recorded file on a fresh board: the same record, and the board holds
// the written value; step by step with Enter, then "4" for the rest.
TEST_F(History, ExecutesAgainPlainAndStepByStep) {
  record();
  for (int entry : {2, 3}) {
    SCOPED_TRACE(entry);
    fresh_board();
    ASSERT_NE(t1_on_board(), "004a");
    play(entry, entry == 3 ? "\r4\r" : "");
    EXPECT_TRUE(seen_text("history execution finished"));
    ASSERT_NE(form(kLapbLink), nullptr);
    EXPECT_STREQ(form(kLapbLink)->items[0].title, "instance id: 2  ");
    EXPECT_EQ(value(kLapbLink, "T1  "), "004A");
    EXPECT_EQ(t1_on_board(), "004a");
    EXPECT_EQ(protosw::ready_for_option, 0) << "the last confirmation was answered";
  }
  EXPECT_TRUE(seen_text("ACTION:  M  2 2"));
  EXPECT_TRUE(seen_text("   4-EXECUTE ALL"));
}

// What a session wrote to the board, recorded and replayed on a fresh
// board, leaves the same record there, byte for byte: a hex value as it
// was normalised, a cleared field, and the buttons in their order.
TEST_F(History, ReplayLeavesTheRecordTheSessionLeft) {
  keys(file + "\r");
  protosw::vhistory_start_record(0);
  option(kLapb, kReadLink, "2\r");
  STRUCT_DESC* d = form(kLapbLink);
  const int t1 = item_of(kLapbLink, "T1  "), flags = item_of(kLapbLink, "flags ");
  for (const auto& [item, text] : {std::pair{t1, "4a"}, std::pair{flags, ""}}) {
    std::snprintf(win::wstruct_last_field_val, sizeof win::wstruct_last_field_val, "%s", d->data + d->items[item].ofs);
    std::strcpy(d->data + d->items[item].ofs, text);
    choose(kLapbLink, item);
  }
  choose(kLapbLink, item_of(kLapbLink, "write"));
  protosw::vhistory_end_record(1);
  const std::vector<std::uint8_t> written = con->sw.data_of(kLapbLink, 2);
  fresh_board();
  ASSERT_NE(con->sw.data_of(kLapbLink, 2), written);
  play(2);
  EXPECT_TRUE(seen_text("history execution finished")) << slurp(file);
  EXPECT_EQ(hex(con->sw.data_of(kLapbLink, 2), 0, written.size()), hex(written, 0, written.size())) << slurp(file);
}

TEST_F(History, StepByStepStopAndSkip) {
  {
    std::ofstream f(file);
    f << "# first\n# second\n# third\nM  2 2\nR  1\n";
  }
  play(3, "1\r ");  // stop, and the popup that says so
  EXPECT_TRUE(seen_text("# second"));
  EXPECT_TRUE(seen_text("# third"));
  EXPECT_TRUE(seen_text("history execution stoped"));
  EXPECT_TRUE(seen_text("at line 4: M  2 2"));
  EXPECT_EQ(form(kLapbLink), nullptr);
  {
    std::ofstream f(file);
    f << "M  2 2\nW  84\n";
  }
  play(3, "2\r2\r");
  EXPECT_TRUE(seen_text("history execution finished")) << "both lines skipped";
}

// The software stopped while a step-by-step replay asks about its next
// line (the control menu's abort, run from the prompt's idle hook): the
// prompt closes, the replay ends, and the line is not acted on.
TEST_F(History, StepPromptClosesAndTheReplayEndsWhenTheSoftwareStops) {
  {
    std::ofstream f(file);
    f << "M  2 2\nR  1\n";
  }
  const auto keep = win::usr_fnc;
  win::usr_fnc = [](std::int16_t) {
    if (win::kbrd.dialogue_over) dbg::vexil_sw_run = 0;  // the software's prompt is up
    return 0;
  };
  const std::size_t from = board_->answers().size();
  keys(file + "\r ");  // the name, then a key for a popup that says why it ended
  protosw::vhistory_play(3);
  protosw::vhistory_play_do();
  win::usr_fnc = keep;
  wtest::script.keys.clear();
  EXPECT_EQ(protosw::vhistory_playing, 0);
  for (const auto& a : answers_since(from)) EXPECT_EQ(a, "") << "the replay acted after the software stopped";
  dbg::vexil_sw_run = 1;
}

// "VEXILsw.hst" in the current directory is executed when the software starts.
TEST_F(History, PlaysVexilswHstAtStart) {
  {
    std::ofstream f("VEXILsw.hst");
    f << "M  2 2\nR  5\nW  84\nC\n";
  }
  protosw::vhistory_auto_play();
  ASSERT_EQ(protosw::vhistory_playing, 1);
  keys(" ");
  protosw::vhistory_play_do();
  ASSERT_NE(form(kLapbLink), nullptr);
  EXPECT_STREQ(form(kLapbLink)->items[0].title, "instance id: 5  ");
}

// Lines that do not fit the dialogue end the execution with a message, at
// once or when the board goes another way; never a wait for ever.
TEST_F(History, LinesThatDoNotFitEndTheExecution) {
  struct Case {
    const char* lines;
    const char* error;
    const char* at;
  } cases[] = {
      {"M  2 2\nC\n", "out of synchronization with board", "at line 2: C"},
      {"M  2 2\nR  1\nW  85\n", "out of synchronization with board", "at line 3: W  85"},
      {"x  1\n", "invalid action", "at line 1: x  1"},
      {"S  84 1 12\n", "action on not open structure", "at line 1: S  84 1 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    fresh_board();
    {
      std::ofstream f(file);
      f << c.lines;
    }
    play(2, " ");  // the error popup, then the end-of-run one
    EXPECT_TRUE(seen_text(std::string(c.error) + ", history execution terminated"));
    EXPECT_TRUE(seen_text(c.at));
    // The board may be left mid-option: it is started again for the next case.
  }
}

TEST(HistoryLines, ParsedAndCheckedBeforeTheyAct) {
  struct Case {
    const char* line;
    char letter;
    int a, b;
    const char* text;
    const char* error;
  } cases[] = {
      {"# a comment", '#', 0, 0, "# a comment", nullptr},
      {"   ", 0, 0, 0, "", nullptr},
      {"C", 'C', 0, 0, "", nullptr},
      {"m  3 r", 'M', 3, 27, "", nullptr},
      {"M  0 (", 'M', 0, -8, "", nullptr},
      {"M  2 `", 'M', 2, 10, "", nullptr},
      {"M  2", 'M', 2, 0, "", "bad menu action"},
      {"M  7 1", 'M', 7, 0, "", "bad menu action"},
      {"M  5 9", 'M', 5, 9, "", "bad menu action"},
      {"M  2 (", 'M', 2, -8, "", "bad menu action"},
      {"N  1000", 'N', 1000, 0, "", nullptr},
      {"N  1001", 'N', 1001, 0, "", "bad scan number"},
      {"N", 'N', 0, 0, "", "bad scan number"},
      {"R", 'R', 0, 0, "\r", nullptr},
      {"R  hello there", 'R', 0, 0, "hello there\r", nullptr},
      {"S  84 7 004a", 'S', 84, 7, "004a", nullptr},
      {"S  84 7", 'S', 84, 7, "", nullptr},  // a cleared field
      {"S  84 7 ", 'S', 84, 7, "", nullptr},
      {"S  84 7 rx fname 0", 'S', 84, 7, "rx fname 0", nullptr},
      {"S  84 7x", 'S', 84, 7, "", "bad structure action"},
      {"S  200 1 0", 'S', 200, 1, "", "structure id is too big"},
      {"S  84 -1 0", 'S', 84, -1, "", "structure item id is too big"},
      {"W  109", 'W', 109, 0, "", nullptr},
      {"W", 'W', 0, 0, "", "bad structure wait action"},
      {"W  200", 'W', 200, 0, "", "structure id too big"},
      {"x", 'X', 0, 0, "", "invalid action"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const protosw::HistoryAction a = protosw::parse_history_line(c.line);
    EXPECT_EQ(a.letter, c.letter);
    EXPECT_EQ(a.a, c.a);
    EXPECT_EQ(a.b, c.b);
    EXPECT_EQ(a.text, c.text);
    EXPECT_STREQ(a.error ? a.error : "", c.error ? c.error : "");
  }
}

TEST(HistoryLines, OptionCharactersBothWays) {
  const struct {
    int index;
    char c;
  } cases[] = {{0, '0'}, {9, '9'}, {10, '`'}, {11, 'a'}, {25, 'o'}, {26, 'q'}, {27, 'r'}, {30, 'u'}, {-8, '('}};
  for (const auto& c : cases) {
    EXPECT_EQ(protosw::option_char(c.index), c.c) << c.index;
    EXPECT_EQ(protosw::option_index(c.c), c.index) << c.c;
  }
}

// The HISTORY entries refuse what does not fit their state, and a zoom is
// refused while recording.
TEST_F(History, MenuEntriesReportWhatTheyCannotDo) {
  keys(" ");
  protosw::vhistory_end_record(1);
  EXPECT_TRUE(seen_text("no history recording was on"));
  keys("/no/such/dir/h\r ");
  protosw::vhistory_play(2);
  EXPECT_TRUE(seen_text("can't open history file"));
  keys(file + "\r");
  protosw::vhistory_start_record(0);
  ASSERT_EQ(protosw::vhistory_recording, 1);
  keys(" ");
  protosw::vhistory_start_record(0);
  EXPECT_TRUE(seen_text("history recording already active"));
  keys(" ");
  protosw::vhistory_play(2);
  EXPECT_TRUE(seen_text("can't execute, history recording is active"));
  const std::size_t from = board_->answers().size();
  keys(" ");
  protosw::send_menu_option(kLapb, kZoomLink);
  EXPECT_TRUE(seen_text("zoom not allowed when recording history"));
  for (const auto& a : answers_since(from)) EXPECT_EQ(a, "") << "nothing sent";
  // A long question is cut in its comment.
  protosw::vhistory_record_reply(std::string(80, 'q').c_str(), "");
  protosw::vhistory_end_record(1);
  EXPECT_NE(slurp(file).find("# question: " + std::string(55, 'q') + " ...\n# reply: \nR  \n"), std::string::npos);
}

}  // namespace
