// The wait's turn, in the order wait.h lists it.
#include "session/wait.h"

#include <algorithm>
#include <cstdint>

#include "host/host.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace session {

WaitHooks wait_hooks;

namespace {

void sleep_until_news(unsigned long seen, int max_ms) {
  if (host::packets_seen == seen) platform::idle_wait(max_ms);
}

// The failures of board n counted so far.
unsigned long failures_of(int n) { return n >= 0 && n < host::kMaxBoards ? host::link_failures[n] : 0; }

}  // namespace

int running_keys() {
  while (platform::key_waiting()) {
    const platform::Key k = platform::read_key_event();
    if (k.ascii == 0 && k.scan == platform::scan::F5) return kKeysQuit;
    if (k.ascii == 0 && k.scan == platform::scan::F8) {
      host::abort_fnc();
      continue;
    }
    // Anything else would be taken as the next command: the board is busy.
    platform::tone_wait(880, 30);
  }
  return kKeysWait;
}

Ended wait_until(const Wait& w) {
  const int board = w.board >= 0 ? w.board : host::TargetBoard;
  const unsigned long since = w.since >= 0 ? static_cast<unsigned long>(w.since) : failures_of(board);
  const std::int64_t began = platform::now_ms();
  if (!w.answer && w.done && w.done()) return Ended::Done;
  for (;;) {
    const unsigned long seen = host::packets_seen;
    host::com_loop(w.answer);
    if (w.done && w.done()) return Ended::Done;
    // No reply comes over a link that failed.
    if (host::num_boards == 0 || host::link_failed(board, since)) return Ended::LinkFailed;
    if (w.sw && !(wait_hooks.sw_running && wait_hooks.sw_running())) return Ended::SwStopped;
    if (w.control && wait_hooks.control) platform::with_stand_in_first(platform::kShiftCtrl, wait_hooks.control);
    const bool took = w.step && w.step();
    const std::int64_t waited = platform::now_ms() - began;
    if (!took && w.keys && waited >= kKeysAfterMs && platform::key_waiting() &&
        (wait_hooks.keys ? wait_hooks.keys : running_keys)() == kKeysQuit) {
      if (wait_hooks.quit) wait_hooks.quit();
      return Ended::Quit;
    }
    if (w.max_ms >= 0 && waited >= w.max_ms) return Ended::TimedOut;
    if (took) continue;
    // Asleep until news, and no longer than the bound, the end of the
    // time bound, or the moment the key policy takes over the queued keys.
    int bound = w.wake ? w.wake() : -1;
    const auto at_most = [&bound](std::int64_t ms) {
      const int m = int(std::clamp<std::int64_t>(ms, 0, 1 << 30));
      if (bound < 0 || m < bound) bound = m;
    };
    if (w.max_ms >= 0) at_most(w.max_ms - waited);
    if (w.keys && waited < kKeysAfterMs) at_most(kKeysAfterMs - waited);
    (wait_hooks.idle ? wait_hooks.idle : sleep_until_news)(seen, bound);
  }
}

}  // namespace session
