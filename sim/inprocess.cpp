#include "sim/inprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"

// The card keeps its in-process boards by pointer as well as by edge; it
// knows them only by declaration, so the attach that needs the whole Board
// lives with the boards.
void card::Card::attach(int zeb, std::unique_ptr<sim::Board> b) {
  Slot& s = slots_[std::size_t(zeb & 7)];
  s.board = b.get();
  s.edge = std::move(b);
}

namespace sim {


std::unique_ptr<card::Card> make_card(std::uint16_t base) {
  auto c = std::make_unique<card::Card>(base);
  for (int zeb = 0; zeb < 8; ++zeb) c->attach(zeb, std::make_unique<Board>(zeb));
  return c;
}

card::Card& CardBackend::find_card(std::uint16_t base) {
  auto& slot = cards_[base];
  if (!slot) {
    slot = make_card(base);
    if (!first_text.empty()) {
      slot->board(0)->console_write(first_text);
      first_text.clear();
    }
  }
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

std::unique_ptr<platform::PortBackend> make_card_backend() {
  auto b = std::make_unique<CardBackend>();
  if (const char* path = std::getenv("TERNA_SIM_TEXT"); path && *path) {
    std::string error;
    if (!read_text_file(path, &b->first_text, &error)) {
      std::fprintf(stderr, "TERNA_SIM_TEXT: %s: %s\n", path, error.c_str());
      return nullptr;
    }
  }
  return b;
}

bool read_text_file(const std::string& path, std::string* text, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = std::strerror(errno);
    return false;
  }
  text->clear();
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text->append(buf, n);
  const bool ok = !std::ferror(f);
  if (!ok) *error = std::strerror(errno);
  std::fclose(f);
  return ok;
}

}  // namespace sim
