// The simulated card inside the host's own process, as a port backend: a
// card appears at each base address (a multiple of 8) the program touches,
// with a board in every one of its eight slots. Time-driven board work runs
// when the host touches the card, and next_event_ms() tells the host's idle
// wait when a board next has something to do.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/ports.h"
#include "sim/board.h"
#include "card/card.h"

namespace sim {

class CardBackend final : public platform::PortBackend {
 public:
  std::uint8_t in(std::uint16_t port) override {
    return card(std::uint16_t(port & ~7u)).port_in(port & 7, settled);
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    card(std::uint16_t(port & ~7u)).port_out(port & 7, value, settled);
  }
  int next_event_ms() override;

  // The card at base (created on first use).
  card::Card& card(std::uint16_t base) {
    if (last_ && last_->base() == base) return *last_;
    return find_card(base);
  }
  template <typename F>
  void for_each_card(F f) {
    for (auto& [base, c] : cards_) f(*c);
  }
  // Console text that board 0 of the first card created writes at start.
  std::string first_text;

 private:
  card::Card& find_card(std::uint16_t base);
  std::map<std::uint16_t, std::unique_ptr<card::Card>> cards_;
  card::Card* last_ = nullptr;
};

// Factory for platform::ports_open. With TERNA_SIM_TEXT=FILE, board 0 of
// the first card the program touches writes FILE to its console once at
// start (throughput tests, as ternasim's --text); nullptr, after a message
// on standard error, when FILE cannot be read.
std::unique_ptr<platform::PortBackend> make_card_backend();
// The whole of the file at path into *text; false with *error otherwise.
bool read_text_file(const std::string& path, std::string* text, std::string* error);
// A new card at base with a monitor board in every slot.
std::unique_ptr<card::Card> make_card(std::uint16_t base);

}  // namespace sim
