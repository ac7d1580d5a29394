// 8-bit PC I/O ports, as the ZIC card is driven. The accesses go to one
// backend chosen at start from TERNA_ZIC:
//   unset or "sim"  the simulated card, in this process (factory from the program)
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

class PortBackend {
 public:
  virtual ~PortBackend() = default;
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
  // The card went away for good (its socket closed); reads float high.
  virtual bool lost() const { return false; }
};

using SimFactory = std::unique_ptr<PortBackend> (*)();

// Opens the backend named by TERNA_ZIC (make_sim builds the in-process card).
// With TERNA_ZIC unset, a program with make_sim gets the in-process card and
// one without it (the download tools) the card of a ternasim at the default
// socket. Returns 0, or -1 after a message on standard error (program names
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

std::uint8_t inportb(std::uint16_t port);
void outportb(std::uint16_t port, std::uint8_t value);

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
