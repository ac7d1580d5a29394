// ternasim's serial-link reader: whatever a host writes on the line (hex
// digit pairs, noise, half bytes, gaps) goes to the board as bytes, and the
// board's answers come back as lower-case hex digit pairs only. The input
// is the line's characters in chunks; a 0xFF byte makes a gap longer than
// the reader's, after which a half packet is dropped.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/serial_link.h"

namespace {

struct Line {
  int host = -1;  // the host's end of the line
  std::unique_ptr<sim::SerialLink> link;
};

Line open_line() {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv) != 0) std::abort();
  Line l;
  l.host = sv[0];
  l.link = std::make_unique<sim::SerialLink>(sv[1], std::make_unique<sim::Board>(0));
  return l;
}

// Reads what the board wrote; anything but hex digits is a fault.
void drain(int fd) {
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0)
    for (ssize_t i = 0; i < n; ++i)
      if (!((buf[i] >= '0' && buf[i] <= '9') || (buf[i] >= 'a' && buf[i] <= 'f'))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fresh board each time: the sign-on comes first, then the input.
  Line l = open_line();
  std::int64_t now = 0;
  for (int i = 0; i < 3; ++i) l.link->pump(now += 40);
  drain(l.host);
  std::size_t at = 0;
  while (at < size) {
    std::size_t end = at;
    while (end < size && data[end] != 0xFF && end - at < 512) ++end;
    if (end > at && ::write(l.host, data + at, end - at) < 0) break;
    l.link->pump(now += 1);
    if (end < size && data[end] == 0xFF) {
      now += sim::SerialLink::kRxGapMs;
      ++end;
    }
    for (int i = 0; i < 4; ++i) l.link->pump(now += 5);
    drain(l.host);
    at = end;
  }
  ::close(l.host);
  l.link->pump(now += 1);  // the host went away under the board
  return 0;
}
