// termios serial ports with a small receive buffer per port.
#include "platform/serial.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/idle.h"

namespace platform {
namespace {

struct Port {
  int fd = -1;
  termios saved{};
  bool have_saved = false;
  std::array<unsigned char, 4096> buf{};
  int head = 0, tail = 0;
};
std::array<Port, kSerialPorts> ports;

bool valid(int i) { return i >= 0 && i < kSerialPorts; }

// Pulls whatever the line holds into the buffer without blocking.
void fill(Port& p) {
  if (p.fd < 0) return;
  if (p.head == p.tail) p.head = p.tail = 0;
  if (p.tail == int(p.buf.size())) {
    if (p.head == 0) return;
    std::memmove(p.buf.data(), p.buf.data() + p.head, size_t(p.tail - p.head));
    p.tail -= p.head;
    p.head = 0;
  }
  ssize_t n = ::read(p.fd, p.buf.data() + p.tail, p.buf.size() - size_t(p.tail));
  if (n > 0) p.tail += int(n);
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
  std::string dev = serial_device(index);
  int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = serial_open_error(index, errno);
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
  idle_watch(fd);
  return 0;
}

void serial_close(int index) {
  if (!valid(index)) return;
  Port& p = ports[size_t(index)];
  if (p.fd < 0) return;
  idle_unwatch(p.fd);
  if (p.have_saved) ::tcsetattr(p.fd, TCSANOW, &p.saved);
  ::close(p.fd);
  p.fd = -1;
  p.have_saved = false;
  p.head = p.tail = 0;
}

bool serial_hung_up(int index) {
  if (!valid(index)) return false;
  Port& p = ports[size_t(index)];
  if (p.fd < 0) return true;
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

int serial_waiting(int index) {
  if (!valid(index)) return 0;
  Port& p = ports[size_t(index)];
  if (p.head == p.tail) fill(p);
  return p.tail - p.head;
}

bool serial_wait_input(int index, int timeout_ms) {
  if (!valid(index)) return false;
  Port& p = ports[size_t(index)];
  if (p.fd < 0) return false;
  while (p.head == p.tail) {
    fill(p);
    if (p.head != p.tail) break;
    pollfd pf{p.fd, POLLIN, 0};
    int r = ::poll(&pf, 1, timeout_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || (pf.revents & (POLLERR | POLLNVAL))) return false;
    // The other end of a pty went away: nothing more will come.
    if ((pf.revents & POLLHUP) && !(pf.revents & POLLIN)) return false;
  }
  return true;
}

int serial_getc(int index, int timeout_ms) {
  if (!serial_wait_input(index, timeout_ms)) return -1;
  Port& p = ports[size_t(index)];
  return p.buf[size_t(p.head++)];
}

int serial_write(int index, const char* data, int n) {
  if (!valid(index)) return 0;
  Port& p = ports[size_t(index)];
  if (p.fd < 0) return 0;
  int done = 0;
  while (done < n) {
    ssize_t w = ::write(p.fd, data + done, size_t(n - done));
    if (w > 0) {
      done += int(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pf{p.fd, POLLOUT, 0};
      if (::poll(&pf, 1, 2000) <= 0) break;  // line stuck for 2 s: give up
      continue;
    }
    break;
  }
  return done;
}

int serial_fd(int index) { return valid(index) ? ports[size_t(index)].fd : -1; }

}  // namespace platform
