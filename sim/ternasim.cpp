// ternasim: the simulated ZIC card and TERNA boards as a process. It serves
// a card on a Unix-domain socket (for TERNA_ZIC=unix:PATH) and/or serial
// boards on ptys (for TERNA_COMn=/dev/pts/N) and on loopback TCP ports (for
// TERNA_COMn=tcp:127.0.0.1:PORT), until it is stopped.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/about.h"
#include "platform/clock.h"
#include "platform/cmdline.h"
#include "platform/ports.h"
#include "sim/card_server.h"
#include "sim/inprocess.h"
#include "sim/mng_script.h"
#include "sim/serial_link.h"

namespace {

// The handlers only set these flags, since little else may be done in a signal handler; the loop
// in main() acts on them. A signal that arrives during poll() ends the wait, so the flag is seen
// on the next turn.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_dump = 0;
void on_signal(int) { g_stop = 1; }
void on_dump_signal(int) { g_dump = 1; }

const char kUsage[] =
    "Usage: ternasim [--card[=PATH]] [--base HEX] [--boards N] [--pty N]\n"
    "                [--tcp PORT[,PORT...]] [--ram MIB] [--dump PATH] [OPTION]...\n"
    "\n"
    "Simulates the ZIC card and TERNA boards (debug monitor on every board).\n"
    "\n"
    "Options (their value as --opt VALUE or --opt=VALUE):\n"
    "  --card [PATH] serve a ZIC card on the Unix-domain socket PATH; without\n"
    "                PATH on the default socket, which srload, binload and\n"
    "                TERNA_ZIC=unix use; hosts reach another with\n"
    "                TERNA_ZIC=unix:PATH. A socket that another ternasim\n"
    "                still serves is refused\n"
    "  --base HEX    I/O base address of that card (default 300); other bases\n"
    "                get a card of their own on first use\n"
    "  --boards N    boards on the card, ZEB 0 to N-1 (default 8)\n"
    "  --pty N       N serial boards, each on a pty whose path is printed as\n"
    "                \"COMn /dev/pts/X\"; hosts use TERNA_COMn=/dev/pts/X and COMn\n"
    "  --tcp PORT,.. a serial board on each loopback TCP port (0: a free one),\n"
    "                printed as \"COMn tcp:127.0.0.1:PORT\" after the pty boards;\n"
    "                one host at a time, for TERNA_COMn=tcp:127.0.0.1:PORT\n"
    "  --ram MIB     RAM of the boards of that card and of the serial boards,\n"
    "                in MiB (default 1, at most 256)\n"
    "  --dump PATH   write the memory of every board at exit and on SIGUSR1,\n"
    "                one raw file per board: PATH.BASE.ZEB for card boards\n"
    "                (e.g. PATH.300.0), PATH.comN for serial boards; each file\n"
    "                appears complete (written aside, then renamed)\n"
    "  --text FILE   board 0 of the card, or the first serial board, writes\n"
    "                FILE to its console once at start (throughput tests)\n"
    "  --script FILE that board plays the management script FILE: its packets\n"
    "                go out at start or each after a given packet from the host\n"
    "                (form: see README, \"Scripted management traffic\")\n"
    "  --record FILE every management packet the host sends that board, one\n"
    "                line each, in the script's form\n"
    "  -h, --help    this text\n"
    "  --version     the suite version\n"
    "  --            the end of the options (ternasim takes no other argument)\n"
    "\n"
    "The protocol software starts with 470SW or GO FFF80000 at the monitor's\n"
    "prompt; TERNA_ZOOM_MS sets how often it refreshes a zoomed record\n"
    "(default 200, 0 at once).\n"
    "Stop it with Ctrl-C or SIGTERM. Boards keep their memory for the life of\n"
    "the process. Exit status: 0 after a stop; 1 a bad command line (an unknown\n"
    "option, one without its value or with a bad one), or a socket, pty or file\n"
    "cannot be set up.\n";

// A whole number in [lo, hi] in the given base, nothing else. false otherwise.
bool parse_number(const char* s, int base, long lo, long hi, long* value) {
  // strtol() turns an empty string into 0 with nothing left over, which would pass as a number, so
  // it is refused here.
  if (!s || !*s) return false;
  char* end = nullptr;
  // strtol() reports overflow only through errno and leaves it alone on success, so an old value
  // must be cleared first.
  errno = 0;
  const long v = std::strtol(s, &end, base);
  // Anything left at end refuses the whole text: "12a" in base 10 stops at the "a".
  if (*end || errno || v < lo || v > hi) return false;
  *value = v;
  return true;
}

// Makes sure the directory of the default socket under /tmp is this user's
// alone; $XDG_RUNTIME_DIR is that already.
bool prepare_default_dir(const std::string& path) {
  const std::string dir = path.substr(0, path.rfind('/'));
  // rfind(x, 0) can match only at position 0, so this is a prefix test on the path.
  if (std::getenv("XDG_RUNTIME_DIR") && path.rfind(std::getenv("XDG_RUNTIME_DIR"), 0) == 0) return true;
  // EEXIST is the normal case after an earlier run; the checks below then decide whether the
  // directory found may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "ternasim: %s: %s\n", dir.c_str(), std::strerror(errno));
    return false;
  }
  // lstat() looks at a symbolic link itself, so a link to a directory fails S_ISDIR. The mask 077
  // refuses any right for group or others: 0700 passes, 0755 leaves 055 and does not.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    std::fprintf(stderr, "ternasim: %s is not a private directory of this user: not using it\n", dir.c_str());
    return false;
  }
  return true;
}

// Claims path for the card socket: refused when another ternasim answers
// there or when it is something else than a socket; a stale socket (its
// server gone) is removed. 0, or 1 after a message.
int claim_socket_path(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  if (!S_ISSOCK(st.st_mode)) {
    std::fprintf(stderr, "ternasim: %s exists and is no socket: not replacing it\n", path.c_str());
    return 1;
  }
  // This must be asked before the unlink below: removing the path of a live server would leave it
  // running where no new host can reach it.
  if (platform::card_socket_listening(path)) {
    std::fprintf(stderr, "ternasim: another ternasim serves %s already (stop it, or give --card another path)\n",
                 path.c_str());
    return 1;
  }
  ::unlink(path.c_str());
  return 0;
}

// Writes one board's RAM to path, complete or not at all.
bool dump_memory(sim::Board& b, const std::string& path) {
  // The temporary file lies in the same directory, so rename() stays within one file system and
  // replaces the old dump in a single step.
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  const sim::Memory& m = b.memory();
  bool ok = std::fwrite(m.data(), 1, m.size(), f) == m.size();
  // fclose() stands first so that the file is closed even after a short write. It also flushes the
  // buffer, so a full disk may show only here.
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "ternasim: %s: %s\n", path.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
  }
  return ok;
}

// A poll that a serial board sent and that got no answer goes out again
// after this long (the host or a serial server in between may have lost it).
constexpr int kSerialRepollMs = 1000;

// "4001,4002" into port numbers.
bool parse_ports(const char* text, std::vector<int>* out) {
  std::string s = text;
  std::size_t start = 0;
  for (;;) {
    // For "4001,4002" the first turn finds the comma at 4, takes "4001" and sets start to 5; the
    // second finds none, takes the rest and ends the loop.
    const std::size_t comma = s.find(',', start);
    const std::string item = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    long v = 0;
    // An empty item, as in "4001,", fails here too. Ports read before the bad one stay in out, so
    // a caller must not use it after false.
    if (!parse_number(item.c_str(), 10, 0, 65535, &v)) return false;
    out->push_back(int(v));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

// Checks the whole command line first, then sets up the card, the serial boards and the start
// files, and only then enters the poll loop. A failure on the way returns before any board is
// served.
int main(int argc, char** argv) {
  std::string card_path, text_file;
  std::string script_file, record_file;
  std::string dump_path;
  // A ram_mib of 0 means the option was not given: the boards then keep the size they were built
  // with.
  int boards = 8, ptys = 0, ram_mib = 0;
  std::vector<int> tcp_ports;
  unsigned base = 0x300;
  bool card = false;
  // Codes from 256 up cannot collide with the characters getopt_long() returns, such as 'h', ':'
  // and '?'.
  enum { kCard = 256, kBase, kBoards, kPty, kTcp, kRam, kDump, kText, kScript, kRecord, kVersion };
  static const option kOptions[] = {
      {"card", optional_argument, nullptr, kCard},    {"base", required_argument, nullptr, kBase},
      {"boards", required_argument, nullptr, kBoards}, {"pty", required_argument, nullptr, kPty},
      {"tcp", required_argument, nullptr, kTcp},
      {"ram", required_argument, nullptr, kRam},       {"dump", required_argument, nullptr, kDump},
      {"text", required_argument, nullptr, kText},     {"script", required_argument, nullptr, kScript},
      {"record", required_argument, nullptr, kRecord}, {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersion},     {nullptr, 0, nullptr, 0},
  };
  platform::set_program_name(argv[0]);
  auto bad = [](const char* what, const char* value) {
    std::fprintf(stderr, "ternasim: %s, not \"%s\"\n", what, value);
    return platform::kExitUsage;
  };
  opterr = 0;
  // The leading ":" makes a missing value come back as ':' instead of '?', so it gets a message
  // different from that for an unknown option.
  for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
    long v = 0;
    switch (c) {
      case 'h':
        std::fputs(kUsage, stdout);
        return 0;
      case kVersion:
        platform::print_version(stdout, "ternasim");
        return 0;
      case kCard:
        // getopt_long() fills optarg for an optional value only in the "=" form. A separate word
        // is therefore taken by hand, and optind moved past it, unless it starts with "-": in
        // "--card --pty 1" the next word stays an option.
        card = true;
        // "--card PATH" as well as "--card=PATH"; a bare --card is the default socket.
        if (optarg)
          card_path = optarg;
        else if (optind < argc && argv[optind][0] != '-')
          card_path = argv[optind++];
        break;
      case kBase:
        if (!parse_number(optarg, 16, 0, 0xFFFF, &v)) return bad("--base takes a hexadecimal port address", optarg);
        // Rounds down to a multiple of 8: 305 becomes 300.
        base = unsigned(v) & ~7u;
        break;
      case kBoards:
        if (!parse_number(optarg, 10, 1, 8, &v)) return bad("--boards takes 1 to 8", optarg);
        boards = int(v);
        break;
      case kPty:
        if (!parse_number(optarg, 10, 1, 4, &v)) return bad("--pty takes 1 to 4", optarg);
        ptys = int(v);
        break;
      case kTcp:
        // Repeated --tcp options add to the list, while for the other options with a value the
        // last one wins.
        if (!parse_ports(optarg, &tcp_ports))
          return bad("--tcp takes port numbers 0-65535, separated by commas", optarg);
        break;
      case kRam:
        if (!parse_number(optarg, 10, 1, 256, &v)) return bad("--ram takes 1 to 256 (MiB)", optarg);
        ram_mib = int(v);
        break;
      case kDump: dump_path = optarg; break;
      case kText: text_file = optarg; break;
      case kScript: script_file = optarg; break;
      case kRecord: record_file = optarg; break;
      case ':':
        return platform::missing_value(argv[optind - 1], "a value");
      default:
        return platform::unknown_option(argv[optind - 1]);
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "ternasim: unexpected argument %s (ternasim --help lists the options)\n", argv[optind]);
    return platform::kExitUsage;
  }
  // An empty value, as in "--card=", ends up here as well. Only the default path has its directory
  // prepared; one given by the user is taken as it is.
  if (card && card_path.empty()) {
    card_path = platform::default_card_socket();
    if (!prepare_default_dir(card_path)) return 1;
  }
  // Ptys and TCP ports share the numbers COM1 to COM4: --pty 3 with two ports makes 5 and is
  // refused.
  if (ptys + int(tcp_ports.size()) > 4) {
    std::fprintf(stderr, "ternasim: at most 4 serial boards (COM1-COM4) in all\n");
    return platform::kExitUsage;
  }
  if (card_path.empty() && ptys == 0 && tcp_ports.empty()) {
    std::fputs(kUsage, stderr);
    return platform::kExitUsage;
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);
  // Writing to a host that has just gone then fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Without --dump the signal keeps its default action, which ends the process.
  if (!dump_path.empty()) std::signal(SIGUSR1, on_dump_signal);

  sim::CardBackend cards;
  sim::CardServer server(cards);
  if (!card_path.empty()) {
    card::Card& c = cards.card(std::uint16_t(base));
    // Empties the places from N up: with --boards 3 these are ZEB 3 to 7. The RAM size is then set
    // only on the boards that remain.
    for (int z = boards; z < 8; ++z) c.attach(z, nullptr);
    for (int z = 0; z < boards && ram_mib > 0; ++z) c.board(z)->set_memory_size(std::uint32_t(ram_mib) << 20);
    // Has to come before listen(), because a Unix-domain socket cannot be bound to a path that
    // still exists.
    if (claim_socket_path(card_path) != 0) return 1;
    std::string error;
    if (!server.listen(card_path, &error)) {
      std::fprintf(stderr, "ternasim: %s: %s\n", card_path.c_str(), error.c_str());
      return 1;
    }
    std::printf("card %x on %s (ZEB 0-%d)\n", base, card_path.c_str(), boards - 1);
  }
  std::vector<std::unique_ptr<sim::SerialLink>> links;
  for (int p = 0; p < ptys; ++p) {
    std::string path;
    auto board = std::make_unique<sim::Board>(p);
    if (ram_mib > 0) board->set_memory_size(std::uint32_t(ram_mib) << 20);
    auto link = sim::SerialLink::open_pty(std::move(board), &path);
    if (!link) {
      std::fprintf(stderr, "ternasim: cannot open a pty: %s\n", std::strerror(errno));
      return 1;
    }
    std::printf("COM%d %s\n", p + 1, path.c_str());
    links.push_back(std::move(link));
  }
  // port is a copy that listen_tcp() overwrites with the port it bound, so a 0 from the command
  // line is printed as the real number.
  for (int port : tcp_ports) {
    std::string error;
    // Numbering goes on after the ptys: with two of them the first TCP board is number 2 and is
    // printed as COM3.
    auto board = std::make_unique<sim::Board>(int(links.size()));
    if (ram_mib > 0) board->set_memory_size(std::uint32_t(ram_mib) << 20);
    auto link = sim::SerialLink::listen_tcp(std::move(board), &port, &error);
    if (!link) {
      std::fprintf(stderr, "ternasim: %s\n", error.c_str());
      return 1;
    }
    std::printf("COM%zu tcp:127.0.0.1:%d\n", links.size() + 1, port);
    links.push_back(std::move(link));
  }
  for (auto& l : links) l->board().repoll_ms = kSerialRepollMs;
  // Into a pipe or file stdout is buffered as a whole; without the flush, a script waiting for the
  // pty names or ports would not see them while the loop runs.
  std::fflush(stdout);

  // Covers every card the backend holds by then, not just the one set up above, and skips empty
  // places. A file that fails does not stop the others.
  auto dump_all = [&] {
    if (dump_path.empty()) return;
    cards.for_each_card([&](card::Card& c) {
      char suffix[32];
      for (int z = 0; z < 8; ++z) {
        if (!c.board(z)) continue;
        std::snprintf(suffix, sizeof suffix, ".%x.%d", unsigned(c.base()), z);
        dump_memory(*c.board(z), dump_path + suffix);
      }
    });
    for (std::size_t p = 0; p < links.size(); ++p)
      dump_memory(links[p]->board(), dump_path + ".com" + std::to_string(p + 1));
  };

  if (!text_file.empty()) {
    std::string text, error;
    if (!sim::read_text_file(text_file, &text, &error)) {
      std::fprintf(stderr, "ternasim: %s: %s\n", text_file.c_str(), error.c_str());
      return 1;
    }
    // With both a card and serial boards, the first serial board is chosen. Without links there is
    // a card, since a command line with neither was refused above.
    sim::Board* b = links.empty() ? cards.card(std::uint16_t(base)).board(0) : &links.front()->board();
    // On a TCP line the text waits for a host, as SerialLink::pump() encodes no output without
    // one.
    if (b) b->console_write(text);
  }

  // Either option works alone: --record plays an empty script, and --script passes a null record
  // file.
  if (!script_file.empty() || !record_file.empty()) {
    std::vector<sim::ScriptLine> script;
    std::string error;
    if (!script_file.empty() && !sim::load_mng_script(script_file, &script, &error)) {
      std::fprintf(stderr, "ternasim: %s\n", error.c_str());
      return 1;
    }
    std::FILE* record = nullptr;
    if (!record_file.empty() && !(record = std::fopen(record_file.c_str(), "w"))) {
      std::fprintf(stderr, "ternasim: %s: %s\n", record_file.c_str(), std::strerror(errno));
      return 1;
    }
    sim::Board* b = links.empty() ? cards.card(std::uint16_t(base)).board(0) : &links.front()->board();
    if (b) sim::play_mng_script(*b, std::move(script), record);
  }

  while (!g_stop) {
    if (g_dump) {
      // Cleared before the dump, so that a signal arriving while the files are written causes
      // another one.
      g_dump = 0;
      dump_all();
    }
    const std::int64_t now = platform::now_ms();
    // The shortest wait wins and a negative value means nothing is due: 50 from the cards and 20
    // from a link give 20. If it stays negative, poll() waits for input or a signal.
    int timeout = cards.next_event_ms();
    for (auto& l : links) {
      int d = l->next_event_ms(now);
      if (d >= 0 && (timeout < 0 || d < timeout)) timeout = d;
    }
    // Board output found while stepping goes out before the wait.
    server.pump();
    // Built anew on each turn, because hosts on TCP lines come and go. POLLOUT is asked for only
    // with output pending; a line with room would otherwise end every wait at once.
    std::vector<pollfd> p;
    for (auto& l : links) {
      if (l->fd() >= 0) p.push_back({l->fd(), short(POLLIN | (l->wants_write() ? POLLOUT : 0)), 0});
      if (l->listen_fd() >= 0) p.push_back({l->listen_fd(), POLLIN, 0});
    }
    const std::size_t first_host = p.size();
    if (!card_path.empty()) server.poll_fds(&p);
    int n = ::poll(p.data(), nfds_t(p.size()), timeout);
    // An interrupted wait is no error: the turn is finished and the flags are tested at the top.
    if (n < 0 && errno != EINTR) break;
    if (!card_path.empty()) server.serve(p, first_host);
    // k walks the entries in the order they were pushed: a link's host, then its listener. This
    // holds only while no fd() has changed since, so the links are pumped after this loop;
    // accept_host() changes only the link already passed.
    std::size_t k = 0;
    for (auto& l : links) {
      if (l->fd() >= 0) ++k;
      if (l->listen_fd() >= 0 && (p[k++].revents & POLLIN)) l->accept_host();
    }
    // The wait may have been long, so the time is read again. Each link is pumped whatever poll()
    // reported, as its board also has timed work and its reads do not block.
    const std::int64_t t = platform::now_ms();
    for (auto& l : links) l->pump(t);
    // Time-driven board work on the card, then its output to the hosts.
    cards.for_each_card([&](card::Card& c) { c.step_all(t); });
    server.pump();
  }
  // Also reached when poll() fails, so the memory is still written then.
  dump_all();
  return 0;
}
