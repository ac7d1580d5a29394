// A simulated board on a serial line: every byte travels as two lower-case
// hexadecimal characters; received characters that are not hex digits are
// noise and skipped. The line is the master side of a pty (or any fd), or a
// loopback TCP port that takes one host at a time.
#pragma once
#include <memory>
#include <string>

#include "sim/board.h"

namespace sim {

class SerialLink {
 public:
  // Takes ownership of fd (non-blocking is set here).
  SerialLink(int fd, std::unique_ptr<Board> board);
  ~SerialLink();
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Opens a pty pair, sets its slave side raw and keeps it open (so that
  // the host's open and close do not disturb the line); path gets the slave's name.
  static std::unique_ptr<SerialLink> open_pty(std::unique_ptr<Board> board, std::string* path);
  // Listens on 127.0.0.1:port (0: any free port); *port gets the one bound.
  // A host that connects gets the line; a second one meanwhile is closed
  // at once; when the host leaves, the board's unsent output is lost.
  static std::unique_ptr<SerialLink> listen_tcp(std::unique_ptr<Board> board, int* port, std::string* error);

  // Moves what can be moved now: input to the board, board time, output to the line.
  void pump(std::int64_t now_ms);
  int fd() const { return fd_; }  // -1 while no host is on a TCP line
  int listen_fd() const { return listen_fd_; }
  void accept_host();  // listen_fd() is readable
  bool wants_write() const { return fd_ >= 0 && (out_pos_ < out_.size() || board_->tx_ready()); }
  int next_event_ms(std::int64_t now_ms) const;
  // A packet from the host that stops for this long in its middle is
  // dropped, half byte included: the host writes whole packets, so a gap
  // means the line broke (a serial server went away) and the next packet
  // must start clean.
  static constexpr int kRxGapMs = 500;
  Board& board() { return *board_; }

 private:
  void flush();
  void host_gone();
  int fd_;
  int slave_fd_ = -1;
  int listen_fd_ = -1;
  std::unique_ptr<Board> board_;
  static constexpr std::size_t kOutLimit = 1 << 16;
  std::string out_;
  std::size_t out_pos_ = 0;
  int nibble_ = -1;
  std::int64_t last_rx_ = 0;
};

}  // namespace sim
