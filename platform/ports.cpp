// Port backend selection, the card socket's connection and real port I/O.
#include "platform/ports.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
// Gates both RealPorts and the "io" branch of ports_open; on other processors choosing "io" ends
// in a message and -1.
#define TERNA_HAVE_IOPERM 1
#endif

namespace platform {
namespace {

// Null until an open succeeds, and ports_open takes null as "not open yet", so a failed open can
// be tried again.
std::unique_ptr<PortBackend> g_backend;
CardSocketClient g_socket_client = nullptr;
std::string g_name;
std::string g_socket_path;  // card socket of a "unix" backend, for reopening
bool g_check_peer = false;  // the default socket: its server must be this user
std::string g_description;  // which card, in words (ports_description)

#ifdef TERNA_HAVE_IOPERM
// Never touches the settled record, so with this backend each inportb and outportb goes through to
// the hardware.
class RealPorts final : public PortBackend {
 public:
  std::uint8_t in(std::uint16_t port) override { return ::inb(port); }
  // outb takes the value first and the port second, the reverse of this method's order.
  void out(std::uint16_t port, std::uint8_t value) override { ::outb(value, port); }
};
#endif

// Makes b the program's backend; nothing of the old one stays settled.
void install(std::unique_ptr<PortBackend> b) {
  // Cleared before the swap: the record describes registers of the old card, and inportb would go
  // on answering from it without asking the new backend. With b null it also makes reads fall
  // through to backend_in.
  settled_card.valid = false;
  g_backend = std::move(b);
  if (g_backend) g_backend->settled = &settled_card;
}

}  // namespace

namespace {

// A stream socket connected to path, or -1 and *error.
int connect_unix(const std::string& path, std::string* error) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return -1;
  }
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // The path and its terminating zero must both fit: with the 108-byte sun_path of Linux the
  // longest path accepted is 107 characters. The copy below relies on this when it takes size() +
  // 1 bytes.
  if (path.size() >= sizeof sa.sun_path) {
    ::close(fd);
    if (error) *error = "socket path too long";
    return -1;
  }
  std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    // The reason is read before the close, which may overwrite errno.
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void set_card_socket_client(CardSocketClient client) { g_socket_client = client; }

std::unique_ptr<PortBackend> connect_card_socket(const std::string& path, std::string* error) {
  // Checked before connecting, so a program without a client never disturbs a listening server.
  if (!g_socket_client) {
    if (error) *error = "this program has no card socket client";
    return nullptr;
  }
  const int fd = connect_unix(path, error);
  if (fd < 0) return nullptr;
  // The client owns fd from here on, also when it returns nullptr; closing it here as well could
  // hit a descriptor reused meanwhile.
  return g_socket_client(fd, error);
}

// Probes by really connecting and hanging up at once, so a socket file left behind with no
// listener counts as not listening.
bool card_socket_listening(const std::string& path) {
  const int fd = connect_unix(path, nullptr);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string default_card_socket() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute path is used; unset, empty or relative values fall through. For user id 1000
  // the fallback is /tmp/ternasim-1000/card.
  if (run && *run == '/') return std::string(run) + "/ternasim.card";
  return "/tmp/ternasim-" + std::to_string(::getuid()) + "/card";
}

namespace {

// The default socket could have been put there by another user of the
// machine: only a server of this user (or root) is taken.
const char kOtherUsersSocket[] = "the socket belongs to another user";
bool peer_is_us(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  // The kernel supplies the peer's user id, not the peer itself. A failed query counts as a
  // stranger.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid() || cred.uid == 0;
}

std::unique_ptr<PortBackend> connect_selected(std::string* error) {
  auto b = connect_card_socket(g_socket_path, error);
  // Needs wake_fd() to be the connected socket itself: a backend that returns -1 there fails the
  // query and is refused. On refusal b is destroyed on return.
  if (b && g_check_peer && !peer_is_us(b->wake_fd())) {
    if (error) *error = kOtherUsersSocket;
    return nullptr;
  }
  return b;
}

}  // namespace

int ports_reopen(std::string* error) {
  // An empty path means the backend did not come from a socket, so there is nothing to reconnect
  // and the call succeeds.
  if (g_socket_path.empty()) return 0;
  auto b = connect_selected(error);
  // The old backend is replaced only after a new connection stands; on failure it stays installed
  // and the caller may try again. Name and description still hold, since the path is the same.
  if (!b) return -1;
  install(std::move(b));
  return 0;
}

int ports_open(SimFactory make_sim, const char* program) {
  if (g_backend) return 0;
  const char* env = std::getenv("TERNA_ZIC");
  std::string sel = env ? env : "";
  // An empty TERNA_ZIC counts as unset. Without a factory there is nothing to fall back on, so a
  // missing server becomes an error below.
  if (sel.empty() && !make_sim) sel = "unix";
  if (sel.empty()) {
    // Unset, in a program with its own card: a ternasim that serves the
    // default socket is the card (the download tools load into it, so the
    // host sees what they loaded); without one, the built-in card.
    g_socket_path = default_card_socket();
    g_check_peer = true;
    std::string err;
    install(connect_selected(&err));
    if (g_backend) {
      g_name = "unix:" + g_socket_path;
      g_description = "the card of the ternasim at " + g_socket_path;
      return 0;
    }
    // Forgotten so that ports_reopen leaves the in-process card alone.
    g_socket_path.clear();
    install(make_sim());
    g_name = "sim";
    const std::string path = default_card_socket();
    // Compares the text of the message, so connect_selected must hand on exactly
    // kOtherUsersSocket; any other failure is worded as no server.
    g_description = err == kOtherUsersSocket ? "the built-in simulated card (the ternasim at " + path + " is another user's)"
                                             : "the built-in simulated card (no ternasim serves " + path + ")";
    return g_backend ? 0 : -1;
  }
  if (sel == "unix" || sel == "unix:") {
    g_socket_path = default_card_socket();
    g_check_peer = true;
    std::string err;
    install(connect_selected(&err));
    if (!g_backend) {
      const char* who = program ? program : "TERNA_ZIC";
#ifdef TERNA_WITH_SIM
      std::fprintf(stderr,
                   "%s: no simulated card answers at %s (%s).\n"
                   "Start one with \"ternasim --card &\", or set TERNA_ZIC=unix:PATH for another\n"
                   "ternasim, or TERNA_ZIC=io for a real ZIC card (root).\n",
                   who, g_socket_path.c_str(), err.c_str());
#else
      // This build has no simulator: ternasim is not among its programs.
      std::fprintf(stderr,
                   "%s: no card answers at %s (%s).\n"
                   "This build has no simulator: set TERNA_ZIC=io for a real ZIC card (root), or\n"
                   "TERNA_ZIC=unix:PATH for the card socket of a ternasim of another build.\n",
                   who, g_socket_path.c_str(), err.c_str());
#endif
      return -1;
    }
    g_name = "unix:" + g_socket_path;
    g_description = "the card of the ternasim at " + g_socket_path;
    return 0;
  }
  if (sel == "sim") {
    if (!make_sim) {
#ifdef TERNA_WITH_SIM
      std::fprintf(stderr,
                   "%s: TERNA_ZIC=sim: this program has no built-in simulated card;\n"
                   "start \"ternasim --card &\" and leave TERNA_ZIC unset\n",
                   program ? program : "TERNA_ZIC");
#else
      std::fprintf(stderr,
                   "%s: TERNA_ZIC=sim: this build has no simulated card; TERNA_ZIC=io reaches a\n"
                   "real ZIC card (root)\n",
                   program ? program : "TERNA_ZIC");
#endif
      return -1;
    }
    install(make_sim());
    g_name = "sim";
    g_description = "the built-in simulated card (TERNA_ZIC=sim)";
    return g_backend ? 0 : -1;
  }
  // True only when the prefix stands at position 0; "unix:/tmp/zic" gives the path "/tmp/zic". A
  // bare "unix:" was already taken as the default socket above.
  if (sel.rfind("unix:", 0) == 0) {
    std::string path = sel.substr(5), err;
    g_socket_path = path;
    // A path the user named is taken whoever owns its server.
    g_check_peer = false;
    install(connect_selected(&err));
    if (!g_backend) {
      std::fprintf(stderr, "TERNA_ZIC: cannot reach the card at %s: %s (is ternasim running?)\n",
                   path.c_str(), err.c_str());
      return -1;
    }
    g_name = sel;
    g_description = "the card of the ternasim at " + path + " (TERNA_ZIC=" + sel + ")";
    return 0;
  }
  if (sel == "io") {
#ifdef TERNA_HAVE_IOPERM
    // The card sits in the ISA range; grant the whole of it.
    if (::ioperm(0, 0x400, 1) != 0) {
      if (errno == EPERM)
        std::fprintf(stderr, "TERNA_ZIC=io: real port access refused: it needs root (CAP_SYS_RAWIO)\n");
      else if (errno == ENOSYS)
        std::fprintf(stderr, "TERNA_ZIC=io: this kernel offers no port access (ioperm: %s)\n",
                     std::strerror(errno));
      else
        std::fprintf(stderr, "TERNA_ZIC=io: real port access failed (%s)\n", std::strerror(errno));
      return -1;
    }
    install(std::make_unique<RealPorts>());
    g_name = "io";
    g_description = "the real ZIC card (I/O ports)";
    return 0;
#else
    std::fprintf(stderr, "TERNA_ZIC=io: real port I/O is not available on this processor\n");
    return -1;
#endif
  }
  std::fprintf(stderr, "TERNA_ZIC=%s: expected sim, unix, unix:PATH or io\n", sel.c_str());
  return -1;
}

void ports_set(std::unique_ptr<PortBackend> backend) {
  install(std::move(backend));
  // With no path kept, ports_reopen will not replace the installed backend by a socket.
  g_socket_path.clear();
  g_description.clear();
  g_name = g_backend ? "test" : "";
}

// Borrowed pointer: it dangles once ports_reopen or ports_set installs another backend, so fetch
// it anew after those.
PortBackend* ports_backend() { return g_backend.get(); }
std::string ports_name() { return g_name; }
std::string ports_description() { return g_backend ? g_description : std::string(); }

// One record shared by the inline port functions, which read it, and the backend, which reaches it
// through its settled pointer. While valid with base 0x300, reads of 0x300 and 0x301 never reach
// backend_in.
SettledCard settled_card;

// With no backend a read gives all ones, like a bus with no card on it, and a write is dropped.
std::uint8_t backend_in(std::uint16_t port) { return g_backend ? g_backend->in(port) : 0xFF; }
void backend_out(std::uint16_t port, std::uint8_t value) {
  if (g_backend) g_backend->out(port, value);
}

void busy_wait(long n) {
  // The empty asm that claims to touch memory keeps the compiler from deleting the loop. The time
  // per turn depends on the processor; n of zero or less returns at once.
  for (long i = 0; i < n; ++i) asm volatile("" ::: "memory");
}

}  // namespace platform
