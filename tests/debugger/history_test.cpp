// Monitor command files against the in-process simulated board: recording
// the commands of the user's actions, playing a file through the monitor
// dialogue (and stopping at lines that cannot be sent), the start-up file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "debugger/history.h"
#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "dfixture.h"
#include "host/host.h"
#include "lib/win.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a temporary directory of its own, so that relative file names, the start-up
// file's among them, never meet files of the directory the tests were started in.
class History : public dtest::DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    dbg::reset_history_state();
    old_dir_ = fs::current_path();
    char tmpl[] = "/tmp/vhist-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
  }
  void TearDown() override {
    dbg::reset_history_state();
    // Leaves the directory before it is removed; the reset above comes first so that no history
    // state outlives its files.
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
    DebuggerTest::TearDown();
  }

  // Binary mode keeps CR LF as given. The stream is a temporary, so the file is written and closed
  // when the statement ends.
  static void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Keys answering the file-name prompt.
  static void answer_name(const std::string& name) {
    for (char c : name) wtest::script.keys.push_back(wtest::key(c));
    wtest::script.keys.push_back(wtest::key('\r', 28));
  }
  // HISTORY entries that ask for a file name, answered with `name`.
  static void record_to(const std::string& name) {
    // The keys must be in the script before the call, because the name prompt takes them while the
    // call runs.
    answer_name(name);
    dbg::history_start_record(0);
  }
  static void play(const std::string& name) {
    answer_name(name);
    dbg::history_play(0);
  }
  // Queues the key that will close a popup, so it is called before the action that raises one.
  // Taking this key is also what records the popup's screen for seen_text.
  static void dismiss_popup() { wtest::script.keys.push_back(wtest::key(' ')); }

  // Whether the terminal's history holds the text.
  static bool term_shows(const std::string& text) {
    for (const auto& l : dbg::term_buf)
      if (std::string(l).find(text) != std::string::npos) return true;
    return false;
  }
  // Console answers of the board since `from`, empty ones left out.
  static std::vector<std::string> sent(const sim::Board& b, std::size_t from = 0) {
    // An empty entry is a poll the board made while there was nothing to send. Pass the answer
    // count taken before an action as from, to see only what that action sent.
    std::vector<std::string> out;
    for (std::size_t i = from; i < b.answers().size(); ++i)
      if (!b.answers()[i].empty()) out.push_back(b.answers()[i]);
    return out;
  }

  fs::path old_dir_, dir_;
};

TEST_F(History, RecordsTheUserCommandsAndTheDcOfEachRefreshButNotTheRefreshItself) {
  board();
  dbg::create_screen();
  record_to("cmds.hst");
  EXPECT_EQ(dbg::history_recording, 1);
  EXPECT_TRUE(term_shows("start history recording"));
  EXPECT_EQ(term_row(11), "VEXILbug>");

  // The expected file follows these steps: "rd" with its refresh gives "rd" and "DC 0", "md 1000"
  // with autorefresh off gives one line, the silent "rd" gives none, and the REFRESH entry gives
  // the last "DC 0".
  type_line("rd");          // autorefresh: the refresh ends with "DC 0"
  dbg::refresh_fnc(2);      // autorefresh off
  type_line("md 1000");
  dbg::k9_refresh_on = 1;   // what a window sends while refreshing
  dbg::send_silent_cmd("rd");
  dbg::k9_refresh_on = 0;
  dbg::refresh_fnc(0);      // REFRESH entry
  dbg::history_end_record(0);

  EXPECT_EQ(dbg::history_recording, 0);
  EXPECT_EQ(dbg::history_file, nullptr);
  EXPECT_TRUE(term_shows("end history recording"));
  EXPECT_EQ(read_file("cmds.hst"), "rd\nDC 0\nmd 1000\nDC 0\n");
}

TEST_F(History, RecordingReplacesAnOldFile) {
  board();
  dbg::create_screen();
  // The old content is longer than the new, so a file that was overwritten without being cut would
  // still show its tail.
  write_file("old.hst", "a much longer old content\nthat must go\n");
  record_to("old.hst");
  type_line("rd");
  dbg::history_end_record(0);
  EXPECT_EQ(read_file("old.hst"), "rd\nDC 0\n");
}

TEST_F(History, RefusalsAndFailuresShowTheirMessageAndChangeNothing) {
  sim::Board& b = board();
  dbg::create_screen();
  fs::create_directory("adir");
  struct Case {
    const char* what;
    const char* name;  // answer to the name prompt; null: none asked
    int (*act)(std::int16_t);
    const char* message;
  };
  const Case cases[] = {
      {"end without recording", nullptr, dbg::history_end_record, "no history recording was on"},
      {"record into a directory", "adir", dbg::history_start_record, "can't open history file"},
      {"play a missing file", "none.hst", dbg::history_play, "can't open history file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wtest::script.seen.clear();
    // The answer count is compared after the action to show that a refused one sends the board
    // nothing, not even a refresh.
    const auto before = b.answers().size();
    // The name goes in ahead of the popup's key, the order in which they are taken. The empty
    // script at the end of the loop then shows that both were used.
    if (c.name) answer_name(c.name);
    dismiss_popup();
    c.act(0);
    EXPECT_TRUE(seen_text(c.message));
    EXPECT_EQ(dbg::history_recording, 0);
    EXPECT_EQ(dbg::history_playing, 0);
    EXPECT_EQ(dbg::history_file, nullptr);
    EXPECT_EQ(b.answers().size(), before);
    EXPECT_TRUE(wtest::script.keys.empty());
  }

  // While a recording is on, a second one and playing are refused; the
  // recording goes on into its own file.
  write_file("play.hst", "rd\n");
  record_to("rec.hst");
  // Kept to show that the refused calls neither close nor reopen the file of the running
  // recording.
  FILE* const rec = dbg::history_file;
  wtest::script.seen.clear();
  dismiss_popup();
  dbg::history_start_record(0);
  EXPECT_TRUE(seen_text("history recording already active"));
  wtest::script.seen.clear();
  dismiss_popup();
  dbg::history_play(0);
  EXPECT_TRUE(seen_text("can't execute, history recording is active"));
  EXPECT_TRUE(wtest::script.keys.empty()) << "no file name was asked for";
  EXPECT_EQ(dbg::history_file, rec);
  EXPECT_EQ(dbg::history_recording, 1);
  dbg::history_end_record(0);
  EXPECT_EQ(read_file("rec.hst"), "");

  // Escape at the name prompt ends without a file.
  wtest::script.keys = {wtest::key('x'), wtest::key(27, 1)};
  // The x is typed but never confirmed, so no file of that name may appear.
  dbg::history_start_record(0);
  EXPECT_EQ(dbg::history_recording, 0);
  EXPECT_FALSE(fs::exists("x"));
}

TEST_F(History, AFailedWriteEndsTheRecordingWithAMessage) {
  board();
  dbg::create_screen();
  // On Linux this device opens normally and fails each write for lack of space. Recording
  // therefore starts, and the error has to surface with the first command, not when the file is
  // closed.
  record_to("/dev/full");
  ASSERT_EQ(dbg::history_recording, 1);
  // The command line, then a key for the popup its recording raises.
  wtest::script.keys = {wtest::key('r'), wtest::key('d'), wtest::key('\r', 28), wtest::key(' ')};
  // type_line cannot serve here: it puts its Enter last, and the popup's key has to follow the
  // Enter.
  while (!wtest::script.keys.empty()) {
    win::handle_input();
    host::com_loop(nullptr);
  }
  EXPECT_TRUE(seen_text("can't write history file, recording ended"));
  EXPECT_EQ(dbg::history_recording, 0);
  EXPECT_EQ(dbg::history_file, nullptr);
  EXPECT_TRUE(term_shows("PC =00001000")) << "the command itself still went out";
}

TEST_F(History, PlaysEachLineThroughTheDialogueAndShowsTheReplies) {
  sim::Board& b = board();
  dbg::create_screen();
  // CR LF line ends, an empty line (the monitor repeats the last command)
  // and a last line without line end.
  write_file("cmds.hst", "rd\r\n\nmd 1000\ndc 1+2");
  // create_screen has already sent commands of its own; counting from here leaves them out.
  const auto from = b.answers().size();
  play("cmds.hst");
  // The empty line goes out as a bare carriage return, and "dc 1+2" is sent although no line end
  // follows it. The line feeds of the file never reach the board.
  EXPECT_EQ(sent(b, from), (std::vector<std::string>{"rd\r", "\r", "md 1000\r", "dc 1+2\r", " BR\r", " RD\r",
                                                     " MD 00001000+r7:1e\r", "DC 0\r"}))
      << "the refresh at the end reads the breakpoints, the registers, the code under the program window "
         "(unchanged: not disassembled again) and sends its DC 0";
  EXPECT_TRUE(term_shows("execute history file cmds.hst:"));
  EXPECT_TRUE(term_shows("dc 1+2"));
  EXPECT_TRUE(term_shows("00000003 = &3"));
  EXPECT_TRUE(term_shows("finished history file execution"));
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");
  EXPECT_EQ(dbg::history_playing, 0);
  EXPECT_EQ(dbg::history_file, nullptr);
  EXPECT_EQ(dbg::board_out_i, 0);
  EXPECT_TRUE(wtest::script.keys.empty());
  EXPECT_FALSE(seen_text("execution stopped"));
  EXPECT_FALSE(seen_text("invalid command echo"));
}

TEST_F(History, LinesThatCannotBeSentStopThePlayback) {
  // Four characters and 76 blanks make exactly 80, which is still sent. The same line with a "+"
  // has 81 and is refused. The carriage return added on sending does not count.
  const std::string longest = "dc 1" + std::string(76, ' ');  // 80 characters
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> sent;  // before the end's refresh
    const char* message;
  };
  // Each line before the bad one is sent, the bad one not even in part, and nothing after it: "dc
  // 1\rrd" sends no "dc 1". The NUL case gives its length, 12, because a plain literal would end
  // at the NUL.
  const Case cases[] = {
      {"longest line, then one too long", longest + "\n" + longest + "+\nrd\n", {longest + "\r"},
       "history file line 2 longer than 80 characters, execution stopped"},
      {"a NUL byte", std::string("rd\nd\0c 1\nrd\n", 12), {"rd\r"},
       "history file line 2 is not a command line, execution stopped"},
      {"a control character", "rd\nrd\x1b\n", {"rd\r"},
       "history file line 2 is not a command line, execution stopped"},
      {"a carriage return inside", "dc 1\rrd\n", {},
       "history file line 1 is not a command line, execution stopped"},
  };
  sim::Board& b = board();
  dbg::create_screen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("bad.hst", c.file);
    const auto from = b.answers().size();
    wtest::script.seen.clear();
    answer_name("bad.hst");
    dismiss_popup();
    dbg::history_play(0);
    std::vector<std::string> expect = c.sent;
    // A stopped playback still ends with the same refresh as a finished one.
    for (const char* r : {" BR\r", " RD\r", " MD 00001000+r7:1e\r", "DC 0\r"}) expect.push_back(r);
    EXPECT_EQ(sent(b, from), expect);
    EXPECT_TRUE(seen_text(c.message));
    EXPECT_EQ(dbg::history_playing, 0);
    EXPECT_EQ(dbg::history_file, nullptr);
    EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");
  }
  EXPECT_FALSE(term_shows("finished history file execution")) << "the last playback stopped";

  // A name that opens but cannot be read (a directory).
  fs::create_directory("adir");
  wtest::script.seen.clear();
  answer_name("adir");
  dismiss_popup();
  // On Linux a directory can be opened for reading and only the read fails, so this gives the read
  // message, whereas recording into a directory already fails at the open.
  dbg::history_play(0);
  EXPECT_TRUE(seen_text("can't read history file, execution stopped"));
  EXPECT_EQ(dbg::history_file, nullptr);
}

TEST_F(History, StartUpPlaysVexilbugHstWhenThere) {
  // Has to be there before create_screen, which looks for it and plays it. The simulated board is
  // also attached first, to answer the command.
  write_file("VEXILbug.hst", "dc 2+2\n");
  sim::Board& b = board();
  dbg::create_screen();
  // Binding the returned vector to a const reference keeps it alive to the end of the test, so the
  // iterators below stay valid.
  const auto& a = sent(b);
  const auto at = std::find(a.begin(), a.end(), "dc 2+2\r");
  ASSERT_NE(at, a.end());
  EXPECT_EQ(std::count(a.begin(), at, "dc 0\r"), 1) << "played after the screen's own dc 0";
  EXPECT_TRUE(term_shows("execute history file VEXILbug.hst:"));
  EXPECT_TRUE(term_shows("00000004 = &4"));
  EXPECT_TRUE(term_shows("finished history file execution"));
  // No screen was recorded, so no key was taken: playing at start-up neither asks for a name nor
  // raises a popup.
  EXPECT_TRUE(wtest::script.seen.empty());
}

TEST_F(History, StartUpWithoutTheFilePlaysAndShowsNothing) {
  sim::Board& b = board();
  dbg::create_screen();
  // The screen's own "dc 0" comes first, then its refresh. Unlike the refresh after a playback,
  // this one also sends the ";di" read, as the program window has no code yet.
  EXPECT_EQ(sent(b), (std::vector<std::string>{"dc 0\r", " BR\r", " RD\r", " MD 00001000+r7:1e\r",
                                               " MD 00001000+r7:a;di\r", "DC 0\r"}));
  EXPECT_FALSE(term_shows("history"));
  EXPECT_EQ(term_row(12), ">");
  EXPECT_EQ(dbg::history_file_name[0], 0);
}

}  // namespace
