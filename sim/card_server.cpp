// ternasim's end of the card socket: hosts connect, open cards, and trade
// the bytes at their boards' edges. Nothing here blocks: what a host cannot
// take yet waits in its queue, and its board's output is bounded by the
// output window. A board takes one program's packet or load block at a
// time; what others send meanwhile waits, within their credit.
// A host that keeps asking but never reads the answers is
// dropped once its queue passes kMaxQueued: it cannot grow this process.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "sim/card_server.h"

namespace sim {

namespace {
// What may wait for one host: every board's output window and then some
// for the small replies (credit, resets, hellos).
constexpr std::size_t kMaxQueued = 4u << 20;
// A read of one host takes at most this many chunks per turn, so that a
// host that floods the socket leaves the others their turn.
constexpr int kReadChunks = 16;
}  // namespace

CardServer::~CardServer() {
  for (auto& c : clients_)
    if (c->fd >= 0) ::close(c->fd);
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    ::unlink(path_.c_str());
  }
}

bool CardServer::listen(const std::string& path, std::string* error) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  if (path.size() >= sizeof sa.sun_path) {
    if (error) *error = "socket path too long";
    return false;
  }
  // The socket is bound under a name of its own and renamed into place once
  // it listens: a host that starts as soon as the path is there (a script
  // that waits for it) is never refused.
  std::string bound = path + "." + std::to_string(::getpid());
  if (bound.size() >= sizeof sa.sun_path) bound = path;
  std::memcpy(sa.sun_path, bound.c_str(), bound.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  ::unlink(bound.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 8) != 0 ||
      (bound != path && ::rename(bound.c_str(), path.c_str()) != 0)) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    if (bound != path) ::unlink(bound.c_str());
    return false;
  }
  listen_fd_ = fd;
  path_ = path;
  return true;
}

void CardServer::adopt(int fd) {
  auto c = std::make_unique<Client>();
  c->fd = fd;
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) c->pid = cred.pid;
  clients_.push_back(std::move(c));
}

std::size_t CardServer::hosts() const {
  return std::size_t(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->fd >= 0; }));
}

bool CardServer::has_pending(const Client& c) {
  for (const auto& [addr, hs] : c.slots)
    if (hs.pending_pos < hs.pending.size()) return true;
  return false;
}

void CardServer::poll_fds(std::vector<pollfd>* fds) const {
  fds->push_back({listen_fd_, POLLIN, 0});
  for (const auto& c : clients_)
    fds->push_back({c->fd, short(POLLIN | (c->out_pos < c->out.size() ? POLLOUT : 0)), 0});
}

Board* CardServer::board_at(std::uint16_t addr) { return cards_.card(std::uint16_t(addr & ~7u)).board(addr & 7); }

void CardServer::serve(const std::vector<pollfd>& fds, std::size_t first) {
  // The hosts as they were polled; accepting and dropping come after.
  std::vector<Client*> polled;
  for (auto& c : clients_) polled.push_back(c.get());
  if (first < fds.size() && (fds[first].revents & POLLIN)) {
    for (;;) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) break;
      adopt(fd);
    }
  }
  for (std::size_t i = 0; i < polled.size() && first + 1 + i < fds.size(); ++i) {
    Client& c = *polled[i];
    const short ev = fds[first + 1 + i].revents;
    if (ev & POLLOUT) flush(c);
    if (!(ev & (POLLIN | POLLHUP | POLLERR))) continue;
    bool gone = false;
    char buf[65536];
    for (int chunk = 0; chunk < kReadChunks && c.fd >= 0;) {
      const ssize_t r = ::recv(c.fd, buf, sizeof buf, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (r <= 0) {
        gone = true;
        break;
      }
      ++chunk;
      // Each chunk is handled before the next is read: what waits is at
      // most one message in part.
      c.in.append(buf, std::size_t(r));
      std::size_t pos = 0;
      card::wire::Message m;
      while (c.fd >= 0 && card::wire::next(c.in, &pos, &m)) handle(c, m);
      c.in.erase(0, pos);
      if (c.out.size() - c.out_pos > kMaxQueued) {
        ::close(c.fd);  // it reads nothing of what it asks for
        c.fd = -1;
      }
      if (std::size_t(r) < sizeof buf) break;  // all there was; the next poll tells of more
    }
    if (gone || c.closed || c.fd < 0) drop(c);
  }
  pump();
}

void CardServer::handle(Client& c, const card::wire::Message& m) {
  if (m.type == card::wire::kHello) {
    if (m.payload.size() != sizeof card::wire::kMagic - 1 ||
        std::memcmp(m.payload.data(), card::wire::kMagic, m.payload.size()) != 0) {
      ::close(c.fd);  // another protocol: nothing it says can be read
      c.fd = -1;
      return;
    }
    c.hello = true;
    card::wire::append(c.out, card::wire::kHello, 0,
                 {reinterpret_cast<const std::uint8_t*>(card::wire::kMagic), sizeof card::wire::kMagic - 1});
    return;
  }
  if (!c.hello) return;
  if (m.type == card::wire::kOpen) {
    open_card(c, std::uint16_t(m.addr & ~7u));
    return;
  }
  if (m.type == card::wire::kClaim) {
    claim(c, m.addr);
    return;
  }
  auto hs = c.slots.find(m.addr);
  Board* b = hs == c.slots.end() ? nullptr : board_at(m.addr);
  if (!b) return;
  switch (m.type) {
    case card::wire::kData: {
      // Bytes past the credit the host was given are not the board's to
      // take: they are dropped, so that a host that ignores its credit
      // cannot grow what waits here.
      HostSlot& h = hs->second;
      const std::uint32_t allowed = h.limit > h.received ? h.limit - h.received : 0;
      const std::size_t kept = std::min<std::size_t>(m.payload.size(), allowed);
      h.received += std::uint32_t(m.payload.size());
      h.pending.append(reinterpret_cast<const char*>(m.payload.data()), kept);
      // Credit never lets more than the window wait: a host past it does
      // not keep to the protocol and is dropped before it grows us.
      if (hs->second.pending.size() - hs->second.pending_pos > card::wire::kInputWindow) {
        ::close(c.fd);
        c.fd = -1;
        return;
      }
      feed(m.addr, *b);
      grant(c, m.addr, h, *b);
      break;
    }
    case card::wire::kTook: {
      Line& o = lines_[m.addr];
      if (o.owner != &c) break;
      const std::uint32_t n = std::min(card::wire::get_u32(m.payload), o.sent);
      for (std::uint32_t i = 0; i < n && b->tx_ready(); ++i) b->tx_pop();
      o.sent -= n;
      break;
    }
    case card::wire::kReset: {
      b->reset_line();
      Line& o = lines_[m.addr];
      o.sent = 0;
      o.stuck_sent = false;
      // What anyone sent before the reset is stale: a packet cut by it is
      // not finished with the bytes of a new one.
      o.feeding = nullptr;
      for (auto& other : clients_) {
        auto it = other->slots.find(m.addr);
        if (it == other->slots.end()) continue;
        it->second.pending.clear();
        it->second.pending_pos = 0;
      }
      set_loader(m.addr, o, nullptr);
      card::wire::append(c.out, card::wire::kReset, m.addr);
      // Every other host of the board hears of it: the owner drops what it
      // holds of its output, a download tool knows its load was cut.
      for (auto& other : clients_)
        if (other.get() != &c && other->fd >= 0 && other->slots.count(m.addr))
          card::wire::append(other->out, card::wire::kReset, m.addr);
      grant(c, m.addr, hs->second, *b);
      break;
    }
    case card::wire::kAbort:
      b->abort_line();
      break;
    default:
      break;
  }
}

void CardServer::open_card(Client& c, std::uint16_t base) {
  card::Card& card = cards_.card(base);
  std::uint8_t mask = 0;
  for (int z = 0; z < 8; ++z)
    if (card.board(z)) mask = std::uint8_t(mask | 1u << z);
  card::wire::append(c.out, card::wire::kPresent, base, std::span<const std::uint8_t>(&mask, 1));
  for (int z = 0; z < 8; ++z) {
    Board* b = card.board(z);
    if (!b) continue;
    const auto addr = std::uint16_t(base | z);
    HostSlot& hs = c.slots[addr];
    grant(c, addr, hs, *b);
    lines_[addr];
  }
}

void CardServer::claim(Client& c, std::uint16_t addr) {
  if (!c.slots.count(addr) || !board_at(addr)) return;  // not opened, or no board there
  Line& l = lines_[addr];
  // A host that connects again (after its link broke) takes its boards
  // back from its old connection, whose end ternasim may not have seen yet.
  if (l.owner && l.owner != &c && c.pid > 0 && l.owner->pid == c.pid) l.owner = nullptr;
  const bool refused = l.owner && l.owner != &c;
  if (!l.owner) {
    // Output that waited on the board while nobody served it goes out now.
    l.owner = &c;
    l.sent = 0;
    l.stuck_sent = false;
  }
  const long pid = refused ? l.owner->pid : 0;
  const std::uint8_t v[5] = {std::uint8_t(refused), std::uint8_t(pid >> 24), std::uint8_t(pid >> 16),
                             std::uint8_t(pid >> 8), std::uint8_t(pid)};
  card::wire::append(c.out, card::wire::kClaim, addr, v);
  if (!refused && l.loader) card::wire::append_u32(c.out, card::wire::kLoading, addr, std::uint32_t(l.loader->pid));
}

// Gives the board the bytes that wait, one program's packet or load block
// at a time: a unit begun is finished (or its program gone) before another
// program's bytes go in, and programs take turns between units.
void CardServer::feed(std::uint16_t addr, Board& b) {
  Line& l = lines_[addr];
  for (;;) {
    if (!l.feeding) l.feeding = next_sender(addr, l.last_fed);
    if (!l.feeding) return;
    Client& c = *l.feeding;
    HostSlot& hs = c.slots[addr];
    const std::uint64_t closed_before = b.loads_closed();
    bool ended = false;
    while (!ended && hs.pending_pos < hs.pending.size()) {
      const auto byte = std::uint8_t(hs.pending[hs.pending_pos++]);
      // Credit keeps each program within what the board takes; past a
      // fault that withholds the acknowledge, what it takes not is lost.
      if (b.rx_ready()) b.rx_byte(byte);
      if (b.rx_in_load() && &c != l.owner && c.fd >= 0) set_loader(addr, l, &c);
      ended = !b.rx_partial();
    }
    if (hs.pending_pos == hs.pending.size()) {
      hs.pending.clear();
      hs.pending_pos = 0;
    } else if (hs.pending_pos >= card::wire::kInputWindow / 4) {
      hs.pending.erase(0, hs.pending_pos);
      hs.pending_pos = 0;
    }
    if (l.loader == &c && b.loads_closed() != closed_before) set_loader(addr, l, nullptr);
    if (!ended) {
      if (c.fd >= 0) return;  // the rest of its unit is on its way
      // Its program is gone halfway through: the board forgets the piece.
      b.rx_abandon();
    }
    l.last_fed = &c;
    l.feeding = nullptr;
  }
}

// The next program after `after` (in connection order, round) with bytes
// waiting for the board at addr.
CardServer::Client* CardServer::next_sender(std::uint16_t addr, const Client* after) {
  const std::size_t n = clients_.size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (clients_[i].get() == after) start = i + 1;
  for (std::size_t k = 0; k < n; ++k) {
    Client* c = clients_[(start + k) % n].get();
    auto it = c->slots.find(addr);
    if (it != c->slots.end() && it->second.pending_pos < it->second.pending.size()) return c;
  }
  return nullptr;
}

// The host that serves the board hears when another program's load starts
// and ends.
void CardServer::set_loader(std::uint16_t addr, Line& l, Client* loader) {
  if (l.loader == loader) return;
  l.loader = loader;
  if (l.owner && l.owner->fd >= 0)
    card::wire::append_u32(l.owner->out, card::wire::kLoading, addr, loader ? std::uint32_t(loader->pid) : 0);
}

void CardServer::grant(Client& c, std::uint16_t addr, HostSlot& hs, Board& b) {
  const long room = b.rx_room();
  const bool final = room >= 0 && room <= long(card::wire::kInputWindow);
  // Credit runs ahead of what went into the board, not of what waits.
  const auto fed = std::uint32_t(hs.received - (hs.pending.size() - hs.pending_pos));
  const std::uint32_t limit = fed + (final ? std::uint32_t(room) : card::wire::kInputWindow);
  // Credit goes out in steps of half the window, or at once when the board
  // limits it.
  if (final == hs.final && (final ? limit == hs.limit : limit - hs.limit < card::wire::kInputWindow / 2)) return;
  hs.limit = limit;
  hs.final = final;
  const std::uint8_t v[5] = {std::uint8_t(limit >> 24), std::uint8_t(limit >> 16), std::uint8_t(limit >> 8),
                             std::uint8_t(limit), std::uint8_t(final)};
  card::wire::append(c.out, card::wire::kCredit, addr, v);
}

void CardServer::send_output(std::uint16_t addr, Board& b, Line& o) {
  const auto pending = b.tx_pending();
  const long stick = b.faults.stick_request_after;
  // Bytes the board lets go of; a stuck byte follows them alone.
  const std::size_t normal = stick < 0 ? pending.size() : std::min(pending.size(), std::size_t(stick));
  const std::size_t cap = std::min<std::size_t>(normal, card::wire::kOutputWindow);
  while (o.sent < cap) {
    const std::size_t n = std::min<std::size_t>(cap - o.sent, card::wire::kMaxPayload);
    const bool last = o.sent + n == cap;
    const bool more = last && cap < normal;
    card::wire::append(o.owner->out, more ? card::wire::kDataMore : card::wire::kData, addr, pending.subspan(o.sent, n));
    o.sent += std::uint32_t(n);
  }
  if (stick >= 0 && o.sent == std::size_t(stick) && pending.size() > o.sent && !o.stuck_sent) {
    card::wire::append(o.owner->out, card::wire::kStuck, addr, pending.subspan(o.sent, 1));
    o.stuck_sent = true;
  }
}

void CardServer::pump() {
  // A fault switched on since limits a board's credit at once, ahead of
  // its output in the stream.
  for (auto& c : clients_)
    for (auto& [addr, hs] : c->slots)
      if (Board* b = board_at(addr)) grant(*c, addr, hs, *b);
  for (auto& [addr, o] : lines_) {
    if (!o.owner) continue;
    if (Board* b = board_at(addr)) send_output(addr, *b, o);
  }
  for (auto& c : clients_) flush(*c);
  // A program that is gone stays until the bytes it sent have gone in.
  const auto done = [](const auto& c) { return c->fd < 0 && !has_pending(*c); };
  for (auto& [addr, l] : lines_)
    for (auto& c : clients_)
      if (done(c) && l.last_fed == c.get()) l.last_fed = nullptr;
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(), done), clients_.end());
}

void CardServer::flush(Client& c) {
  while (c.fd >= 0 && !c.closed && c.out_pos < c.out.size()) {
    const ssize_t w = ::send(c.fd, c.out.data() + c.out_pos, c.out.size() - c.out_pos, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // POLLOUT brings us back
    if (w <= 0) {
      // A host that sent its last bytes and ended (a download tool) must
      // not lose them because its board had output for it: its end of the
      // socket is read to the end first, and then it is dropped.
      c.closed = true;
      break;
    }
    c.out_pos += std::size_t(w);
  }
  c.out.clear();
  c.out_pos = 0;
}

void CardServer::drop(Client& c) {
  if (c.fd >= 0) ::close(c.fd);
  c.fd = -1;
  c.out.clear();
  c.out_pos = 0;
  // Its boards wait for another host to serve them; what was in flight is
  // sent again from the board's queue. The bytes it sent still go in, and
  // a piece of a packet or block it left half sent is forgotten.
  for (auto& [addr, l] : lines_) {
    if (l.owner == &c) {
      l.owner = nullptr;
      l.sent = 0;
      l.stuck_sent = false;
    }
    if (l.loader == &c) set_loader(addr, l, nullptr);
    if (Board* b = board_at(addr)) {
      if (l.feeding == &c || has_pending(c)) feed(addr, *b);
    }
  }
}

}  // namespace sim
