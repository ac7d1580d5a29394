// The idle wait: which descriptors each wait watches, and a link that hung
// up leaving the wait.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstdlib>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/idle.h"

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

}  // namespace
