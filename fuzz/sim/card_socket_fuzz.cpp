// Messages of any type, address and length over the card socket, read by
// both ends: ternasim's server (from a host) and the host's card (from a
// ternasim). The input is cut into messages, so that most of them pass
// the framing and reach the handlers. Neither end may read or write out of
// bounds, block, or take more than its credit.
#include <cstdint>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "sim/card_server.h"
#include "card/card_socket.h"

namespace {

constexpr std::uint8_t kTypes[] = {'H', 'O', 'P', 'K', 'L', 'D', 'M', 'T', 'S', 'C', 'R', 'A', 'x'};

// The input as a stream of messages: type, board, length, payload.
std::string messages(const std::uint8_t* data, std::size_t size) {
  std::string out;
  std::size_t i = 0;
  while (i + 3 <= size) {
    const std::uint8_t type = kTypes[data[i] % sizeof kTypes];
    const auto addr = std::uint16_t((data[i + 1] & 0x80 ? 0x308 : 0x300) | (data[i + 1] & 7));
    std::size_t n = data[i + 2];
    i += 3;
    if (n > size - i) n = size - i;
    card::wire::append(out, type, addr, {data + i, n});
    i += n;
  }
  return out;
}

std::string hello() {
  std::string h;
  card::wire::append(h, card::wire::kHello, 0,
                    {reinterpret_cast<const std::uint8_t*>(card::wire::kMagic), sizeof card::wire::kMagic - 1});
  return h;
}

void drain(int fd) {
  char buf[65536];
  while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
  }
}

void server_side(const std::uint8_t* data, std::size_t size) {
  static sim::CardBackend* cards = new sim::CardBackend;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) return;
  sim::CardServer server(*cards);
  server.adopt(sv[0]);
  std::string in = hello();
  card::wire::append(in, card::wire::kOpen, 0x300);
  in += messages(data, size);
  (void)!::send(sv[1], in.data(), in.size(), 0);
  ::shutdown(sv[1], SHUT_WR);
  for (int turn = 0; turn < 3 && server.hosts() > 0; ++turn) {
    std::vector<pollfd> fds;
    server.poll_fds(&fds);
    ::poll(fds.data(), nfds_t(fds.size()), 0);
    server.serve(fds, 0);
    drain(sv[1]);
  }
  ::close(sv[1]);
}

void host_side(const std::uint8_t* data, std::size_t size) {
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
  std::string in = hello();
  const std::uint8_t all = 0xFF;
  card::wire::append(in, card::wire::kPresent, 0x300, {&all, 1});
  in += messages(data, size);
  (void)!::send(sv[1], in.data(), in.size(), 0);
  ::shutdown(sv[1], SHUT_WR);  // whatever waits for more sees the end
  std::string error;
  auto card = card::card_socket_client(sv[0], &error);
  if (card) {
    // A little of the link driver's traffic: select, status, strobe, data.
    for (int i = 0; i < 64; ++i) {
      const auto zeb = std::uint8_t((i & 7) << 4);
      card->out(0x300, zeb);
      card->in(0x300);
      card->out(0x300, std::uint8_t(zeb | 0x04));
      card->in(0x301);
      card->out(0x301, std::uint8_t(i));
      card->out(0x300, std::uint8_t(zeb | 0x02));
      card->in(0x300);
      card->out(0x300, std::uint8_t(i & 1 ? 0x80 : 0x01));
      card->drain_wake();
    }
    card.reset();
  }
  ::close(sv[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    server_side(data + 1, size - 1);
  else
    host_side(data + 1, size - 1);
  return 0;
}
