// Real and manual clocks behind one small interface.
#include "platform/clock.h"

#include <ctime>
#include <time.h>

namespace platform {
namespace {
// Every call picks the system's time or a hand-driven counter by one shared flag, so switching
// clocks affects all users at once.
struct ClockState {
  bool manual = false;
  std::int64_t manual_ms = 0;
  std::int64_t manual_epoch_s = 1'700'000'000;  // calendar seconds at manual_ms = 0
};
ClockState clk;
}  // namespace

std::int64_t now_ms() {
  if (clk.manual) return clk.manual_ms;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

std::int64_t calendar_seconds() {
  // With manual_ms at 1'000'000 this gives 1'700'001'000.
  if (clk.manual) return clk.manual_epoch_s + clk.manual_ms / 1000;
  return std::int64_t(std::time(nullptr));
}

void wait_ms(int ms) {
  if (ms <= 0) return;
  if (clk.manual) {
    clk.manual_ms += ms;
    return;
  }
  timespec ts{ms / 1000, (ms % 1000) * 1'000'000L};
  // A signal can cut the sleep short; nanosleep then stores the remainder in ts, so the loop
  // sleeps only what is left.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void use_manual_clock(std::int64_t start_ms) {
  clk.manual = true;
  clk.manual_ms = start_ms;
}
// manual_ms keeps its value here.
void use_real_clock() { clk.manual = false; }
bool manual_clock() { return clk.manual; }
void advance_ms(std::int64_t ms) { clk.manual_ms += ms; }

}  // namespace platform
