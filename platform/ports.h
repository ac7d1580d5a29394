// 8-bit PC I/O ports, as the ZIC card is driven. The accesses go to one
// backend chosen at start from TERNA_ZIC:
//   unset           a ternasim's card at the default socket when one serves it,
//                   else as "sim" (the download tools: as "unix")
//   "sim"           the simulated card, in this process (factory from the program)
//   "unix:PATH"     the boards of a running ternasim, over a Unix-domain socket;
//                   the card model runs in this process (set_card_socket_client)
//   "unix"          the same at the default socket (default_card_socket())
//   "io"            real x86 ports through ioperm (root only)
// No program touches real ports unless "io" is asked for.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Registers of a card that the port layer answers by itself. A simulated
// card whose selected board waits for the host (a byte handshake half
// done) cannot change its status or data register until the host writes
// something: its backend says so after an access, and until then reads of
// those two registers, and control writes that repeat the value, need no
// call into the card. Real ports never are settled.
struct SettledCard {
  bool valid = false;
  std::uint16_t base = 0;  // control and status at base, data at base + 1
  std::uint8_t control = 0, status = 0, data = 0;
};
extern SettledCard settled_card;

class PortBackend {
 public:
  virtual ~PortBackend() = default;
  // Where the backend says which registers are settled (nullptr: it says
  // nothing); the port layer sets it while the backend is the program's.
  SettledCard* settled = nullptr;
  virtual std::uint8_t in(std::uint16_t port) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
  // Descriptor that becomes readable when the card has news (-1: none).
  virtual int wake_fd() const { return -1; }
  // Called when wake_fd() was readable: consume the notification.
  virtual void drain_wake() {}
  // Milliseconds until the backend has something time-driven to do, -1:
  // nothing. Asked before the host sleeps; sends what the backend batched.
  virtual int next_event_ms() { return -1; }
  // Sends what the backend batched, before a wait that serves no board.
  virtual void send_pending() {}
  // The program has sent a whole packet or load block: if part of it went
  // out already, the rest goes now (other programs on a shared card wait
  // for the piece to be complete before theirs go in).
  virtual void unit_sent() {}
  // The card went away for good (its socket closed); reads float high.
  virtual bool lost() const { return false; }
  // Why it was lost when the far end did not simply close ("" otherwise):
  // it stalled, or broke the card's protocol.
  virtual std::string lost_reason() const { return {}; }
  // Resets of the board at addr (card base | ZEB) that another program
  // pulsed, as far as the card has said so far (0 where the backend cannot
  // tell). settle: first read everything the card said up to now (a round
  // trip; without it the count costs nothing).
  virtual unsigned long resets_by_others(std::uint16_t /*addr*/, bool /*settle*/) { return 0; }
  // This program serves the board at addr: its output comes here alone
  // (a card shared with other programs). 0, or -1 and why (another
  // program serves it).
  virtual int claim_board(std::uint16_t /*addr*/, std::string* /*why*/) { return 0; }
  // The pid of another program whose load runs into the board at addr, as
  // far as the card has said; 0: none.
  virtual long board_loader(std::uint16_t /*addr*/) { return 0; }
};

using SimFactory = std::unique_ptr<PortBackend> (*)();

// Opens the backend named by TERNA_ZIC (make_sim builds the in-process card).
// With TERNA_ZIC unset, a program with make_sim gets the card of a ternasim
// that serves the default socket, else the in-process card; one without it
// (the download tools) the card of a ternasim at the default socket. Returns 0, or -1 after a message on standard error (program names
// the program in it). Opening twice is a no-op.
int ports_open(SimFactory make_sim, const char* program = nullptr);
// Opens the same backend again after its card went away (ternasim was
// restarted). The in-process card and real ports are kept as they are.
// 0, or -1 when the card still cannot be reached (why in *error).
int ports_reopen(std::string* error);

// The card socket of a ternasim started without a path:
// $XDG_RUNTIME_DIR/ternasim.card, else /tmp/ternasim-UID/card (a directory
// only this user can enter).
std::string default_card_socket();
// Installs a backend directly (tests); nullptr removes it.
void ports_set(std::unique_ptr<PortBackend> backend);
PortBackend* ports_backend();
// The backend description, e.g. "sim", "unix:/tmp/zic", "io".
std::string ports_name();
// Which card the program reaches, in words for its first screen: "the card
// of the ternasim at PATH", "the built-in simulated card (no ternasim serves
// PATH)", ...; empty while no card is open.
std::string ports_description();

std::uint8_t backend_in(std::uint16_t port);
void backend_out(std::uint16_t port, std::uint8_t value);
inline std::uint8_t inportb(std::uint16_t port) {
  if (settled_card.valid) {
    if (port == settled_card.base) return settled_card.status;
    if (port == settled_card.base + 1) return settled_card.data;
  }
  return backend_in(port);
}
inline void outportb(std::uint16_t port, std::uint8_t value) {
  if (settled_card.valid && port == settled_card.base && value == settled_card.control) return;
  settled_card.valid = false;
  backend_out(port, value);
}

// The card socket's client: a backend over a connected socket (it takes
// fd), or nullptr and *error. The card model lives above the platform, so
// a program that reaches ternasim installs it before ports_open.
using CardSocketClient = std::unique_ptr<PortBackend> (*)(int fd, std::string* error);
void set_card_socket_client(CardSocketClient client);
// Connects to the ternasim at path through the installed client.
std::unique_ptr<PortBackend> connect_card_socket(const std::string& path, std::string* error);
// Something listens at path (a ternasim serves it already).
bool card_socket_listening(const std::string& path);

// Busy wait of n empty iterations (the link's settle times).
void busy_wait(long n);

}  // namespace platform
