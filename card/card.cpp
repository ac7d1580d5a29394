// Register-level model of the ZIC card and its two byte handshakes.
#include "card/card.h"

#include "platform/clock.h"

namespace card {

void Card::offer(Slot& s) {
  if (!s.request && !s.wait_ack_drop && s.edge && s.edge->tx_offer(&s.latch)) s.request = true;
}

// Recomputes the lines of the selected slot after a register access.
void Card::update() {
  Slot& s = selected();
  if (!s.edge) return;
  const bool strobe = control_ & kCtlStrobe;
  const bool host_ack = control_ & kCtlAck;
  // Host to board.
  if (strobe && !s.ack && s.edge->rx_ready()) {
    s.edge->rx_byte(data_in_);
    s.ack = true;
  } else if (!strobe && s.ack) {
    s.ack = false;
  }
  // Board to host.
  if (s.request && host_ack) {
    // A stuck byte (fault) keeps the request up for ever.
    if (s.edge->tx_take()) {
      s.request = false;
      s.wait_ack_drop = true;
    }
  } else if (s.wait_ack_drop && !host_ack) {
    s.wait_ack_drop = false;
  }
  if (!s.request && !s.wait_ack_drop) {
    // The board's own time runs only when it has nothing queued.
    if (!s.edge->tx_offer(&s.latch)) {
      s.edge->step(s.edge->keeps_time() ? platform::now_ms() : 0);
      if (!s.edge->tx_offer(&s.latch)) return;
    }
    s.request = true;
  }
}

void Card::write_register(int offset, std::uint8_t value) {
  switch (offset) {
    case 0: {
      const std::uint8_t rising = std::uint8_t(value & ~control_);
      const std::uint8_t old_select = control_ & kCtlSelect;
      control_ = value;
      if ((value & kCtlSelect) != old_select) {
        // The host's strobe and acknowledge now go to another slot; the
        // old slot sees them drop.
        Slot& old = slots_[std::size_t(old_select >> 4)];
        old.ack = false;
        if (old.request == false) old.wait_ack_drop = false;
      }
      Slot& s = selected();
      if (s.edge) {
        if (rising & kCtlReset) {
          s.edge->reset_line();
          s.request = s.ack = s.wait_ack_drop = false;
        }
        if (rising & kCtlAbort) s.edge->abort_line();
      }
      update();
      return;
    }
    case 2: {
      const std::uint8_t rising = std::uint8_t(value & ~control2_);
      control2_ = value;
      Slot& s = selected();
      if ((rising & kCtl2HardReset) && s.edge) {
        s.edge->reset_line();
        s.request = s.ack = s.wait_ack_drop = false;
      }
      return;
    }
    default:
      ++unknown_accesses;
      return;
  }
}

bool Card::step_all(std::int64_t now_ms) {
  bool news = false;
  for (auto& s : slots_) {
    if (!s.edge) continue;
    const bool had = s.edge->has_output();
    s.edge->step(now_ms);
    news = news || (!had && s.edge->has_output());
    if (&s != &selected() || (!s.request && !s.wait_ack_drop)) {
      if (&s != &selected()) s.wait_ack_drop = false;
      offer(s);
    }
  }
  return news;
}

int Card::next_event_ms(std::int64_t now_ms) const {
  int best = -1;
  for (const auto& s : slots_) {
    if (!s.edge) continue;
    int d = s.edge->next_event_ms(now_ms);
    if (d >= 0 && (best < 0 || d < best)) best = d;
  }
  return best;
}

bool Card::any_request() const {
  for (const auto& s : slots_)
    if (s.request || (s.edge && s.edge->has_output())) return true;
  return false;
}

}  // namespace card
