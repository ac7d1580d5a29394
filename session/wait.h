// The one wait of every front end. Whatever a front end waits for (a
// prompt, a reply taken by the board, a record, the end of a zoom), it calls
// wait_until, which turns until the caller's condition holds or the wait has
// to end for another reason, and says which:
//
//   at first:   the caller's condition (unless there is an answer to give)
//   each turn:  one polling pass (host::com_loop) with the answer to give
//               the caller's condition          -> Done
//               the board's link failed or no board is left -> LinkFailed
//               the protocol software stopped (when asked) -> SwStopped
//               the control poll: held Ctrl or its stand-in, wherever the
//               stand-in stands in the key queue (the control menu)
//               the caller's own step (it may take input itself)
//               after kKeysAfterMs, the key policy: quit -> Quit
//               the time bound                  -> TimedOut
//               the idle sleep until a board or the terminal has news
//
// Keys typed in the first second stay queued for after the wait (typed
// ahead); from then on the key policy reads them. The core needs no window
// library: the control menu, the key policy, the quit and the sleep's screen
// work plug in through wait_hooks (hostwin's session fills them; a front
// end without windows keeps the defaults or puts its own).
#pragma once
#include <functional>

namespace session {

enum class Ended {
  Done,        // the caller's condition holds
  LinkFailed,  // the board's link failed since the wait began (or is down), or no board is left
  SwStopped,   // the protocol software stopped (Wait::sw)
  Quit,        // the key policy asked to quit and the quit hook returned (or there is none)
  TimedOut,    // Wait::max_ms passed
};

struct Wait {
  // The polling pass's answer to a console poll (null: an empty packet).
  char* answer = nullptr;
  // The caller's condition, asked after every pass, and before the first
  // one unless there is an answer to give (it goes out at least once);
  // null: none (the wait ends some other way).
  std::function<bool()> done = nullptr;
  // The board whose link's failure ends the wait; -1: the target board.
  int board = -1;
  // The failure count of that board to compare with (host::link_failures);
  // -1: the count when the wait begins.
  long since = -1;
  // Ends the wait when the protocol software stops.
  bool sw = false;
  // Time bound in ms; -1: none.
  int max_ms = -1;
  // The sleep's bound in ms, asked before each sleep, for a caller whose
  // step shows something time-driven; null or -1: none (news from a board
  // or a key wakes the sleep).
  std::function<int()> wake = nullptr;
  // The caller's part of each turn, after the control poll: returns true
  // when it took input itself (no key policy, no sleep in that turn).
  std::function<bool()> step = nullptr;
  // The control poll runs in every turn (false: held Ctrl is the caller's,
  // as a replay's, which stops on it).
  bool control = true;
  // The key policy applies after kKeysAfterMs (false: keys stay queued).
  bool keys = true;
};

// How long a wait leaves typed keys queued before the key policy reads them.
constexpr int kKeysAfterMs = 1000;

Ended wait_until(const Wait& w);

// Key policy results.
constexpr int kKeysWait = 0, kKeysQuit = 1;

struct WaitHooks {
  // The control poll: a held Ctrl (or its latched stand-in) opens the
  // control menu. Null: no control menu.
  void (*control)() = nullptr;
  // Reads the keys waiting: kKeysQuit when they ask to quit. The default:
  // F5 quits, F8 aborts the target board (its notice ends the wait through
  // the caller's condition), any other key draws a short tone.
  int (*keys)() = nullptr;
  // Quits the program; a hook that returns makes the wait end as Quit.
  void (*quit)() = nullptr;
  // The sleep of a turn that found nothing (packets_seen unchanged since
  // `seen`), at most max_ms (-1: no bound of its own). The default sleeps in
  // platform::idle_wait.
  void (*idle)(unsigned long seen, int max_ms) = nullptr;
  // Whether the protocol software runs (Wait::sw); null: it never does.
  bool (*sw_running)() = nullptr;
};
extern WaitHooks wait_hooks;

// The default key policy (what wait_hooks.keys falls back to).
int running_keys();

}  // namespace session
