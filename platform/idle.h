// The idle wait: when a whole turn of a host's loop found nothing to do, it
// sleeps here in poll() until one of the descriptors that can bring work is
// readable or until the port backend's next time-driven event is due. The
// terminal is watched by every wait; the links (serial ports, the card
// socket) only by the waits that serve the boards, so that a menu or a
// dialogue does not wake for board traffic it leaves unread. A link that
// reports hang-up or an error is dropped from the wait for good.
#pragma once

#include <chrono>

namespace platform {

// Registers the terminal's descriptor (input). Duplicates are ignored.
void idle_watch_input(int fd);
// Registers a link's descriptor; on_hangup (if any) is told when it hung up
// and was dropped. Duplicates are ignored.
void idle_watch(int fd, void (*on_hangup)(int fd) = nullptr);
void idle_unwatch(int fd);
// Forgets every descriptor and what the last wait saw (tests, a second start).
void idle_reset();
bool idle_watched(int fd);
// Waits on everything, at most max_ms (-1: no bound of its own). Returns
// the number of descriptors that became readable (0 on time-out).
int idle_wait(int max_ms);
// Waits on the input descriptors alone (a wait that serves no board).
int idle_wait_input(int max_ms);
// The same, but never longer than max_ms: a loop that serves boards of its
// own accord between its looks at the keys.
int idle_wait_input_for(int max_ms);
// An input descriptor is watched (a wait for keys has something to wake it).
bool idle_input_watched();
// The wait that ended less than 2 ms ago watched fd and found it quiet: a
// reader may skip asking it again (the next wait watches it anyway).
bool idle_quiet(int fd);
// The last wait ended because fd became readable; true once, so that the
// first reader after the wake-up reads it whatever its own skip rules say.
bool idle_input_woke(int fd);
// A descriptor that a read left empty. Until the next wait, and for a
// moment only (a loop that waits some other way reads again soon), asking
// it again only costs a system call: the next wait tells when more came.
class EmptyMark {
 public:
  void set();    // a read left it empty just now
  void clear();  // a read found nothing, or it was not emptied
  bool fresh() const;

 private:
  unsigned long wait_ = ~0ul;
  std::chrono::steady_clock::time_point at_;
};

}  // namespace platform
