// termios serial ports and serial lines over TCP, with a small receive
// buffer per port.
#include "platform/serial.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/idle.h"
#include "platform/netline.h"
#include "platform/telnet.h"

namespace platform {
namespace {

// How long a network line may take to connect, and then how long its server
// may take to answer the offer of the COM-PORT option (so that the line
// settings are in place before the link's first byte).
constexpr int kConnectTimeoutMs = 3000;
constexpr int kNegotiateMs = 1000;
constexpr int kSettleMs = 150;  // and then how long it may take to turn us away
constexpr int kWriteStallMs = 2000;  // a line that takes nothing this long is given up

struct Port {
  int fd = -1;
  LineKind kind = LineKind::Device;
  termios saved{};
  bool have_saved = false;
  std::optional<TelnetComPort> telnet;
  // A network line whose connection ended: closed here, and reported once
  // to the reader as waiting input that turns out to be the end.
  bool dropped = false;
  bool drop_reported = false;
  std::array<unsigned char, 4096> buf{};
  int head = 0, tail = 0;
  bool lost = false;  // the far end hung up (the idle wait or a read saw it)
  std::string why;    // what ended the line when it did not just hang up
  // A read took bytes and left the line empty: asking again before the
  // next wait only costs a system call (and on a pty a wait for the
  // kernel's worker).
  EmptyMark drained;
};
std::array<Port, kSerialPorts> ports;

bool valid(int i) { return i >= 0 && i < kSerialPorts; }

std::int64_t real_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The end of a network line's connection; what was received stays readable.
void drop(Port& p) {
  idle_unwatch(p.fd);
  ::close(p.fd);
  p.fd = -1;
  p.telnet.reset();
  p.dropped = true;
  p.drop_reported = false;
}

// The line hung up: it leaves the idle wait, and the link sees it lost.
void lose(Port& p) {
  if (p.lost) return;
  p.lost = true;
  idle_unwatch(p.fd);
}

void on_hangup(int fd) {
  for (auto& p : ports)
    if (p.fd == fd) lose(p);
}

// Writes all n bytes as they are; returns how many went. A line that takes
// nothing for kWriteStallMs is given up as lost (its write would stall every
// later one); a network error ends the connection.
std::size_t send_raw(Port& p, const char* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n && p.fd >= 0) {
    ssize_t w = p.kind == LineKind::Device ? ::write(p.fd, data + done, n - done)
                                           : ::send(p.fd, data + done, n - done, MSG_NOSIGNAL);
    if (w > 0) {
      done += std::size_t(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pf{p.fd, POLLOUT, 0};
      const int r = ::poll(&pf, 1, kWriteStallMs);
      if (r < 0 && errno == EINTR) continue;
      if (r > 0) continue;
      p.why = "the line took nothing for 2 s";
      if (p.kind == LineKind::Device)
        lose(p);
      else
        drop(p);
      break;
    }
    if (p.kind != LineKind::Device) drop(p);
    break;
  }
  return done;
}

// A read that took bytes and left the line empty (it returned less than
// it could take) marks it; a read that found nothing clears the mark.
void took(Port& p, ssize_t n, std::size_t room) {
  if (n > 0 && std::size_t(n) < room)
    p.drained.set();
  else
    p.drained.clear();
}

// Nothing can have come since the line was last emptied, as far as anyone
// can tell without asking it: no wait has run since (the next one sees new
// bytes at once), and it was moments ago (a loop that waits some other way
// still reads again soon); or the wait that just ended found it quiet.
bool known_empty(const Port& p) {
  return idle_quiet(p.fd) || p.drained.fresh();
}

// Pulls whatever the line holds into the buffer without blocking. Telnet
// commands are taken out (and answered) on the way; the decoded data never
// outgrows the raw bytes, so a read is limited to the room left.
void fill(Port& p) {
  if (p.fd < 0) return;
  if (p.head == p.tail) p.head = p.tail = 0;
  if (p.tail == int(p.buf.size())) {
    if (p.head == 0) return;
    std::memmove(p.buf.data(), p.buf.data() + p.head, size_t(p.tail - p.head));
    p.tail -= p.head;
    p.head = 0;
  }
  const std::size_t room = p.buf.size() - std::size_t(p.tail);
  if (p.kind == LineKind::Device) {
    ssize_t n = ::read(p.fd, p.buf.data() + p.tail, room);
    if (n > 0) p.tail += int(n);
    took(p, n, room);
    if (n < 0 && errno == EIO) lose(p);  // a pty whose other side closed
    return;
  }
  std::array<std::uint8_t, 4096> raw;
  ssize_t n = ::recv(p.fd, raw.data(), room, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    took(p, 0, room);
    return;
  }
  took(p, n, room);
  if (n <= 0) {
    drop(p);  // the server closed the connection or it broke
    return;
  }
  if (!p.telnet) {
    std::memcpy(p.buf.data() + p.tail, raw.data(), std::size_t(n));
    p.tail += int(n);
    return;
  }
  std::string data, reply;
  p.telnet->receive(raw.data(), std::size_t(n), &data, &reply);
  std::memcpy(p.buf.data() + p.tail, data.data(), data.size());
  p.tail += int(data.size());
  if (!reply.empty()) send_raw(p, reply.data(), reply.size());
}

// Reads what comes until the deadline, the connection's end, a full buffer,
// or (until_agreed) the server's answer to the COM-PORT offer.
void take_in(Port& p, std::int64_t deadline, bool until_agreed) {
  while (p.fd >= 0 && p.tail - p.head < int(p.buf.size())) {
    if (until_agreed && p.telnet->com_port() != TelnetComPort::ComPort::Asked) return;
    const std::int64_t left = deadline - real_ms();
    if (left <= 0) return;
    pollfd pf{p.fd, POLLIN, 0};
    if (::poll(&pf, 1, int(left)) > 0) fill(p);
  }
}

std::string port_name(int index) { return "COM" + std::to_string(index + 1); }

// Connects a network line; for telnet, offers the COM-PORT option and gives
// the server a moment to agree, so that the settings go out first.
int open_network(Port& p, int index, const std::string& dev, int stop_bits, std::string* error) {
  LineAddress a;
  std::string why;
  if (!parse_line_address(dev, &a, &why)) {
    if (error) *error = "TERNA_COM" + std::to_string(index + 1) + "=" + why;
    return -1;
  }
  const int fd = tcp_connect(a, kConnectTimeoutMs, &why);
  if (fd < 0) {
    if (error) *error = port_name(index) + ": " + why;
    return -1;
  }
  p.fd = fd;
  p.kind = a.kind;
  if (a.kind == LineKind::Telnet) {
    p.telnet.emplace(stop_bits);
    const std::string offer = TelnetComPort::start();
    send_raw(p, offer.data(), offer.size());
    // A server that does not negotiate gets no settings; the line works without them.
    take_in(p, real_ms() + kNegotiateMs, true);
  }
  // A server that turns the connection away (the line has a user already)
  // closes it at once, often after a line of text: say so now.
  take_in(p, real_ms() + kSettleMs, false);
  if (p.fd < 0) {
    if (error) {
      *error = port_name(index) + ": " + a.host + " port " + a.port + " closed the connection";
      // Its text on one line: control bytes and runs of blanks as one blank.
      // A server that speaks telnet on a raw line sends its commands too:
      // they are taken out (a telnet line has them out already).
      std::string said(reinterpret_cast<const char*>(p.buf.data()) + p.head, std::size_t(p.tail - p.head));
      if (!p.telnet) {
        std::string data, unused_reply;
        TelnetComPort(stop_bits).receive(reinterpret_cast<const std::uint8_t*>(said.data()), said.size(), &data,
                                         &unused_reply);
        said = data;
      }
      std::string text;
      for (std::size_t i = 0; i < said.size() && text.size() < 72; ++i) {
        const unsigned char c = static_cast<unsigned char>(said[i]);
        if (c > ' ' && c < 0x7F)
          text += char(c);
        else if (!text.empty() && text.back() != ' ')
          text += ' ';
      }
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (!text.empty()) *error += " (\"" + text + "\")";
    }
    p = Port{};
    return -1;
  }
  idle_watch(fd, on_hangup);
  return 0;
}

}  // namespace

std::string serial_device(int index) {
  if (!valid(index)) return {};
  std::string var = "TERNA_COM" + std::to_string(index + 1);
  if (const char* d = std::getenv(var.c_str()); d && *d) return d;
  return "/dev/ttyS" + std::to_string(index);
}

std::string serial_open_error(int index, int e) {
  const std::string dev = serial_device(index);
  std::string why = dev + ": " + std::strerror(e);
  if (e == EACCES) {
    struct stat st{};
    std::string group = "dialout";
    gid_t gid = 0;
    if (::stat(dev.c_str(), &st) == 0) {
      gid = st.st_gid;
      if (struct group* g = ::getgrgid(st.st_gid)) group = g->gr_name;
    }
    if (gid == 0)
      // Joining group root would hand out far more than the port.
      why += " (the device belongs to root: give it a group with a udev rule, e.g. GROUP=\"dialout\", "
             "MODE=\"0660\", or for now: sudo chmod a+rw " + dev + ")";
    else
      why += " (the device belongs to group " + group + "; join it with: usermod -aG " + group +
             " $USER, then log in again)";
  } else if (e == ENOENT) {
    why += " (no such device: is it plugged in? set TERNA_COM" + std::to_string(index + 1) +
           " to the device to use)";
  }
  return why;
}

int serial_open(int index, int stop_bits, std::string* error) {
  if (!valid(index)) return -1;
  Port& p = ports[size_t(index)];
  if (p.fd >= 0) return 0;
  p = Port{};
  std::string dev = serial_device(index);
  if (line_kind(dev) != LineKind::Device) return open_network(p, index, dev, stop_bits, error);
  // Only a terminal is a serial line: a file or another device named by
  // mistake would be written to (and a regular file never answers).
  struct stat st{};
  const bool named_file = ::stat(dev.c_str(), &st) == 0 && !S_ISCHR(st.st_mode);
  int fd = named_file ? -1 : ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && !named_file) {
    if (error) *error = serial_open_error(index, errno);
    return -1;
  }
  if (named_file || !::isatty(fd)) {
    if (fd >= 0) ::close(fd);
    if (error) {
      const std::string var = "TERNA_COM" + std::to_string(index + 1);
      const char* env = std::getenv(var.c_str());
      *error = (env && *env ? var + "=" : std::string()) + dev + ": not a serial device";
    }
    return -1;
  }
  // One program per serial line: a second host on it would take half of
  // every packet.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    if (error) {
      *error = dev + ": in use by another program";
      for (int k = 0; k < kSerialPorts; ++k)
        if (k != index && ports[size_t(k)].fd >= 0 && serial_device(k) == dev)
          *error = dev + ": in use as " + port_name(k);
    }
    return -1;
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    p.saved = t;
    p.have_saved = true;
    ::cfmakeraw(&t);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    if (stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    ::tcsetattr(fd, TCSANOW, &t);
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &bits);  // a pty has no modem lines: ignore the error
  }
  p.fd = fd;
  p.head = p.tail = 0;
  idle_watch(fd, on_hangup);
  return 0;
}

void serial_close(int index) {
  if (!valid(index)) return;
  Port& p = ports[size_t(index)];
  if (p.fd >= 0) {
    idle_unwatch(p.fd);
    if (p.have_saved) ::tcsetattr(p.fd, TCSANOW, &p.saved);
    ::close(p.fd);
  }
  p = Port{};
}

bool serial_hung_up(int index) {
  if (!valid(index)) return false;
  Port& p = ports[size_t(index)];
  if (p.fd < 0 || p.lost) return true;
  pollfd pf{p.fd, POLLIN, 0};
  if (::poll(&pf, 1, 0) < 0) return false;
  return (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int serial_reopen(int index, int stop_bits, std::string* error) {
  if (!valid(index)) return -1;
  serial_close(index);
  return serial_open(index, stop_bits, error);
}

bool serial_is_open(int index) { return valid(index) && ports[size_t(index)].fd >= 0; }

bool serial_lost(int index) {
  if (!valid(index)) return false;
  const Port& p = ports[size_t(index)];
  // A network line whose connection ended is gone once its last bytes are read.
  return p.lost || (p.dropped && p.head == p.tail);
}

std::string serial_lost_reason(int index) { return valid(index) ? ports[size_t(index)].why : std::string(); }

int serial_waiting(int index) {
  if (!valid(index)) return 0;
  Port& p = ports[size_t(index)];
  if (p.head == p.tail && !known_empty(p)) fill(p);
  if (p.head != p.tail) return p.tail - p.head;
  if (p.dropped && !p.drop_reported) {
    p.drop_reported = true;
    return 1;  // the end is waiting: the reader meets it at once
  }
  return 0;
}

int serial_buffered(int index) {
  if (!valid(index)) return 0;
  const Port& p = ports[size_t(index)];
  return p.tail - p.head;
}

bool serial_wait_input(int index, int timeout_ms) {
  if (!valid(index)) return false;
  Port& p = ports[size_t(index)];
  if (p.head != p.tail) return true;  // no clock needed
  // A deadline, not a poll timeout per turn: telnet commands wake the poll
  // without bringing data and must not stretch the wait.
  const std::int64_t deadline = timeout_ms < 0 ? -1 : real_ms() + timeout_ms;
  while (p.head == p.tail) {
    fill(p);
    if (p.head != p.tail) break;
    if (p.fd < 0) return false;
    int wait = -1;
    if (deadline >= 0) wait = int(std::max<std::int64_t>(0, deadline - real_ms()));
    pollfd pf{p.fd, POLLIN, 0};
    int r = ::poll(&pf, 1, wait);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (p.kind != LineKind::Device) continue;  // the next read tells data from the end
    if (pf.revents & (POLLERR | POLLNVAL)) return false;
    // The other end of a pty went away: nothing more will come.
    if ((pf.revents & POLLHUP) && !(pf.revents & POLLIN)) {
      lose(p);
      return false;
    }
  }
  return true;
}

int serial_getc(int index, int timeout_ms) {
  if (!serial_wait_input(index, timeout_ms)) return -1;
  Port& p = ports[size_t(index)];
  return p.buf[size_t(p.head++)];
}

int serial_write(int index, const char* data, int n) {
  if (!valid(index) || n <= 0) return 0;
  Port& p = ports[size_t(index)];
  int done = 0;
  if (p.telnet) {
    std::string wire;
    TelnetComPort::escape(data, std::size_t(n), &wire);
    std::size_t sent = send_raw(p, wire.data(), wire.size());
    // Count the data bytes whose whole encoding went out.
    for (std::size_t used = 0; done < n; ++done) {
      used += std::uint8_t(data[done]) == telnet::kIac ? 2 : 1;
      if (used > sent) break;
    }
  } else if (p.fd >= 0) {
    done = int(send_raw(p, data, std::size_t(n)));
  }
  // A short write is the failure the link reports: the end needs no second report.
  if (done < n && p.dropped) p.drop_reported = true;
  return done;
}

bool serial_is_network(int index) { return valid(index) && line_kind(serial_device(index)) != LineKind::Device; }

int serial_fd(int index) { return valid(index) ? ports[size_t(index)].fd : -1; }

void serial_watch(int index, bool on) {
  if (!valid(index)) return;
  Port& p = ports[size_t(index)];
  if (p.fd < 0) return;
  if (!on)
    idle_unwatch(p.fd);
  else if (!p.lost)
    idle_watch(p.fd, on_hangup);
}

}  // namespace platform
