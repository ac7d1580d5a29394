// The idle wait: which descriptors each wait watches, and a link that hung
// up leaving the wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/input.h"

namespace {

int hung_up_fd = -1;
void note_hangup(int fd) { hung_up_fd = fd; }

TEST(IdleWait, LinksWakeOnlyTheWaitsThatServeThemAndLeaveWhenTheyHangUp) {
  platform::use_real_clock();
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(slave, 0);
  platform::idle_watch(slave, note_hangup);
  ASSERT_EQ(::write(master, "x\n", 2), 2);
  // A menu's wait leaves the board's unread bytes alone; the board's wakes.
  EXPECT_EQ(platform::idle_wait_input(20), 0);
  EXPECT_EQ(platform::idle_wait(1000), 1);
  char buf[8];
  while (::read(slave, buf, sizeof buf) > 0) {
  }
  ::close(master);  // the ternasim behind the pty ended
  platform::idle_wait(1000);
  EXPECT_FALSE(platform::idle_watched(slave));
  EXPECT_EQ(hung_up_fd, slave);
  ::close(slave);
}

volatile sig_atomic_t alarm_rang = 0;

// A loop looks for keys, then reads the mouse and the held modifiers, then
// sleeps. A key that came in between was taken off the terminal's descriptor
// by the later reader: the sleep must not begin with it queued, or the key
// waits for the next one typed.
TEST(IdleWait, InputTakenInByAnyReaderEndsTheNextWaitOnce) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  platform::idle_watch_input(pipe_fds[0]);  // the terminal: nothing more comes
  platform::ScriptedInput src;
  platform::set_input_source(&src);
  struct Reader {
    const char* name;
    void (*read)();
  };
  const Reader readers[] = {
      {"shift state", [] { platform::shift_state(); }},
      {"mouse", [] { platform::mouse_read(nullptr, nullptr, nullptr); }},
      {"latch release", [] { platform::release_latches(); }},
  };
  // The board's wait is bounded: it sleeps its bound only when nothing came.
  platform::use_manual_clock();
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    src.key('\r', platform::scan::Enter);
    r.read();
    const std::int64_t t0 = platform::now_ms();
    platform::idle_wait(100);
    EXPECT_EQ(platform::now_ms(), t0) << "slept with the key queued";
    platform::idle_wait(100);
    EXPECT_EQ(platform::now_ms(), t0 + 100) << "nothing new came, yet it did not sleep";
    ASSERT_TRUE(platform::key_waiting());
    platform::read_key();
  }
  // A wait for keys has no bound: with the key queued it must not sleep at
  // all (the alarm only ends a wait that went wrong).
  platform::use_real_clock();
  struct sigaction ring {}, old {};
  ring.sa_handler = [](int) { alarm_rang = 1; };
  ::sigaction(SIGALRM, &ring, &old);
  src.key('\r', platform::scan::Enter);
  platform::mouse_read(nullptr, nullptr, nullptr);
  ::alarm(5);
  platform::idle_wait_input(-1);
  ::alarm(0);
  ::sigaction(SIGALRM, &old, nullptr);
  EXPECT_FALSE(alarm_rang) << "the wait for keys slept with the key queued";
  EXPECT_TRUE(platform::key_waiting());
  platform::set_input_source(nullptr);
  platform::idle_unwatch(pipe_fds[0]);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

}  // namespace
