// poll()-based idle wait over the registered descriptors.
#include "platform/idle.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/ports.h"
#include "platform/terminal.h"

namespace platform {
namespace {

struct Watched {
  int fd;
  bool link;
  void (*on_hangup)(int fd);
};
// The idle wait's state, one record (idle_reset).
struct IdleState {
  std::vector<Watched> fds;
  // Descriptors the last wait found quiet, input descriptors it found
  // readable, and when it ended.
  std::vector<int> quiet, woke;
  std::chrono::steady_clock::time_point quiet_at{};
  unsigned long waits = 0;
};
IdleState idle;

void add(int fd, bool link, void (*on_hangup)(int)) {
  if (fd < 0) return;
  for (const auto& w : idle.fds)
    if (w.fd == fd) return;
  idle.fds.push_back({fd, link, on_hangup});
}

}  // namespace

bool idle_input_watched() {
  return std::any_of(idle.fds.begin(), idle.fds.end(), [](const Watched& w) { return !w.link; });
}

namespace {

int wait(int max_ms, bool links, bool bounded = false) {
  int timeout = max_ms;
  PortBackend* b = ports_backend();
  int wake = -1;
  if (b && links) {
    int next = b->next_event_ms();
    if (next >= 0 && (timeout < 0 || next < timeout)) timeout = next;
    wake = b->wake_fd();
  } else if (b) {
    b->send_pending();  // what the host batched goes out before it sleeps
  }
  // A wait for keys needs no bound of its own while the terminal wakes it
  // (unless held modifiers must be asked for, as on the Linux console).
  if (!links && !bounded && idle_input_watched() && !terminal_polls_modifiers()) timeout = -1;
  // Keys or mouse reports that a reader took in after the loop looked for
  // them wait in the queue, no longer on the terminal's descriptor: the loop
  // goes round once more instead of sleeping with them unseen.
  if (input_taken_in() && idle_input_watched()) timeout = 0;
  ++idle.waits;
  idle.quiet.clear();
  idle.woke.clear();
  if (manual_clock()) {
    // Tests drive time; never block the test on a real descriptor.
    if (timeout > 0) advance_ms(timeout);
    return 0;
  }
  static std::vector<pollfd> p;  // kept: the wait runs many times a second
  p.clear();
  for (const auto& w : idle.fds)
    if (links || !w.link) p.push_back({w.fd, POLLIN, 0});
  if (wake >= 0) p.push_back({wake, POLLIN, 0});
  int n = ::poll(p.data(), nfds_t(p.size()), timeout);
  if (n >= 0)  // an interrupted poll looked at nothing
    for (const auto& q : p) {
      if (q.fd == wake) continue;
      if (!q.revents) {
        idle.quiet.push_back(q.fd);
      } else if (q.revents & POLLIN) {
        for (const auto& w : idle.fds)
          if (w.fd == q.fd && !w.link) idle.woke.push_back(q.fd);
      }
    }
  idle.quiet_at = std::chrono::steady_clock::now();
  if (n <= 0) return 0;
  // The card's socket reads its own end of file.
  if (wake >= 0 && (p.back().revents & (POLLIN | POLLHUP | POLLERR))) b->drain_wake();
  for (const auto& q : p) {
    if (q.fd == wake || !(q.revents & (POLLHUP | POLLERR | POLLNVAL))) continue;
    // Hung up: it would wake every wait at once from now on. What it still
    // holds is read by the pass this wake-up brings.
    auto it = std::find_if(idle.fds.begin(), idle.fds.end(), [&](const Watched& w) { return w.fd == q.fd; });
    if (it == idle.fds.end() || !it->link) continue;
    void (*told)(int) = it->on_hangup;
    idle.fds.erase(it);
    if (told) told(q.fd);
  }
  return n;
}

}  // namespace

void idle_watch_input(int fd) { add(fd, false, nullptr); }
void idle_watch(int fd, void (*on_hangup)(int)) { add(fd, true, on_hangup); }

void idle_unwatch(int fd) {
  idle.fds.erase(std::remove_if(idle.fds.begin(), idle.fds.end(), [&](const Watched& w) { return w.fd == fd; }),
              idle.fds.end());
}

bool idle_watched(int fd) {
  return std::any_of(idle.fds.begin(), idle.fds.end(), [&](const Watched& w) { return w.fd == fd; });
}

constexpr auto kMoment = std::chrono::milliseconds(2);

bool idle_quiet(int fd) {
  if (std::chrono::steady_clock::now() - idle.quiet_at > kMoment) return false;
  return std::find(idle.quiet.begin(), idle.quiet.end(), fd) != idle.quiet.end();
}

void EmptyMark::set() {
  wait_ = idle.waits;
  at_ = std::chrono::steady_clock::now();
}

void EmptyMark::clear() { wait_ = ~0ul; }

bool EmptyMark::fresh() const { return wait_ == idle.waits && std::chrono::steady_clock::now() - at_ < kMoment; }

bool idle_input_woke(int fd) {
  auto it = std::find(idle.woke.begin(), idle.woke.end(), fd);
  if (it == idle.woke.end()) return false;
  idle.woke.erase(it);
  return true;
}

void idle_reset() { idle = IdleState{}; }

int idle_wait(int max_ms) { return wait(max_ms, true); }
int idle_wait_input(int max_ms) { return wait(max_ms, false); }
int idle_wait_input_for(int max_ms) { return wait(max_ms, false, true); }

}  // namespace platform
