// The card socket: ternasim serves its boards on a Unix-domain socket, and
// a host that names it (TERNA_ZIC=unix:PATH) runs the card model itself,
// the same card::Card as the in-process card, with each slot's board behind
// the socket. Only what crosses the card's edge travels: the bytes each
// board sends and takes, and its reset and abort lines, in batched
// messages with credit both ways, so that port accesses stay in the host.
//
// A message is a type byte, the board's address (card base | ZEB), a
// payload length and the payload; 16- and 32-bit fields most significant
// byte first.
//   host -> ternasim
//     'H' hello: magic and version, answered by 'H'
//     'O' open the card at the address's base: answered by 'P' (mask of
//         the slots that hold a board); the board's credit follows
//     'K' serve the board: its output comes to this host alone; answered
//         by 'K' u8 refused, u32 pid of the program that serves it already
//     'D' bytes the host gave the board, within its credit
//     'T' u32: the host took this many more of the board's bytes
//     'R', 'A' reset / abort line pulsed
//   ternasim -> host
//     'D' board output; 'M' the same, and more is queued behind it (sent
//         as soon as the host's 'T' makes room)
//     'S' one byte offered for ever and never withdrawn (a fault)
//     'C' u32 limit, u8 final: the host may have sent up to limit bytes to
//         the board in all; final: the board takes no more than that (a
//         fault), otherwise more credit follows as the board takes them
//     'R' the board was reset: its output before this is stale
//     'L' u32: the pid of another program whose load runs into the board
//         this host serves (0: the load ended)
// A board's output goes to the one host that serves it, and waits on the
// board while none does; bytes in flight stay queued on the board until
// the host says it took them. Several programs may send to one board (a
// download tool beside its host): each one's packets and load blocks reach
// the board whole, one after the other, never mixed byte by byte.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/ports.h"

namespace card {

namespace wire {
constexpr std::uint8_t kHello = 'H';
constexpr std::uint8_t kOpen = 'O';
constexpr std::uint8_t kClaim = 'K';
constexpr std::uint8_t kLoading = 'L';
constexpr std::uint8_t kPresent = 'P';
constexpr std::uint8_t kData = 'D';
constexpr std::uint8_t kDataMore = 'M';
constexpr std::uint8_t kTook = 'T';
constexpr std::uint8_t kStuck = 'S';
constexpr std::uint8_t kCredit = 'C';
constexpr std::uint8_t kReset = 'R';
constexpr std::uint8_t kAbort = 'A';

constexpr std::size_t kHeader = 5;
constexpr std::size_t kMaxPayload = 0xFFFF;
constexpr char kMagic[] = "TERNA-ZIC 3";
// Board output a host holds unconfirmed, per board.
constexpr std::uint32_t kOutputWindow = 64 * 1024;
// Host bytes a board's credit covers ahead of what it took.
constexpr std::uint32_t kInputWindow = 256 * 1024;

struct Message {
  std::uint8_t type = 0;
  std::uint16_t addr = 0;
  std::span<const std::uint8_t> payload;
};

void append(std::string& out, std::uint8_t type, std::uint16_t addr, std::span<const std::uint8_t> payload = {});
void append_u32(std::string& out, std::uint8_t type, std::uint16_t addr, std::uint32_t value);
std::uint32_t get_u32(std::span<const std::uint8_t> p);
// Takes the first whole message off in[pos...]; false when none is complete.
bool next(const std::string& in, std::size_t* pos, Message* m);
}  // namespace wire

// Host side: the card socket's client for platform::set_card_socket_client,
// over a connected socket (it takes fd): the hello is exchanged here.
std::unique_ptr<platform::PortBackend> card_socket_client(int fd, std::string* error);

}  // namespace card
