#include "sim/serial_link.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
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
}  // namespace

SerialLink::SerialLink(int fd, std::unique_ptr<Board> board) : fd_(fd), board_(std::move(board)) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

SerialLink::~SerialLink() {
  ::close(fd_);
  if (slave_fd_ >= 0) ::close(slave_fd_);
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

void SerialLink::pump(std::int64_t now_ms) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) break;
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
  board_->step(now_ms);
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
    ssize_t w = ::write(fd_, out_.data() + out_pos_, out_.size() - out_pos_);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;  // the pty is full: try again when it drains
    out_pos_ += std::size_t(w);
  }
  if (out_pos_ == out_.size()) {
    out_.clear();
    out_pos_ = 0;
  }
}

int SerialLink::next_event_ms(std::int64_t now_ms) const { return board_->next_event_ms(now_ms); }

}  // namespace sim
