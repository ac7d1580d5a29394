/*
 * Under the manual clock, a 2500 ms wait moves time from 5000 to 7500 and the calendar two
 * seconds.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

TEST(ManualClock, WaitsAdvanceTimeInsteadOfSleeping) {
  platform::use_manual_clock(5000);
  std::int64_t s0 = platform::calendar_seconds();
  platform::wait_ms(2500);
  EXPECT_EQ(platform::now_ms(), 7500);
  EXPECT_EQ(platform::calendar_seconds() - s0, 2);
  platform::use_real_clock();
  EXPECT_FALSE(platform::manual_clock());
}
