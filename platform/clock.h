// Time for the whole suite: a monotonic millisecond clock, the calendar clock
// in seconds, and millisecond waits. Tests switch to a manual clock so that
// waits (the abort's one-second pause, protocol waits) cost no real time.
#pragma once
#include <cstdint>

namespace platform {

// Monotonic milliseconds since an arbitrary start.
std::int64_t now_ms();
// Calendar time in whole seconds (time(2) on the real clock).
std::int64_t calendar_seconds();
// Waits at least ms milliseconds; on the manual clock it advances the clock.
void wait_ms(int ms);

// Manual clock for tests: time moves only by advance() and wait_ms().
void use_manual_clock(std::int64_t start_ms = 1'000'000);
void use_real_clock();
bool manual_clock();
void advance_ms(std::int64_t ms);

}  // namespace platform
