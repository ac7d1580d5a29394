#include "sim/inprocess.h"

#include "platform/clock.h"

namespace sim {

void Card::attach(int zeb, std::unique_ptr<Board> b) {
  Slot& s = slots_[std::size_t(zeb & 7)];
  s.board = b.get();
  s.edge = std::move(b);
}

std::unique_ptr<Card> make_card(std::uint16_t base) {
  auto c = std::make_unique<Card>(base);
  for (int zeb = 0; zeb < 8; ++zeb) c->attach(zeb, std::make_unique<Board>(zeb));
  return c;
}

Card& CardBackend::find_card(std::uint16_t base) {
  auto& slot = cards_[base];
  if (!slot) slot = make_card(base);
  last_ = slot.get();
  return *slot;
}

int CardBackend::next_event_ms() {
  const std::int64_t now = platform::now_ms();
  int best = -1;
  for (auto& [base, c] : cards_) {
    // Boards keep their own time, whether or not the host looks at them. A
    // board that spoke up just now wakes the host at once: its output
    // holds its own timers back, so nothing else would.
    if (c->step_all(now)) best = 0;
    int d = c->next_event_ms(now);
    if (d >= 0 && (best < 0 || d < best)) best = d;
  }
  return best;
}

std::unique_ptr<platform::PortBackend> make_card_backend() { return std::make_unique<CardBackend>(); }

}  // namespace sim
