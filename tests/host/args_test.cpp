// Command-line classification and the board table it builds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/mng/confine.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/serial.h"

namespace {

// zic is the card address in force when the argument is read, or -1 when none has been given yet.
struct ArgCase {
  const char* s;
  int zic;
  int expected;
};

TEST(GetArgType, ClassifiesByPrefixHexAndCurrentZic) {
  // 5 is an option, 2 a card address, 3 a board number and 0 neither. A board number needs an
  // address in force and exactly one digit from 0 to 7: "1" is an address at first and a board
  // after 300, while "8" and "07" are addresses even then.
  const ArgCase cases[] = {
      {"-M", -1, 5}, {"-", 0x300, 5},  {"300", -1, 2}, {"1", -1, 2},  {"1", 0x300, 3},
      {"7", 0x300, 3}, {"8", 0x300, 2}, {"07", 0x300, 2}, {"", -1, 2}, {"file.s", 0x300, 0},
      {"COM9", -1, 0}, {"Com1", -1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(host::GetArgType(c.s, c.zic), c.expected) << c.s << " zic " << c.zic;
}

TEST(IsXstr, EmptyAndMixedCase) {
  EXPECT_EQ(host::isxstr(""), 1);
  EXPECT_EQ(host::isxstr("2aF0"), 1);
  EXPECT_EQ(host::isxstr("2g"), 0);
}

// An expected table entry. Flags 0x01 is a board on a card, with its address and number. Flags
// 0x0D is a serial line: zic is then the port counted from 0, and zeb follows the argument's
// position, so COM1 gives 2 behind "300" but 1 when it stands first.
struct Board {
  int flags, zic, zeb;
};
struct LineCase {
  std::vector<std::string> argv;
  std::vector<Board> boards;
  const char* warning;  // expected on stderr, or ""
};

class ProcessArgs : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_state();
    // COM1 on a pty so that a serial device exists.
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    // setenv() copies the name, which matters because ptsname() may reuse its buffer. The pty must
    // be unlocked before the host can open it.
    setenv("TERNA_COM1", ptsname(master), 1);
  }
  void TearDown() override {
    // The boards let go of the pty before its master side is closed.
    for (int k = 0; k < host::num_boards; ++k) host::pclose(k);
    unsetenv("TERNA_COM1");
    ::close(master);
  }
  int master = -1;
};

TEST_F(ProcessArgs, BuildsTheBoardTable) {
  // A later address replaces the one in force, so "300 8" names no board. A COM name or an unknown
  // word ends it: the "1" after notes.txt is read as an address again. A board given twice leaves
  // it in force, so the "1" after "300 0 0" is still a board. Once eight boards are named, further
  // addresses, boards and bad words pass without a warning.
  const LineCase cases[] = {
      {{}, {}, ""},
      {{"2a0", "1", "3"}, {{0x01, 0x2a0, 1}, {0x01, 0x2a0, 3}}, ""},
      {{"1", "300", "1"}, {{0x01, 0x300, 1}}, ""},
      {{"300", "8"}, {}, ""},
      {{"300", "0", "1", "2"}, {{1, 0x300, 0}, {1, 0x300, 1}, {1, 0x300, 2}}, ""},
      {{"300", "COM1", "1"}, {{0x0D, 0, 2}}, ""},
      {{"300", "notes.txt", "1"}, {}, "Warning: bad parameter (notes.txt). Ignored\n"},
      {{"300", "-q", "-m", "-hr", "-X", "4"}, {{1, 0x300, 4}}, ""},
      {{"300", "0", "1", "2", "3", "4", "5", "6", "7", "2a0", "0", "bogus"},
       {{1, 0x300, 0}, {1, 0x300, 1}, {1, 0x300, 2}, {1, 0x300, 3},
        {1, 0x300, 4}, {1, 0x300, 5}, {1, 0x300, 6}, {1, 0x300, 7}},
       ""},
      // A board named twice would share its packets between two entries.
      {{"300", "0", "0", "1"},
       {{1, 0x300, 0}, {1, 0x300, 1}},
       "Warning: bad parameter (0). Ignored\n  ZIC 300, ZEB 0 is board 0 already\n"},
      {{"300", "0", "2a0", "0"}, {{1, 0x300, 0}, {1, 0x2a0, 0}}, ""},
      {{"--files-root=", "300", "0"}, {{1, 0x300, 0}}, "Warning: --files-root needs a folder. Ignored\n"},
      {{"300", "0", "--files-root"}, {{1, 0x300, 0}}, "Warning: --files-root needs a folder. Ignored\n"},
      {{"COM1", "300", "1", "com1", "2"},
       {{0x0D, 0, 1}, {1, 0x300, 1}},
       "Warning: bad parameter (com1). Ignored\n  COM1 is board 0 already\n"},
  };
  for (const auto& c : cases) {
    host::reset_state();
    std::vector<std::string> argv = c.argv;
    // The first element is the program's name and is not read as a parameter.
    argv.insert(argv.begin(), "hostwin");
    std::vector<char*> p;
    // These pointers lead into argv's strings, so argv may not change from here on.
    for (auto& a : argv) p.push_back(a.data());
    testing::internal::CaptureStderr();
    host::process_args(int(p.size()), p.data());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    // The same warnings open vexil.err, where they outlive the screen.
    host::err_file = std::tmpfile();
    // The log file is opened only after the arguments were read, so the warnings have to be kept
    // until this call writes them.
    host::log_startup_warnings();
    std::rewind(host::err_file);
    std::string logged;
    for (int ch; (ch = std::fgetc(host::err_file)) != EOF;) logged += char(ch);
    std::fclose(host::err_file);
    host::err_file = nullptr;
    EXPECT_EQ(logged, c.warning);
    ASSERT_EQ(host::num_boards, int(c.boards.size())) << argv.size();
    for (std::size_t i = 0; i < c.boards.size(); ++i) {
      EXPECT_EQ(host::args[i].flags, c.boards[i].flags) << i;
      EXPECT_EQ(host::args[i].zic, c.boards[i].zic) << i;
      EXPECT_EQ(host::args[i].zeb, c.boards[i].zeb) << i;
      // A card board's adr equals its zic; entries with flag 0x08, the serial ones, have 0.
      EXPECT_EQ(host::args[i].adr, (c.boards[i].flags & 0x08) ? 0 : c.boards[i].zic) << i;
    }
    // Frees COM1 for the next case, which may open it again.
    for (int k = 0; k < host::num_boards; ++k) host::pclose(k);
  }
}

TEST_F(ProcessArgs, MissingDeviceOfAComNameIsNamedWithTheWarning) {
  // With a device that cannot exist, the open fails and the second line of the warning must carry
  // the reason.
  setenv("TERNA_COM2", "/nonexistent/ttyUSB9", 1);
  char a0[] = "hostcon", a1[] = "COM2";
  char* argv[] = {a0, a1};
  testing::internal::CaptureStderr();
  host::process_args(2, argv);
  unsetenv("TERNA_COM2");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: bad parameter (COM2). Ignored\n"
            "  /nonexistent/ttyUSB9: No such file or directory (no such device: is it plugged in? set TERNA_COM2 "
            "to the device to use)\n");
  EXPECT_EQ(host::num_boards, 0);
}

// A COM name reaches only a terminal: a file or another device named by
// mistake is refused untouched.
TEST(SerialOpen, OnlyATerminalIsOpenedAsASerialLine) {
  const std::string file = ::testing::TempDir() + "com3-file-" + std::to_string(::getpid());
  std::fclose(std::fopen(file.c_str(), "w"));
  // A plain file, a character device that is no terminal, and a folder.
  for (const std::string& dev : {file, std::string("/dev/null"), ::testing::TempDir()}) {
    setenv("TERNA_COM3", dev.c_str(), 1);
    std::string why;
    // Ports count from 0 here, so 2 is COM3.
    EXPECT_EQ(platform::serial_open(2, 1, &why), -1) << dev;
    EXPECT_EQ(why, "TERNA_COM3=" + dev + ": not a serial device");
  }
  unsetenv("TERNA_COM3");
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The file was created empty, so any byte written while probing it would show.
  EXPECT_EQ(st.st_size, 0);
  std::remove(file.c_str());
}

TEST(SerialOpenError, PermissionAdviceDependsOnTheDevicesGroup) {
  // A stand-in device node of group dialout (20 on Debian).
  const std::string dialout = ::testing::TempDir() + "ttyUSB-dialout-" + std::to_string(::getpid());
  std::fclose(std::fopen(dialout.c_str(), "w"));
  // Giving a file to group 20 needs root or membership in that group. Where it fails, the loop
  // below skips the case.
  const bool have_dialout = ::chown(dialout.c_str(), ::getuid(), 20) == 0;
  struct Case {
    std::string dev;
    const char* advice;
  } cases[] = {
      {"/dev/null", "belongs to root: give it a group with a udev rule"},  // group root: never "join root"
      {dialout, "belongs to group dialout; join it with: usermod -aG dialout $USER"},
  };
  for (const auto& c : cases) {
    if (c.dev == dialout && !have_dialout) continue;
    setenv("TERNA_COM3", c.dev.c_str(), 1);
    // The error code is passed in, so no open has to fail for real: the advice comes from the
    // group of the device node.
    const std::string why = platform::serial_open_error(2, EACCES);
    EXPECT_NE(why.find(c.advice), std::string::npos) << why;
    EXPECT_EQ(why.find("usermod -aG root"), std::string::npos) << why;
  }
  unsetenv("TERNA_COM3");
  std::remove(dialout.c_str());
}

// The hooks below capture nothing, so what they record has to live outside the test.
int mono_calls, record_calls, play_mode;
TEST_F(ProcessArgs, OptionsReachTheFrontEndInAnyCase) {
  host::frontend.force_mono = [] { ++mono_calls; };
  host::frontend.record_start = [] { ++record_calls; };
  host::frontend.play_start = [](int m) { play_mode = m; };
  char a0[] = "hostwin", a1[] = "-m", a2[] = "-HR", a3[] = "-hs", a4[] = "-s", a5[] = "-hx";
  char* argv[] = {a0, a1, a2, a3, a4, a5};
  host::process_args(6, argv);
  EXPECT_EQ(mono_calls, 1);
  EXPECT_EQ(record_calls, 1);
  EXPECT_EQ(play_mode, 1);
  EXPECT_EQ(host::run_user_sw, 0);
  EXPECT_EQ(host::TargetBoard, 0);
}

// The card is opened for the first board on it: boards on serial lines
// alone start without one, and a card that cannot be opened ends the start.
int card_opens;
TEST_F(ProcessArgs, CardIsOpenedOnlyForCardBoards) {
  host::frontend.open_card = [] {
    // Counts the call, then reports failure, so that any attempt to open the card ends the start.
    ++card_opens;
    return -1;
  };
  char a0[] = "hostcon", a1[] = "COM1", a2[] = "300", a3[] = "0";
  char* serial_only[] = {a0, a1};
  host::process_args(2, serial_only);
  EXPECT_EQ(card_opens, 0);
  EXPECT_EQ(host::num_boards, 1);
  // Releases the serial line before the second command line is tried.
  host::pclose(0);
  char* with_card[] = {a0, a2, a3};
  // The exit happens in a child process, so the test goes on, and the child's call does not show
  // in card_opens here.
  EXPECT_EXIT(host::process_args(3, with_card), ::testing::ExitedWithCode(1),
              "Fatal error: Can't open ZIC 300, ZEB 0\n");
}

// The files root is honoured wherever it stands, also behind eight boards.
TEST_F(ProcessArgs, FilesRootBehindTheEighthBoardIsTaken) {
  // The process id keeps test runs going on at the same time apart.
  const std::string root = ::testing::TempDir() + "root-" + std::to_string(::getpid());
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  // Board 7 fills the table. "2a0 0" after it is dropped, but the option and its folder must still
  // be found.
  std::vector<std::string> argv = {"hostcon", "300", "0", "1", "2", "3", "4", "5", "6", "7", "2a0", "0",
                                   "--files-root", root};
  std::vector<char*> p;
  for (auto& a : argv) p.push_back(a.data());
  host::process_args(int(p.size()), p.data());
  EXPECT_EQ(host::num_boards, 8);
  EXPECT_EQ(host::files_root_name(), root);
  // The root is global state and must not point at the folder once that is removed.
  host::files_root_reset();
  ::rmdir(root.c_str());
}

TEST(PrintRevision, LinesReachTheLogsAtOnce) {
  host::reset_state();
  const std::string dir = ::testing::TempDir() + "rev-" + std::to_string(::getpid());
  host::ev_file = std::fopen((dir + ".ev").c_str(), "w");
  host::err_file = std::fopen((dir + ".err").c_str(), "w");
  ASSERT_TRUE(host::ev_file && host::err_file);
  // Opens the file a second time, so it sees only what has been flushed while the writer still
  // holds its own handle.
  auto on_disk = [](const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
      std::fclose(f);
    }
    return s;
  };
  host::print_revision(1, 5);  // a host killed now still has them
  EXPECT_EQ(on_disk(dir + ".ev"), "TERNA Software Release 1.5\n" + std::string(host::release_notice) +
                                      "Warning: running host version 0.3\n");
  // The error log gets the release line and the warning but not the notice.
  EXPECT_EQ(on_disk(dir + ".err"), "TERNA Software Release 1.5\nWarning: running host version 0.3\n");
  std::fclose(host::ev_file);
  std::fclose(host::err_file);
  // Later tests would otherwise write to closed files.
  host::ev_file = host::err_file = nullptr;
  std::remove((dir + ".ev").c_str());
  std::remove((dir + ".err").c_str());
}

TEST(PortOpen, SerialNamesMatchOnTheirFirstFourCharacters) {
  host::reset_state();
  // Marks entry 0 as a serial line, which makes p_open() go by the name.
  host::args[0].flags = 0x0D;
  // Two ptys stand in for the serial lines.
  int masters[2];
  for (int& m : masters) {
    m = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(m, 0);
    grantpt(m);
    unlockpt(m);
  }
  setenv("TERNA_COM2", ptsname(masters[1]), 1);
  setenv("TERNA_COM1", ptsname(masters[0]), 1);
  // The result is the port counted from 0. The name may be all lower or all upper case, but not
  // mixed: "Com1" fails below although its device exists.
  EXPECT_EQ(host::p_open(0, "com2"), 1);
  EXPECT_EQ(host::p_open(0, "com1:"), 0);
  EXPECT_EQ(host::p_open(0, "COM5"), -1);
  EXPECT_EQ(host::p_open(0, "Com1"), -1);
  // pclose() finds the port through zic, so it is set by hand to close COM2 first and then COM1.
  host::args[0].zic = 1;
  host::pclose(0);
  host::args[0].zic = 0;
  host::pclose(0);
  host::args[0].flags = 0x01;
  // A card board has no device name, so a null one is accepted.
  EXPECT_EQ(host::p_open(0, nullptr), 0);
  unsetenv("TERNA_COM1");
  unsetenv("TERNA_COM2");
  for (int m : masters) ::close(m);
}

}  // namespace
