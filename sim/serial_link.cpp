#include "sim/serial_link.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
constexpr char kHex[] = "0123456789abcdef";
constexpr int kReadsPerPump = 64;
}  // namespace

SerialLink::SerialLink(int fd, std::unique_ptr<Board> board) : fd_(fd), board_(std::move(board)) {
  if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

SerialLink::~SerialLink() {
  if (fd_ >= 0) ::close(fd_);
  if (slave_fd_ >= 0) ::close(slave_fd_);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

std::unique_ptr<SerialLink> SerialLink::open_pty(std::unique_ptr<Board> board, std::string* path) {
  int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0) {
    if (m >= 0) ::close(m);
    return nullptr;
  }
  const char* name = ::ptsname(m);
  if (!name) {
    ::close(m);
    return nullptr;
  }
  // Copied at once, because ptsname() returns a static buffer that a later call may overwrite.
  std::string slave = name;
  int s = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s >= 0) {
    termios t{};
    if (::tcgetattr(s, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(s, TCSANOW, &t);
    }
  }
  auto link = std::make_unique<SerialLink>(m, std::move(board));
  link->slave_fd_ = s;
  if (path) *path = slave;
  return link;
}

std::unique_ptr<SerialLink> SerialLink::listen_tcp(std::unique_ptr<Board> board, int* port, std::string* error) {
  int l = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(std::uint16_t(*port));
  socklen_t len = sizeof sa;
  if (l < 0 || ::bind(l, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(l, 4) != 0 ||
      ::getsockname(l, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    // The message is built before close(), which could change errno.
    if (error) *error = "127.0.0.1 port " + std::to_string(*port) + ": " + std::strerror(errno);
    if (l >= 0) ::close(l);
    return nullptr;
  }
  *port = ntohs(sa.sin_port);
  auto link = std::make_unique<SerialLink>(-1, std::move(board));
  link->listen_fd_ = l;
  return link;
}

void SerialLink::accept_host() {
  int c = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (c < 0) return;
  // A host that closed its end just before the next one connected has not
  // been read to its end yet: it is gone, and the newcomer takes the line.
  pollfd p{fd_, POLLRDHUP, 0};
  if (fd_ >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) host_gone();
  if (fd_ >= 0) {
    ::close(c);  // one host per line: two would take each other's packets
    return;
  }
  int one = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fd_ = c;
}

void SerialLink::host_gone() {
  ::close(fd_);
  fd_ = -1;
  out_.clear();
  out_pos_ = 0;
  // A half byte from the old host must not pair with the first digit of the next one.
  nibble_ = -1;
  board_->line_dropped();
}

void SerialLink::pump(std::int64_t now_ms) {
  char buf[4096];
  // A host that floods the line is read in turns, so that the board and
  // the other lines still run between them.
  for (int reads = 0; fd_ >= 0 && reads < kReadsPerPump; ++reads) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (listen_fd_ >= 0 && (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))) {
      host_gone();
      break;
    }
    if (n <= 0) break;
    last_rx_ = now_ms;
    for (ssize_t i = 0; i < n; ++i) {
      int v = hex_value(buf[i]);
      if (v < 0) continue;
      if (nibble_ < 0) {
        nibble_ = v;
      } else {
        if (board_->rx_ready()) board_->rx_byte(std::uint8_t(nibble_ << 4 | v));
        nibble_ = -1;
      }
    }
  }
  if ((nibble_ >= 0 || board_->rx_partial()) && now_ms - last_rx_ >= kRxGapMs) {
    nibble_ = -1;
    board_->rx_abandon();
  }
  board_->step(now_ms);
  if (fd_ < 0) return;  // output waits for a host on the line
  // Encode only what the line can soon take: a board with megabytes queued
  // must not turn them all into text at once.
  while (board_->tx_ready() && out_.size() - out_pos_ < kOutLimit) {
    std::uint8_t b = board_->tx_byte();
    if (board_->faults.stick_request_after == 0) break;  // the line goes silent
    out_ += kHex[b >> 4];
    out_ += kHex[b & 0xF];
    board_->tx_pop();
  }
  flush();
}

void SerialLink::flush() {
  while (out_pos_ < out_.size()) {
    const char* d = out_.data() + out_pos_;
    const std::size_t n = out_.size() - out_pos_;
    // MSG_NOSIGNAL turns a closed connection into an error instead of SIGPIPE; send() works only
    // on sockets, so the pty needs write().
    ssize_t w = listen_fd_ >= 0 ? ::send(fd_, d, n, MSG_NOSIGNAL) : ::write(fd_, d, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && listen_fd_ >= 0 && errno != EAGAIN) {
      host_gone();
      return;
    }
    if (w <= 0) break;  // the line is full: try again when it drains
    out_pos_ += std::size_t(w);
  }
  if (out_pos_ == out_.size()) {
    out_.clear();
    out_pos_ = 0;
  }
}

int SerialLink::next_event_ms(std::int64_t now_ms) const {
  int best = board_->next_event_ms(now_ms);
  if (nibble_ >= 0 || board_->rx_partial()) {
    // With last_rx_ at 1000 and now_ms at 1200 this gives 300 ms; once the gap has passed it gives
    // 0, so that pump() runs at once.
    const std::int64_t due = last_rx_ + kRxGapMs;
    const int d = due > now_ms ? int(due - now_ms) : 0;
    if (best < 0 || d < best) best = d;
  }
  return best;
}

}  // namespace sim
