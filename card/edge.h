// The edge of a card slot: what the card model sees of a board.
#pragma once
#include <cstdint>

namespace card {

// What a card slot sees of the board plugged into it: the byte lines both
// ways, the reset and abort lines, and the board's own time. The board
// itself is one; a board reached over the card socket is another.
class BoardEdge {
 public:
  virtual ~BoardEdge() = default;
  // The next byte the board sends, if it has one.
  virtual bool tx_offer(std::uint8_t* b) const = 0;
  // The host took the byte on offer; false when it can never be taken (a
  // fault): the request stays up.
  virtual bool tx_take() = 0;
  virtual bool rx_ready() = 0;  // false: the acknowledge is withheld
  virtual void rx_byte(std::uint8_t b) = 0;
  virtual void reset_line() = 0;  // reset pulse: the board restarts, its link goes quiet
  virtual void abort_line() = 0;  // abort pulse
  // Time-driven work; the card calls it when the slot has nothing queued.
  virtual void step(std::int64_t now_ms) = 0;
  // step() looks at the time it is given (a board behind the card socket
  // keeps its time in ternasim: the card need not read the clock for it on
  // every access).
  virtual bool keeps_time() const { return true; }
  // The board may come to offer a byte without the host writing anything
  // (false: a board behind the card socket whose output goes to another
  // program, as for a download tool).
  virtual bool may_offer() const { return true; }
  virtual int next_event_ms(std::int64_t now_ms) const = 0;
  virtual bool has_output() const = 0;
};

}  // namespace card
