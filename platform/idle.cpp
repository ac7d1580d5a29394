// poll()-based idle wait over the registered descriptors.
#include "platform/idle.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

#include "platform/clock.h"
#include "platform/ports.h"

namespace platform {
namespace {
std::vector<int> g_fds;
}

void idle_watch(int fd) {
  if (fd >= 0 && std::find(g_fds.begin(), g_fds.end(), fd) == g_fds.end()) g_fds.push_back(fd);
}

void idle_unwatch(int fd) { g_fds.erase(std::remove(g_fds.begin(), g_fds.end(), fd), g_fds.end()); }

int idle_wait(int max_ms) {
  int timeout = max_ms;
  PortBackend* b = ports_backend();
  int wake = -1;
  if (b) {
    int next = b->next_event_ms();
    if (next >= 0 && (timeout < 0 || next < timeout)) timeout = next;
    wake = b->wake_fd();
  }
  if (manual_clock()) {
    // Tests drive time; never block the test on a real descriptor.
    if (timeout > 0) advance_ms(timeout);
    return 0;
  }
  std::vector<pollfd> p;
  p.reserve(g_fds.size() + 1);
  for (int fd : g_fds) p.push_back({fd, POLLIN, 0});
  if (wake >= 0) p.push_back({wake, POLLIN, 0});
  int n = ::poll(p.data(), nfds_t(p.size()), timeout);
  if (n > 0 && wake >= 0 && (p.back().revents & POLLIN)) b->drain_wake();
  return n < 0 ? 0 : n;
}

}  // namespace platform
