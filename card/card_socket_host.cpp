// Host end of the card socket: the card model of this process with every
// present board a RemoteBoard, which keeps the board's output that came
// over the socket and its credit for host bytes. Port accesses never wait
// for the socket, except where the in-process card would already have had
// the answer: a byte the board has queued behind what arrived, credit the
// board has not yet returned, a message half read. A ternasim that takes
// nothing for kWaitMs, or sends a board's output past its window, is a
// broken link: the card is lost and says why.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <map>
#include <poll.h>
#include <unistd.h>

#include "platform/idle.h"
#include "card/card.h"
#include "card/card_socket.h"

namespace card {
namespace {

using Clock = std::chrono::steady_clock;

// How long a port access waits for what the board already has on its way
// before it reads as absent (a stopped ternasim must not freeze the host).
constexpr int kWaitMs = 2000;
// Port accesses look at the socket once in this many while nothing is due
// (a wake-up from the idle wait reads it at once).
constexpr unsigned kPumpEvery = 64;
// Host bytes are sent once this many are batched (or when the host idles,
// or waits for the board).
constexpr std::size_t kSendBatch = 32 * 1024;
// A read of the socket takes at most this many chunks: a far end that
// floods it cannot hold the host in one read.
constexpr int kReadChunks = 16;

class SocketCardBackend;

class RemoteBoard final : public BoardEdge {
 public:
  RemoteBoard(SocketCardBackend& conn, std::uint16_t addr) : conn_(conn), addr_(addr) {}

  bool tx_offer(std::uint8_t* b) const override {
    if (!tx_ready()) return false;
    *b = tx_[head_];
    return true;
  }
  bool tx_take() override {
    if (stuck_ && head_ + 1 == tx_.size()) return false;
    tx_pop();
    return true;
  }
  bool rx_ready() override;
  void rx_byte(std::uint8_t b) override;
  void reset_line() override;
  void abort_line() override;
  void step(std::int64_t now_ms) override;
  bool keeps_time() const override { return false; }
  // Output comes only to the host that serves the board.
  bool may_offer() const override { return claim_answer == 0 || tx_ready(); }
  int next_event_ms(std::int64_t) const override { return -1; }
  bool has_output() const override { return tx_ready(); }

  // What the socket brought for this board.
  // false: the board's output went past its window (a protocol fault).
  bool output(std::span<const std::uint8_t> bytes, bool more);
  bool stuck(std::uint8_t b);
  void credit(std::uint32_t limit, bool final) {
    limit_ = limit;
    final_ = final;
  }
  void was_reset();
  bool credit_known() const { return sent_ < limit_ || final_; }
  bool output_settled() const { return tx_ready() || !more_; }
  unsigned long resets_by_others() const { return resets_by_others_; }
  // The answer to this host's claim: kNoAnswer, 0 it serves the board,
  // otherwise the pid of the program that does (kUnknownPid: not told).
  static constexpr long kNoAnswer = -1, kUnknownPid = -2;
  long claim_answer = kNoAnswer;
  // Another program's load into the board began (pid) or ended (0). A load
  // that began and ended before the host asked is still told once.
  void loading(long pid) {
    if (pid == 0 && loader_ != 0 && !loader_told_) {
      end_untold_ = true;
      return;
    }
    loader_ = pid;
    loader_told_ = false;
    end_untold_ = false;
  }
  long loader() {
    const long pid = loader_;
    loader_told_ = true;
    if (end_untold_) {
      end_untold_ = false;
      loader_ = 0;
    }
    return pid;
  }

 private:
  bool tx_ready() const { return head_ < tx_.size(); }
  void tx_pop();
  void report_taken();

  SocketCardBackend& conn_;
  std::uint16_t addr_;
  std::vector<std::uint8_t> tx_;  // board output not yet taken by the card
  std::size_t head_ = 0;
  bool stuck_ = false;  // the last byte of tx_ stays offered for ever
  bool more_ = false;   // the board has more queued behind tx_
  std::uint32_t taken_ = 0;  // taken by the card, not yet reported
  std::uint32_t sent_ = 0, limit_ = 0;  // host bytes sent in all, credit limit
  bool final_ = false;
  int resets_ = 0;  // resets sent and not yet answered
  long loader_ = 0;  // pid of another program loading into the board, 0: none
  bool loader_told_ = false, end_untold_ = false;
  unsigned long resets_by_others_ = 0;
};

class SocketCardBackend final : public platform::PortBackend {
 public:
  explicit SocketCardBackend(int fd) : fd_(fd) {}

  std::uint8_t in(std::uint16_t port) override {
    return card(std::uint16_t(port & ~7u)).port_in(port & 7, settled);
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    card(std::uint16_t(port & ~7u)).port_out(port & 7, value, settled);
  }
  ~SocketCardBackend() override {
    flush();  // the last bytes a tool sent before it ended still go out
    ::close(fd_);
  }

  int wake_fd() const override { return dead_ ? -1 : fd_; }
  void drain_wake() override {
    pump(true);
    news_ = false;  // the pass this wake-up brings sees all of it
  }
  int next_event_ms() override {
    flush();
    if (news_) {
      news_ = false;
      return 0;
    }
    return -1;
  }
  bool lost() const override { return dead_; }
  std::string lost_reason() const override { return why_; }
  unsigned long resets_by_others(std::uint16_t addr, bool settle) override {
    if (settle) {
      // A hello is answered after everything ternasim queued for us before it.
      hello_seen_ = false;
      send(wire::kHello, 0, {reinterpret_cast<const std::uint8_t*>(wire::kMagic), sizeof wire::kMagic - 1});
      wait([this] { return hello_seen_; });
    }
    auto it = boards_.find(addr);
    return it == boards_.end() ? 0 : it->second->resets_by_others();
  }
  void send_pending() override { flush(); }
  void unit_sent() override {
    if (split_) flush();
  }
  int claim_board(std::uint16_t addr, std::string* why) override;
  long board_loader(std::uint16_t addr) override {
    auto it = boards_.find(addr);
    return it == boards_.end() ? 0 : it->second->loader();
  }

  bool hello(std::string* error);

  // For the boards.
  void send(std::uint8_t type, std::uint16_t addr, std::span<const std::uint8_t> p = {}) {
    wire::append(out_, type, addr, p);
    last_data_ = std::string::npos;
  }
  void send_u32(std::uint8_t type, std::uint16_t addr, std::uint32_t v) {
    wire::append_u32(out_, type, addr, v);
    last_data_ = std::string::npos;
  }
  void send_byte(std::uint16_t addr, std::uint8_t b);
  void flush();
  void pump(bool force);
  // Reads the socket until done() holds, the far end is gone, or kWaitMs passed.
  template <typename Done>
  void wait(Done done) {
    const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
    flush();
    while (!dead_ && !done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, int(left) + 1) < 0 && errno != EINTR) return;
      receive();
    }
  }
  void news() { news_ = true; }
  // The link is given up: nothing more is sent or read. The next pass must
  // see it even when this happened inside the idle wait's own flush.
  void fail(std::string why = {}) {
    if (!dead_ && why_.empty()) why_ = std::move(why);
    dead_ = true;
    news_ = true;
  }

 private:
  Card& card(std::uint16_t base) {
    if (last_ && last_->base() == base) return *last_;
    auto& c = cards_[base];
    if (!c) c = new_card(base);
    last_ = c.get();
    return *c;
  }
  std::unique_ptr<Card> new_card(std::uint16_t base);
  void receive();
  void dispatch(const wire::Message& m);

  int fd_;
  bool dead_ = false;
  std::string why_;  // what broke the link, when the far end did not just close
  bool news_ = false;
  bool hello_seen_ = false;
  std::string out_, in_;
  std::size_t in_pos_ = 0;
  std::size_t last_data_ = std::string::npos;  // header of the 'D' being extended
  // A full batch went out in the middle of what the program was sending:
  // the board's other programs wait for the rest, which goes out as soon
  // as the piece is complete (unit_sent).
  bool split_ = false;
  unsigned idle_steps_ = 0;
  std::size_t out_at_pump_ = 0;  // out_'s size at the last pump
  platform::EmptyMark emptied_;  // receive() left the socket empty
  std::map<std::uint16_t, std::unique_ptr<Card>> cards_;
  Card* last_ = nullptr;
  std::map<std::uint16_t, RemoteBoard*> boards_;
  // Boards of a card whose 'P' came, until new_card puts them in their slots.
  std::map<std::uint16_t, std::array<std::unique_ptr<RemoteBoard>, 8>> staged_;
};

void RemoteBoard::report_taken() {
  if (taken_ == 0) return;
  conn_.send_u32(wire::kTook, addr_, taken_);
  taken_ = 0;
}

void RemoteBoard::tx_pop() {
  ++taken_;
  if (++head_ == tx_.size()) {
    tx_.clear();
    head_ = 0;
    // Everything that came is taken: say so with the next batch, so that
    // the board's own timers run again.
    report_taken();
  } else if (taken_ >= wire::kOutputWindow / 2) {
    report_taken();
    conn_.flush();
  }
}

bool RemoteBoard::rx_ready() {
  if (conn_.lost()) return false;  // nothing reaches the board any more
  if (sent_ < limit_) return true;
  if (!final_) conn_.wait([this] { return credit_known(); });
  return sent_ < limit_;
}

void RemoteBoard::rx_byte(std::uint8_t b) {
  ++sent_;
  conn_.send_byte(addr_, b);
}

void RemoteBoard::reset_line() {
  tx_.clear();
  head_ = 0;
  stuck_ = more_ = false;
  taken_ = 0;  // the board drops what it had queued; nothing to report
  ++resets_;
  conn_.send(wire::kReset, addr_);
  conn_.flush();
}

void RemoteBoard::abort_line() {
  conn_.send(wire::kAbort, addr_);
  conn_.flush();
}

void RemoteBoard::step(std::int64_t) {
  if (!tx_ready() && more_) {
    report_taken();
    conn_.wait([this] { return output_settled(); });
    if (!tx_ready()) more_ = false;  // it did not come: the board is gone or stopped
    return;
  }
  conn_.pump(false);
}

bool RemoteBoard::output(std::span<const std::uint8_t> bytes, bool more) {
  if (resets_ > 0) return true;  // sent before our reset reached the board
  // A ternasim sends no more than the window: what we hold never grows past it.
  const std::size_t held = tx_.size() - head_;
  if (bytes.size() > wire::kOutputWindow - std::min<std::size_t>(held, wire::kOutputWindow)) return false;
  if (bytes.empty()) return true;
  if (!tx_ready()) conn_.news();
  tx_.insert(tx_.end(), bytes.begin(), bytes.end());
  more_ = more;
  return true;
}

bool RemoteBoard::stuck(std::uint8_t b) {
  if (resets_ > 0) return true;
  // One byte sticks, behind output within the window.
  if (stuck_ || tx_.size() - head_ >= wire::kOutputWindow) return false;
  if (!tx_ready()) conn_.news();
  tx_.push_back(b);
  stuck_ = true;
  more_ = false;
  return true;
}

void RemoteBoard::was_reset() {
  if (resets_ > 0) {
    --resets_;
    return;
  }
  // Another host reset the board: what we hold of it is stale.
  ++resets_by_others_;
  tx_.clear();
  head_ = 0;
  stuck_ = more_ = false;
  taken_ = 0;
}

void SocketCardBackend::send_byte(std::uint16_t addr, std::uint8_t b) {
  // Consecutive bytes to one board travel in one 'D'.
  if (last_data_ != std::string::npos) {
    auto* h = reinterpret_cast<std::uint8_t*>(out_.data()) + last_data_;
    const std::size_t n = std::size_t(h[3]) << 8 | h[4];
    if (std::uint16_t(h[1] << 8 | h[2]) == addr && n < wire::kMaxPayload) {
      out_.push_back(char(b));
      h = reinterpret_cast<std::uint8_t*>(out_.data()) + last_data_;
      h[3] = std::uint8_t((n + 1) >> 8);
      h[4] = std::uint8_t(n + 1);
      if (out_.size() >= kSendBatch) {
        flush();
        split_ = true;
      }
      return;
    }
  }
  const std::size_t at = out_.size();
  wire::append(out_, wire::kData, addr, std::span<const std::uint8_t>(&b, 1));
  last_data_ = at;
}

void SocketCardBackend::flush() {
  std::size_t done = 0;
  while (!dead_ && done < out_.size()) {
    const ssize_t w = ::send(fd_, out_.data() + done, out_.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A ternasim that stopped reading must not hold the host in send().
      pollfd p{fd_, POLLOUT, 0};
      int r;
      while ((r = ::poll(&p, 1, kWaitMs)) < 0 && errno == EINTR) {
      }
      if (r == 0) fail("the card socket took nothing for 2 s");
      if (r < 0) fail();
      continue;
    }
    if (w <= 0) {
      fail();
      break;
    }
    done += std::size_t(w);
  }
  out_.clear();
  last_data_ = std::string::npos;
  split_ = false;
}

void SocketCardBackend::pump(bool force) {
  if (!force && ++idle_steps_ % kPumpEvery != 0) return;
  // Bytes the host is still adding to go out with the rest of their batch
  // (a packet in one message); a batch that stopped growing goes now.
  if (force || out_.size() == out_at_pump_) flush();
  out_at_pump_ = out_.size();
  // The socket read empty since the last wait, moments ago: the next wait
  // sees what comes (and a stalled access waits on the socket itself).
  if (!force && emptied_.fresh()) return;
  receive();
  // A message is sent whole: one that arrived in part is on its way.
  if (in_pos_ < in_.size()) wait([this] { return in_pos_ == in_.size(); });
}

void SocketCardBackend::receive() {
  char buf[65536];
  bool empty = false;
  // Each chunk's messages are handled before the next is read: the buffer
  // holds at most one message in part behind a chunk.
  for (int chunk = 0; chunk < kReadChunks && !dead_; ++chunk) {
    const ssize_t r = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      empty = true;
      break;
    }
    if (r <= 0) {
      fail();  // ternasim went away
      break;
    }
    in_.append(buf, std::size_t(r));
    wire::Message m;
    while (!dead_ && wire::next(in_, &in_pos_, &m)) dispatch(m);
    in_.erase(0, in_pos_);
    in_pos_ = 0;
    if (std::size_t(r) < sizeof buf) {
      empty = true;
      break;
    }
  }
  // A flood left unread is read on the next turn, which comes at once.
  if (empty) {
    emptied_.set();
  } else {
    emptied_.clear();
    news_ = true;
  }
}

void SocketCardBackend::dispatch(const wire::Message& m) {
  if (m.type == wire::kHello) {
    hello_seen_ = m.payload.size() == sizeof wire::kMagic - 1 &&
                  std::memcmp(m.payload.data(), wire::kMagic, m.payload.size()) == 0;
    return;
  }
  if (m.type == wire::kPresent) {
    const std::uint16_t base = m.addr & ~7u;
    auto& slots = staged_[base];
    const std::uint8_t mask = m.payload.empty() ? 0 : m.payload[0];
    for (int z = 0; z < 8; ++z) {
      if (!(mask & (1u << z))) continue;
      const auto addr = std::uint16_t(base | z);
      slots[std::size_t(z)] = std::make_unique<RemoteBoard>(*this, addr);
      boards_[addr] = slots[std::size_t(z)].get();
    }
    return;
  }
  auto it = boards_.find(m.addr);
  if (it == boards_.end()) return;
  RemoteBoard& b = *it->second;
  switch (m.type) {
    case wire::kData:
    case wire::kDataMore:
      if (!b.output(m.payload, m.type == wire::kDataMore)) fail("a board's output went past its window");
      break;
    case wire::kStuck:
      if (!m.payload.empty() && !b.stuck(m.payload[0])) fail("a board's output went past its window");
      break;
    case wire::kCredit:
      b.credit(wire::get_u32(m.payload), m.payload.size() > 4 && m.payload[4] != 0);
      break;
    case wire::kReset:
      b.was_reset();
      break;
    case wire::kClaim:
      if (m.payload.size() >= 5) {
        const long pid = long(wire::get_u32(m.payload.subspan(1)));
        b.claim_answer = m.payload[0] == 0 ? 0 : pid > 0 ? pid : RemoteBoard::kUnknownPid;
      }
      break;
    case wire::kLoading:
      b.loading(long(wire::get_u32(m.payload)));
      break;
    default:
      break;
  }
}

int SocketCardBackend::claim_board(std::uint16_t addr, std::string* why) {
  card(std::uint16_t(addr & ~7u));  // the card is opened first: its boards are known then
  auto it = boards_.find(addr);
  if (it == boards_.end()) return 0;  // an empty slot: nothing to serve
  RemoteBoard& b = *it->second;
  b.claim_answer = RemoteBoard::kNoAnswer;
  send(wire::kClaim, addr);
  wait([&] { return b.claim_answer != RemoteBoard::kNoAnswer; });
  if (b.claim_answer == 0) return 0;
  if (why) {
    char text[96];
    if (b.claim_answer > 0)
      std::snprintf(text, sizeof text, "board %d is in use by another program (pid %ld)", addr & 7, b.claim_answer);
    else if (b.claim_answer == RemoteBoard::kUnknownPid)
      std::snprintf(text, sizeof text, "board %d is in use by another program", addr & 7);
    else
      std::snprintf(text, sizeof text, "board %d: the card's ternasim does not answer", addr & 7);
    *why = text;
  }
  return -1;
}

bool SocketCardBackend::hello(std::string* error) {
  send(wire::kHello, 0, {reinterpret_cast<const std::uint8_t*>(wire::kMagic), sizeof wire::kMagic - 1});
  wait([this] { return hello_seen_; });
  if (hello_seen_) return true;
  if (error) *error = dead_ ? "it closed the connection" : "it does not answer as a ternasim of this build";
  return false;
}

std::unique_ptr<Card> SocketCardBackend::new_card(std::uint16_t base) {
  auto card = std::make_unique<Card>(base);
  send(wire::kOpen, base);
  wait([&] { return staged_.count(base) != 0; });
  auto it = staged_.find(base);
  if (it == staged_.end()) return card;  // no answer: a card with empty slots
  for (int z = 0; z < 8; ++z)
    if (it->second[std::size_t(z)]) card->attach_edge(z, std::move(it->second[std::size_t(z)]));
  staged_.erase(it);
  return card;
}

}  // namespace

std::unique_ptr<platform::PortBackend> card_socket_client(int fd, std::string* error) {
  auto backend = std::make_unique<SocketCardBackend>(fd);
  if (!backend->hello(error)) return nullptr;
  return backend;
}

}  // namespace card
