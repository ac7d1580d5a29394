// hostgdb: gdb's remote protocol on standard input/output or a TCP port,
// the board's monitor on the other side, on the same host core as the
// other hosts (one board, its logs and file services).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card/host_ports.h"
#include "gdb/board.h"
#include "gdb/server.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "monitor/dialogue.h"
#include "monitor/replies.h"
#include "platform/clock.h"
#include "platform/cmdline.h"
#include "platform/idle.h"

namespace {

constexpr char kProgram[] = "hostgdb";

void usage() {
  std::printf(
      "Usage: hostgdb [--stdio | --listen [HOST:]PORT] [--files-root DIR] board\n"
      "\n"
      "gdb's remote protocol for one board, through the board's own monitor:\n"
      "registers, memory, breakpoints, continue, step, Ctrl-C and monitor\n"
      "commands, for gdb and the IDEs that sit on it. Trace and management\n"
      "messages go into vexil.ev, errors into vexil.err, as in the other hosts.\n"
      "\n"
      "Options:\n"
      "  -h, --help   this text\n"
      "  --version    the suite version\n"
      "  --stdio      speak the protocol on standard input and output, for\n"
      "               gdb's  target remote | hostgdb --stdio 300 0\n"
      "  --listen [HOST:]PORT  wait for gdb on a TCP port (loopback unless a\n"
      "               host is named; 0 picks a free port, printed once it\n"
      "               listens): target remote :PORT. One gdb at a time; when\n"
      "               it detaches or goes away the next one finds the board\n"
      "               as it was. The default is --listen 2331.\n"
      "  --files-root DIR  the folder that the board's file requests stay in\n"
      "               (default: the working directory)\n"
      "\n"
      "In gdb, \"monitor CMD\" runs CMD on the board's monitor and shows its\n"
      "output (monitor rd, monitor br, monitor md 1000:10). gdb's load writes\n"
      "a program over the card's load path.\n"
      "\n"
      "%s"
      "\n"
      "%s",
      host::kBoardArgumentsHelp, host::kHostExitHelp);
}

gdb::BoardTarget board;
volatile std::sig_atomic_t quit_asked = 0;
bool gdb_gone = false;
int gdb_out = -1;

// One line on standard error, and in vexil.err.
void say(const char* text) {
  std::fprintf(stderr, "%s: %s\n", kProgram, text);
  if (host::err_file) {
    std::fprintf(host::err_file, "%s: %s\n", kProgram, text);
    std::fflush(host::err_file);
  }
}

// A broken link is said once; gdb gets error replies until it is open again.
bool failure_said = false;

void comm_failure() {
  if (failure_said) return;
  failure_said = true;
  char b[160];
  std::snprintf(b, sizeof b,
                "communication failure with board %d: gdb gets error replies until its link is open again",
                host::CurrentBoard);
  say(b);
}

void link_back() {
  failure_said = false;
  say("the board's link is open again");
}

void fatal_out(const char* text) {
  std::fprintf(stderr, "%s", text);
  if (host::err_file) std::fprintf(host::err_file, "%s", text);
}

void write_gdb(std::string_view s) {
  while (!s.empty() && !gdb_gone) {
    const ssize_t n = ::write(gdb_out, s.data(), s.size());
    if (n > 0) {
      s.remove_prefix(std::size_t(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{gdb_out, POLLOUT, 0};
      ::poll(&p, 1, 1000);
    } else {
      gdb_gone = true;
    }
  }
}

gdb::Server server(board, write_gdb);

// What the board's program wrote while no gdb was there is dropped; its
// stop is remembered for the next gdb.
void serve_board(bool connected) {
  if (!board.running()) return;
  std::string out;
  gdb::Stop stop;
  const bool stopped = board.poll(out, stop);
  if (connected && !out.empty()) server.output(out);
  if (!stopped) return;
  if (connected) server.stopped(stop);
  else server.set_last_stop(stop);
}

// One gdb, until it detaches, kills or goes away.
void serve(int in, int out) {
  gdb_out = out;
  gdb_gone = false;
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) | O_NONBLOCK);
  server.reset();
  // A program left running by the last gdb is stopped for this one.
  gdb::Stop stop;
  if (board.running() && board.stop_now(stop)) server.set_last_stop(stop);
  platform::idle_watch_input(in);
  while (!gdb_gone && !server.ended() && !quit_asked) {
    char buf[4096];
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n > 0) server.input(std::string_view(buf, std::size_t(n)));
    else if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
    serve_board(true);
    if (gdb_gone || server.ended()) break;
    if (n <= 0) mon::turn(-1);
    else mon::turn(0);
  }
  // A gdb that went away while the program ran leaves it running; the
  // next one finds it stopped.
  platform::idle_unwatch(in);
}

int listen_on(const char* where, std::string& shown) {
  std::string host = "127.0.0.1", port = where;
  if (const char* colon = std::strrchr(where, ':')) {
    host.assign(where, std::size_t(colon - where));
    port = colon + 1;
    if (host.empty()) host = "127.0.0.1";
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  }
  char* end = nullptr;
  const long number = std::strtol(port.c_str(), &end, 10);
  if (port.empty() || *end || number < 0 || number > 65535) {
    std::fprintf(stderr, "%s: --listen takes a port number 0-65535, not %s\n", kProgram, port.c_str());
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* res = nullptr;
  if (int e = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &res); e != 0) {
    std::fprintf(stderr, "%s: --listen %s: %s\n", kProgram, where, ::gai_strerror(e));
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = res; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1) != 0) {
      const int e = errno;
      ::close(fd);
      fd = -1;
      errno = e;
    }
  }
  ::freeaddrinfo(res);
  if (fd < 0) {
    std::fprintf(stderr, "%s: --listen %s: %s\n", kProgram, where, std::strerror(errno));
    return -1;
  }
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  char name[INET6_ADDRSTRLEN] = "?";
  int p = 0;
  if (ss.ss_family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&ss);
    ::inet_ntop(AF_INET, &in->sin_addr, name, sizeof name);
    p = ntohs(in->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    auto* in = reinterpret_cast<sockaddr_in6*>(&ss);
    ::inet_ntop(AF_INET6, &in->sin6_addr, name, sizeof name);
    p = ntohs(in->sin6_port);
  }
  shown = (ss.ss_family == AF_INET6 ? "[" + std::string(name) + "]" : std::string(name)) + ":" + std::to_string(p);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// The monitor is at its prompt before gdb's first question: what the board
// said before is drained, and a program still running is stopped.
void sync_monitor() {
  mon::wait_for(nullptr, 300);
  std::vector<std::string> lines;
  if (mon::command("DC 0", lines, 2000) == mon::kDone) return;
  if (mon::link_failed()) return;
  say("the board's monitor does not answer: aborting what runs on the board");
  mon::start_command("DC 0");
  host::pselect(mon::dialogue.board);
  host::pabort(mon::dialogue.board);
  if (mon::wait_reply(gdb::kCommandMs) != mon::kDone) say("the board's monitor still does not answer");
}

void on_quit(int) { quit_asked = 1; }

// The board is left as it is, its console poll answered.
[[noreturn]] void leave() {
  mon::release_poll();
  host::goodbye();
}

}  // namespace

int main(int argc, char** argv) {
  platform::set_program_name(argv[0]);
  if (host::info_option(argc, argv, kProgram, usage)) return 0;
  bool stdio = false;
  const char* listen_spec = nullptr;
  const platform::OptionRule options[] = {
      {"--stdio", nullptr, nullptr, true},
      {"--listen", "[HOST:]PORT", &listen_spec},
      {"--files-root", "a folder", nullptr, true},
  };
  argc = platform::take_options(argc, argv, options);
  if (argc < 0) return platform::kExitUsage;
  // --stdio stays in argv to be seen here; it is an option only before "--".
  stdio = platform::take_flag(argc, argv, "--stdio");
  if (stdio && listen_spec) {
    std::fprintf(stderr, "%s: --stdio and --listen exclude each other\n", kProgram);
    return platform::kExitUsage;
  }
  host::accept_options = false;
  host::frontend.comm_failure = comm_failure;
  host::frontend.fatal_out = fatal_out;
  host::frontend.open_card = card::open_host_ports;
  mon::install();
  host::process_args(argc, argv);
  host::refuse_without_boards(kProgram);
  if (host::num_boards != 1) {
    std::fprintf(stderr, "%s: one board only (%d named): gdb debugs one program\n", kProgram, host::num_boards);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = on_quit;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // Under --stdio gdb's interrupt is the byte 0x03; a Ctrl-C typed at gdb's
  // terminal that reaches this process too must not end it.
  if (stdio) std::signal(SIGINT, SIG_IGN);
  else sigaction(SIGINT, &sa, nullptr);
  // The logs of this folder are this host's alone (another host holding
  // them ends the start); they are emptied once the port is listening, so
  // that a start refused on the port leaves them as they were.
  host::host_claim_logs();
  host::TargetBoard = 0;
  mon::dialogue.board = 0;
  // gdb's next question follows the last answer within a moment: the
  // board's poll waits for it rather than the board's next poll.
  mon::dialogue.hold_ms = 50;
  board.link_back = link_back;

  int lfd = -1;
  if (!stdio) {
    std::string shown;
    lfd = listen_on(listen_spec ? listen_spec : "2331", shown);
    if (lfd < 0) return 1;
    host::host_open_files(true);
    std::printf("%s: listening for gdb on %s (target remote %s)\n", kProgram, shown.c_str(), shown.c_str());
    std::fflush(stdout);
  }
  if (stdio) host::host_open_files(true);
  sync_monitor();
  if (stdio) {
    serve(0, 1);
    leave();
  }
  platform::idle_watch_input(lfd);
  while (!quit_asked) {
    const int c = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0) {
      const int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      platform::idle_unwatch(lfd);
      serve(c, c);
      ::close(c);
      platform::idle_watch_input(lfd);
      continue;
    }
    serve_board(false);
    mon::turn(-1);
  }
  leave();
}
