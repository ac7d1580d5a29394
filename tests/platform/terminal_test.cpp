#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/idle.h"
#include "platform/input.h"
#include "platform/terminal.h"

namespace {

// A pty playing the terminal: it answers the start-up queries (kitty flags
// only if asked to) and keeps everything the program wrote.
class FakeTerminal {
 public:
  explicit FakeTerminal(bool kitty) : kitty_(kitty) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &ws);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    reader_ = std::thread([this] { run(); });
  }
  ~FakeTerminal() {
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
  }
  int slave() const { return slave_; }
  void type(const std::string& s) { (void)!write(master_, s.data(), s.size()); }
  std::string output() {
    std::lock_guard<std::mutex> l(m_);
    return out_;
  }
  void clear() {
    std::lock_guard<std::mutex> l(m_);
    out_.clear();
  }
  // Waits (bounded) until the program has written s.
  bool wrote(const std::string& s) {
    for (int i = 0; i < 200; ++i) {
      if (output().find(s) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

 private:
  void run() {
    char buf[4096];
    bool answered = false;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> l(m_);
      out_.append(buf, std::size_t(n));
      if (!answered && out_.find("\033[c") != std::string::npos) {
        answered = true;
        type(kitty_ ? "\033[?0u\033[?62;c" : "\033[?62;c");
      }
    }
  }
  bool kitty_;
  int master_ = -1, slave_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::string out_;
  std::thread reader_;
};

platform::TerminalOptions options(int fd) {
  platform::TerminalOptions o;
  o.in_fd = o.out_fd = fd;
  o.term = "xterm-256color";
  o.signals = false;
  return o;
}

// Polls the input until cond holds (bounded: the pty delivers at once).
template <class Cond>
bool eventually(Cond cond) {
  for (int i = 0; i < 200; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

TEST(Terminal, KittyProtocolGivesHeldModifiersAndIsPoppedOnEveryWayOut) {
  FakeTerminal ft(true);
  ASSERT_EQ(platform::terminal_open(options(ft.slave())), 0);
  platform::set_input_source(&platform::terminal_input());
  EXPECT_TRUE(ft.wrote("\033[>27u"));
  EXPECT_TRUE(platform::terminal_sees_modifiers());

  ft.type("\033[57442;5u");
  EXPECT_TRUE(eventually([] { return platform::shift_state() == platform::kShiftCtrl; }));
  ft.type("\033[97;5u");
  ASSERT_TRUE(eventually([] { return platform::key_waiting(); }));
  EXPECT_EQ(platform::read_key_event(), (platform::Key{1, 30, platform::kShiftCtrl}));
  ft.type("\033[57442;1:3u");
  EXPECT_TRUE(eventually([] { return platform::shift_state() == 0; }));

  ft.clear();
  platform::terminal_suspend();
  EXPECT_TRUE(ft.wrote("\033[<u"));
  EXPECT_TRUE(ft.wrote("\033[?1002l"));
  ft.clear();
  platform::terminal_resume();
  EXPECT_TRUE(ft.wrote("\033[>27u"));
  EXPECT_TRUE(ft.wrote("\033[?1002h"));
  ft.clear();
  platform::terminal_close();
  EXPECT_TRUE(ft.wrote("\033[<u"));
  platform::set_input_source(nullptr);
}

TEST(Terminal, WithoutKittyCursesKeysAndMouseReportsArriveAsPcEvents) {
  FakeTerminal ft(false);
  ASSERT_EQ(platform::terminal_open(options(ft.slave())), 0);
  platform::set_input_source(&platform::terminal_input());
  EXPECT_FALSE(platform::terminal_sees_modifiers());
  EXPECT_EQ(ft.output().find("\033[>27u"), std::string::npos);
  EXPECT_EQ(platform::terminal_colours(), 16);

  // Application cursor key, a modified one (terminfo kUP5), F5, Alt by ESC.
  ft.type("\033OA\033[1;5A\033[15~\033x");
  std::vector<std::uint16_t> keys;
  EXPECT_TRUE(eventually([&] {
    while (platform::key_waiting()) keys.push_back(platform::read_key());
    return keys.size() >= 4;
  }));
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{0x4800, 0x8D00, 0x3F00, 0x2D00}));

  ASSERT_TRUE(platform::mouse_reset());
  ft.type("\033[<0;10;5M");
  int col = 0, row = 0, buttons = 0;
  EXPECT_TRUE(eventually([&] {
    platform::mouse_read(&col, &row, &buttons);
    return buttons == 1;
  }));
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(platform::mouse_presses(0), 1);
  ft.type("\033[<0;10;5m");
  EXPECT_TRUE(eventually([&] {
    platform::mouse_read(&col, &row, &buttons);
    return buttons == 0;
  }));
  EXPECT_EQ(platform::mouse_releases(0), 1);
  platform::terminal_close();
  platform::set_input_source(nullptr);
}

// Reports that arrive in one read (a quick click or drag, a slow link) are
// all kept: the press is seen where it happened, then the motion, then the
// release.
TEST(Terminal, MouseReportsInOneReadAreAllKept) {
  FakeTerminal ft(false);
  ASSERT_EQ(platform::terminal_open(options(ft.slave())), 0);
  platform::set_input_source(&platform::terminal_input());
  EXPECT_TRUE(ft.wrote("\033[?1006h")) << "reports asked for in the SGR form";
  ASSERT_TRUE(platform::mouse_reset());
  ft.type("\033[<0;10;2M\033[<32;20;3M\033[<32;30;4M\033[<0;30;4m");
  struct Seen {
    int col, row, buttons;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  int presses = 0, releases = 0;
  EXPECT_TRUE(eventually([&] {
    Seen s{};
    platform::mouse_read(&s.col, &s.row, &s.buttons);
    // Readings before the reports came show the pointer where it was.
    if ((!seen.empty() || s.buttons) && (seen.empty() || !(seen.back() == s))) seen.push_back(s);
    presses += platform::mouse_presses(0);
    releases += platform::mouse_releases(0);
    return releases > 0;
  }));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], (Seen{10, 2, 1}));
  EXPECT_EQ(seen[seen.size() - 2], (Seen{30, 4, 1}));
  EXPECT_EQ(seen.back(), (Seen{30, 4, 0}));
  ft.clear();
  platform::terminal_close();
  EXPECT_TRUE(ft.wrote("\033[?1006l"));
  platform::set_input_source(nullptr);
}

// The reader skips curses when asked again within the same turn; a wait that
// woke for the terminal is answered by the next look all the same, or the
// loop would wake again and again until the skip ran out.
TEST(Terminal, AWaitThatWokeForAKeyIsAnsweredAtOnce) {
  FakeTerminal ft(false);
  ASSERT_EQ(platform::terminal_open(options(ft.slave())), 0);
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(ft.slave());
  EXPECT_FALSE(platform::key_waiting());
  ft.type("a");
  ASSERT_EQ(platform::idle_wait_input(1000), 1);
  EXPECT_TRUE(platform::key_waiting());
  platform::idle_unwatch(ft.slave());
  platform::terminal_close();
  platform::set_input_source(nullptr);
}

TEST(Terminal, RefusesWhatIsNoTerminal) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  platform::TerminalOptions o = options(p[0]);
  o.out_fd = p[1];
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::terminal_open(o), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("needs a terminal"), std::string::npos);
  EXPECT_FALSE(platform::terminal_active());
  close(p[0]);
  close(p[1]);
}
