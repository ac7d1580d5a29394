// The ZIC card model: eight board slots behind three I/O ports.
//   base+0 write  control: 0x01 abort, 0x02 host strobe, 0x04 host acknowledge,
//                 0x70 ZEB select, 0x80 reset
//   base+0 read   status of the selected slot: 0x02 board request, 0x04 board acknowledge
//   base+1        data: host -> board on write, board -> host on read
//   base+2 write  second control: 0x40 hard reset
// Board to host: the board puts a byte in its slot's latch and raises its
// request; the host raises its acknowledge, reads the byte and waits for
// the request to drop; the board drops it, and loads its next byte only
// after the host has dropped its acknowledge. Host to board: the host puts a
// byte on the data port and raises the strobe; the board takes it and raises
// its acknowledge; the host drops the strobe; the board drops its acknowledge.
// Abort, reset and hard reset act on the selected board on the rising edge.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ports.h"
#include "card/edge.h"

// A board of this process (the simulator's own), known here only by pointer,
// so that the in-process card can reach its boards directly.
namespace sim {
class Board;
}

namespace card {

constexpr std::uint8_t kCtlAbort = 0x01;
constexpr std::uint8_t kCtlStrobe = 0x02;
constexpr std::uint8_t kCtlAck = 0x04;
constexpr std::uint8_t kCtlSelect = 0x70;
constexpr std::uint8_t kCtlReset = 0x80;
constexpr std::uint8_t kCtl2HardReset = 0x40;
constexpr std::uint8_t kStsRequest = 0x02;
constexpr std::uint8_t kStsAck = 0x04;

class Card {
 public:
  explicit Card(std::uint16_t base) : base_(base) {}

  std::uint16_t base() const { return base_; }
  // A board in slot zeb (nullptr: an empty slot).
  void attach(int zeb, std::unique_ptr<sim::Board> b);
  // Something else at the slot's edge (a board behind the card socket).
  void attach_edge(int zeb, std::unique_ptr<BoardEdge> e) {
    Slot& s = slots_[std::size_t(zeb & 7)];
    s.board = nullptr;
    s.edge = std::move(e);
  }
  sim::Board* board(int zeb) { return slots_[std::size_t(zeb & 7)].board; }
  BoardEdge* edge(int zeb) { return slots_[std::size_t(zeb & 7)].edge.get(); }

  // offset 0-2 from the base; other offsets read 0xFF and are counted.
  std::uint8_t read(int offset) {
    if (offset == 0) {
      update();
      return status(selected());
    }
    if (offset == 1) return selected().latch;
    ++unknown_accesses;
    return 0xFF;
  }
  void write(int offset, std::uint8_t value) {
    if (offset == 1) {
      data_in_ = value;
      return;
    }
    write_register(offset, value);
  }

  // An access through the port layer, which is then told what stays settled
  // (nothing is told when settled is nullptr).
  std::uint8_t port_in(int offset, platform::SettledCard* settled) {
    const std::uint8_t v = read(offset);
    if (settled) tell_settled(*settled);
    return v;
  }
  void port_out(int offset, std::uint8_t value, platform::SettledCard* settled) {
    write(offset, value);
    if (settled) tell_settled(*settled);
  }
  // Tells the port layer whether the selected board's status and data can
  // change before the host's next write (a handshake waiting for the host).
  void tell_settled(platform::SettledCard& out) {
    const Slot& s = selected();
    out.valid = s.edge && quiet(s);
    out.base = base_;
    out.control = control_;
    out.status = status(s);
    out.data = s.latch;
  }

  // Runs the time-driven work of every board; true when a board that had
  // nothing for the host now has something.
  bool step_all(std::int64_t now_ms);
  int next_event_ms(std::int64_t now_ms) const;
  // Some board has a byte waiting for the host.
  bool any_request() const;

  long unknown_accesses = 0;

 private:
  struct Slot {
    std::unique_ptr<BoardEdge> edge;
    sim::Board* board = nullptr;  // edge, when it is a board of this process
    bool request = false;    // board request line
    bool ack = false;        // board acknowledge line
    bool wait_ack_drop = false;
    std::uint8_t latch = 0;  // byte offered to the host
  };
  Slot& selected() { return slots_[std::size_t((control_ & kCtlSelect) >> 4)]; }
  // Neither update() nor step_all() would change anything in s, whatever
  // its board does: the card waits for the host to raise (or drop) its
  // acknowledge, and no strobe is pending. Otherwise the host's lines or
  // the board may move.
  bool quiet(const Slot& s) const {
    if (!s.edge) return true;
    const bool strobe = control_ & kCtlStrobe;
    const bool host_ack = control_ & kCtlAck;
    if (strobe != s.ack) return false;
    if (!s.request && !s.wait_ack_drop && !s.edge->may_offer()) return true;
    return s.request ? !host_ack && !s.wait_ack_drop : s.wait_ack_drop && host_ack;
  }
  static std::uint8_t status(const Slot& s) {
    return std::uint8_t((s.request ? kStsRequest : 0) | (s.ack ? kStsAck : 0));
  }
  void write_register(int offset, std::uint8_t value);
  void update();
  void offer(Slot& s);

  std::uint16_t base_;
  std::array<Slot, 8> slots_;
  std::uint8_t control_ = 0;
  std::uint8_t control2_ = 0;
  std::uint8_t data_in_ = 0;
};

}  // namespace card
