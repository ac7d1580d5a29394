// Load blocks, the send-only byte handshake and the command line shared by
// srload and binload.
#include "download/download.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/about.h"
#include "platform/cmdline.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "card/card_socket.h"

namespace download {
namespace {

// Hex digits only; value must not exceed limit.
int parse_hex(const char* arg, std::uint32_t limit, std::uint32_t* value) {
  if (!arg || !*arg) return -1;
  std::uint64_t v = 0;
  for (const char* p = arg; *p; ++p) {
    const int d = hex_value(*p);
    if (d > 15) return -1;
    v = v << 4 | std::uint64_t(d);
    if (v > limit) return -1;
  }
  *value = std::uint32_t(v);
  return 0;
}

// A round of status tests ends after kAckTests tests or this long, whichever
// comes first: one test may take long in the port layer (a card socket
// whose ternasim is stopped waits for it), and --timeout is in seconds.
constexpr int kRoundMs = 200;
// Once the board is late the tool sleeps this long between short rounds;
// anything the card says wakes it at once.
constexpr int kLateSleepMs = 100;
constexpr long kLateTests = 4;

// The acknowledge is late since `since`: warn (at most once a second), and
// tell whether to keep waiting.
bool keep_waiting(DL_TOOL& t, const char* stuck, std::int64_t since) {
  const std::int64_t now = platform::now_ms();
  platform::PortBackend* card = platform::ports_backend();
  // A board that is not there makes no traffic: look at the card's link
  // itself, so that its end (ternasim stopped) is seen.
  if (card) card->drain_wake();
  if (card && card->lost()) {
    clear_progress(t);
    std::fprintf(t.err, "%s: the card went away (ternasim stopped?): load stopped\n", t.prog);
    return false;
  }
  if (t.timeout_s > 0 && now - since >= std::int64_t(t.timeout_s) * 1000) {
    clear_progress(t);
    std::fprintf(t.err, "%s: no answer from the board for %d s: load stopped\n", t.prog, t.timeout_s);
    return false;
  }
  if (!t.warned || now - t.warned_ms >= 1000) {
    clear_progress(t);
    std::fprintf(t.err, "Warning: Communication failure: %s\n", stuck);
    if (!t.warned)
      std::fprintf(t.err, "%s: the board does not answer; still trying (Ctrl-C stops the load%s)\n", t.prog,
                   t.timeout_s > 0 ? "" : ", --timeout SEC ends it");
    t.warned = true;
    t.warned_ms = now;
  }
  return true;
}

// Waits until the board's acknowledge reads as want: a round of tests (a
// board that answers does so within it), then short rounds with sleeps in
// between, so that a board that does not answer costs no processor time.
bool wait_ack(DL_TOOL& t, bool want, const char* stuck) {
  // Nearly always the first test: the clock is read only after it.
  if (bool(platform::inportb(t.base) & kStsAck) == want) return true;
  const std::int64_t since = platform::now_ms();
  long tests = kAckTests;
  for (;;) {
    const std::int64_t round = platform::now_ms();
    for (long i = 0; i < tests; ++i) {
      if (bool(platform::inportb(t.base) & kStsAck) == want) return true;
      if (platform::now_ms() - round >= kRoundMs) break;
    }
    if (!keep_waiting(t, stuck, since)) {
      t.gave_up = true;
      return false;
    }
    platform::idle_wait(kLateSleepMs);
    tests = kLateTests;
  }
}

void show_progress(DL_TOOL& t, std::int64_t now) {
  const std::string text = progress_text(t, now);
  std::fprintf(t.err, "\r%-78.78s", text.c_str());
  std::fflush(t.err);
  t.shown = true;
  t.shown_ms = now;
}

}  // namespace

std::array<std::uint8_t, 12> encode(const LOAD_HDR& h) {
  std::array<std::uint8_t, 12> b{};
  const std::uint32_t f[3] = {h.cmd, h.address, h.count};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) b[std::size_t(i * 4 + k)] = std::uint8_t(f[i] >> (24 - 8 * k));
  return b;
}

int parse_board(const char* arg, std::uint16_t* base, int* zeb) {
  std::uint32_t v = 0;
  // The card sits in the 16-bit port space; a larger value would silently
  // address another card.
  if (parse_hex(arg, 0xFFFF, &v) != 0) return -1;
  *zeb = int(v & 7);
  *base = std::uint16_t(v & ~7u);
  return 0;
}

int parse_hex32(const char* arg, std::uint32_t* value) {
  // Offsets are often typed the C way (-add 0x10000), which %x reads too.
  if (arg && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X')) arg += 2;
  return parse_hex(arg, 0xFFFFFFFFu, value);
}

void sys_error(DL_TOOL& t, const char* what, int errnum) {
  std::fprintf(t.err, "%s: %s\n", what, std::strerror(errnum));
}

std::uint32_t offset_address(const DL_TOOL& t, std::uint32_t address) {
  return t.subtract ? address - t.offset : address + t.offset;
}

void select_board(DL_TOOL& t) {
  t.control = std::uint8_t(t.zeb << 4);
  platform::outportb(t.base, t.control);
  if (platform::PortBackend* card = platform::ports_backend())
    t.resets_seen = card->resets_by_others(std::uint16_t(t.base | t.zeb), false);
}

bool board_was_reset(DL_TOOL& t, bool settle) {
  if (t.gave_up) return false;
  platform::PortBackend* card = platform::ports_backend();
  if (!card || card->resets_by_others(std::uint16_t(t.base | t.zeb), settle) == t.resets_seen) return false;
  // What the board took after the reset was not read as a load.
  clear_progress(t);
  std::fprintf(t.err, "%s: the board was reset during the load (by another host?): load stopped\n", t.prog);
  t.gave_up = true;
  return true;
}

bool send_byte(DL_TOOL& t, std::uint8_t b) {
  if (t.gave_up) return false;
  const auto base = t.base;
  platform::outportb(std::uint16_t(base + 1), b);
  platform::outportb(base, t.control);
  platform::busy_wait(10);
  t.control |= kCtlStrobe;
  platform::outportb(base, t.control);
  platform::busy_wait(10);
  if (!wait_ack(t, true, "ACK stuck low")) return false;
  t.control &= std::uint8_t(~kCtlStrobe);
  platform::outportb(base, t.control);
  platform::busy_wait(10);
  return wait_ack(t, false, "ACK stuck high");
}

bool send_block(DL_TOOL& t, std::uint32_t cmd, std::uint32_t address, std::span<const std::uint8_t> data) {
  const auto h = encode(LOAD_HDR{cmd, address, std::uint32_t(data.size())});
  for (std::uint8_t b : h)
    if (!send_byte(t, b)) return false;
  for (std::uint8_t b : data)
    if (!send_byte(t, b)) return false;
  if (platform::PortBackend* card = platform::ports_backend()) card->unit_sent();
  if (board_was_reset(t, false)) return false;
  if (cmd == kCmdData) {
    t.bytes += data.size();
    ++t.blocks;
    t.last_address = address;
    if (t.live) {
      // At most ten updates a second: the terminal is not the bottleneck.
      const std::int64_t now = platform::now_ms();
      if (!t.shown || now - t.shown_ms >= 100) show_progress(t, now);
    }
  }
  return true;
}

bool send_closing(DL_TOOL& t, std::uint32_t address) {
  return send_block(t, t.go ? kCmdStart : kCmdDone, offset_address(t, address), {});
}

std::string progress_text(const DL_TOOL& t, std::int64_t now_ms) {
  const double secs = double(now_ms - t.started_ms) / 1000.0;
  // A load shorter than the clock's step still went at some rate.
  const double rate = double(t.bytes) / 1024.0 / std::max(secs, 0.001);
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s: %llu bytes, %llu block%s, %.1f s, %.1f KiB/s, at %08X", t.prog,
                (unsigned long long)t.bytes, (unsigned long long)t.blocks, t.blocks == 1 ? "" : "s", secs, rate,
                unsigned(t.last_address));
  return buf;
}

void clear_progress(DL_TOOL& t) {
  if (!t.shown) return;
  std::fprintf(t.err, "\r%78s\r", "");
  t.shown = false;
}

namespace {

// The part of --help that both tools share.
const char kCommonHelp[] =
    "  -add HEX        add HEX to every address sent from here on\n"
    "  -sub HEX        subtract HEX from every address sent from here on\n"
    "  board           hexadecimal: card base address plus ZEB number (30B: card\n"
    "                  308, ZEB 3)\n"
    "  --timeout SEC   give up when the board has not answered for SEC seconds\n"
    "                  (without it the load waits until Ctrl-C)\n"
    "  -v, --verbose   a closing summary line also when standard error is no\n"
    "                  terminal; a line for each ELF section loaded (name,\n"
    "                  address, size)\n"
    "  --              the end of the options: every argument after it but the\n"
    "                  board is a file, also one whose name starts with -\n"
    "  -h, --help      this text\n"
    "  --version       the suite version\n"
    "\n"
    "Environment:\n"
    "  TERNA_ZIC       unset or unix: the card of a running \"ternasim --card\" at\n"
    "                  its default socket; unix:PATH: the one at PATH; io: real\n"
    "                  ports (root)\n"
    "\n"
    "Exit status: 0 everything loaded; 1 bad command line (an unknown option, one\n"
    "without its value, a bad board, no file) or no card; 2 a file could not be\n"
    "read, loaded nothing or had a part skipped (the rest is loaded); 3 the board\n"
    "stopped answering (--timeout), was reset during the load, or the card went\n"
    "away; 4 all was loaded, but the tool's output or messages could not be\n"
    "written.\n";

// Takes --timeout SEC (or =SEC) and -v/--verbose out of the arguments, so
// that the rest reads as the classic command line; they are options up to
// "--" only. 0, or -1 after a message.
int take_options(DL_TOOL& t, std::vector<char*>* args) {
  std::vector<char*> rest;
  bool ended = false;
  for (std::size_t i = 0; i < args->size(); ++i) {
    char* a = (*args)[i];
    if (ended || std::strcmp(a, "--") == 0) {
      ended = true;
      rest.push_back(a);
      continue;
    }
    if (std::strcmp(a, "-v") == 0 || std::strcmp(a, "--verbose") == 0) {
      t.verbose = true;
      continue;
    }
    const char* value = nullptr;
    if (std::strcmp(a, "--timeout") == 0) {
      if (i + 1 >= args->size()) {
        platform::missing_value("--timeout", "a number of seconds", t.err, t.prog);
        return -1;
      }
      value = (*args)[++i];
    } else if (std::strncmp(a, "--timeout=", 10) == 0) {
      value = a + 10;
    } else {
      rest.push_back(a);
      continue;
    }
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(value, &end, 10);
    if (!*value || *end || errno || v < 1 || v > 86400) {
      std::fprintf(t.err, "%s: --timeout takes whole seconds from 1 to 86400, not \"%s\"\n", t.prog, value);
      return -1;
    }
    t.timeout_s = int(v);
  }
  *args = std::move(rest);
  return 0;
}

// The classic arguments before the board: -g first, -add/-sub with their
// value, files; up to "--", another argument that starts with '-' is an
// unknown option (a -g after the first argument is a file, as it always
// was). 0, or -1 after the message.
int check_options(const DL_TOOL& t, const std::vector<char*>& args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    const char* a = args[i];
    if (std::strcmp(a, "--") == 0) return 0;
    if (std::strcmp(a, "-add") == 0 || std::strcmp(a, "-sub") == 0) {
      ++i;
      continue;
    }
    if (a[0] == '-' && a[1] != '\0' && std::strcmp(a, "-g") != 0) {
      platform::unknown_option(a, t.err, t.prog);
      return -1;
    }
  }
  return 0;
}

// A file with nothing to load in it is still named among the arguments
// (srload -g 300 names none): the file arguments between -g and the board.
bool names_a_file(const std::vector<char*>& args) {
  const std::size_t n = args.size();
  for (std::size_t i = std::strcmp(args[0], "-g") == 0 ? 1 : 0; i + 1 < n; ++i) {
    if (std::strcmp(args[i], "--") == 0) return i + 2 < n;  // all after it are files
    if (std::strcmp(args[i], "-add") == 0 || std::strcmp(args[i], "-sub") == 0) {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// Output the user never saw is a failure: true when out or err could not
// be written (said on err while it still works).
bool output_failed(DL_TOOL& t) {
  errno = 0;
  bool out_bad = std::fflush(t.out) != 0;
  const int flush_errno = errno;
  out_bad = std::ferror(t.out) || out_bad;
  bool err_bad = std::fflush(t.err) != 0 || std::ferror(t.err);
  if (out_bad && !err_bad) {
    const int e = t.out_errno ? t.out_errno : flush_errno;
    std::fprintf(t.err, "%s: cannot write standard output%s%s\n", t.prog, e ? ": " : "", e ? std::strerror(e) : "");
    err_bad = std::fflush(t.err) != 0 || std::ferror(t.err);
  }
  return out_bad || err_bad;
}

void summary(DL_TOOL& t) {
  const std::int64_t now = platform::now_ms();
  if (t.live) {
    // The progress line becomes the summary.
    show_progress(t, now);
    std::fputc('\n', t.err);
    t.shown = false;
  } else if (t.verbose) {
    std::fprintf(t.err, "%s\n", progress_text(t, now).c_str());
  }
}

}  // namespace

int tool_main(int argc, char** argv, const DL_PROGRAM& program, std::FILE* out, std::FILE* err) {
  DL_TOOL t;
  t.out = out;
  t.err = err;
  t.prog = platform::program_name(argc > 0 ? argv[0] : "download");
  const char* prog = argc > 0 ? argv[0] : "download";
  switch (platform::info_request(argc, argv)) {
    case platform::InfoRequest::Help:
      std::fprintf(out, "Usage: %s [-g] file... [-add hex] [-sub hex]... [--timeout SEC] [-v] [--]\n       board\n%s%s",
                   t.prog,
                   program.help, kCommonHelp);
      return output_failed(t) ? kExitNoOutput : 0;
    case platform::InfoRequest::Version:
      platform::print_version(out, t.prog);
      return output_failed(t) ? kExitNoOutput : 0;
    case platform::InfoRequest::None:
      break;
  }
  std::vector<char*> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (take_options(t, &args) != 0 || check_options(t, args) != 0) return platform::kExitUsage;
  const int n = int(args.size());
  if (n < 2 || !names_a_file(args)) {
    std::fprintf(out, "Usage: %s [-g] file board\n", prog);
    return 1;
  }
  const char* board = args[std::size_t(n - 1)];
  if (parse_board(board, &t.base, &t.zeb) != 0) {
    std::fprintf(err, "Bad target address: %s\n", board);
    return 1;
  }
  platform::set_card_socket_client(card::card_socket_client);
  if (platform::ports_open(nullptr, t.prog) != 0) return 1;
  // Standard error may be the stream that names the program (no descriptor
  // of its own): the terminal question goes to descriptor 2 then.
  const int err_fd = err == stderr ? STDERR_FILENO : fileno(err);
  t.live = program.live_progress && err_fd >= 0 && isatty(err_fd);
  t.started_ms = platform::now_ms();
  select_board(t);
  int i = 0;
  if (std::strcmp(args[0], "-g") == 0) {
    t.go = true;
    i = 1;
  }
  bool ended = false;  // after "--" every argument is a file
  for (; i < n - 1 && !t.gave_up; ++i) {
    if (!ended && std::strcmp(args[std::size_t(i)], "--") == 0) {
      ended = true;
      continue;
    }
    if (ended) {
      program.load_file(t, args[std::size_t(i)]);
      continue;
    }
    const bool add = std::strcmp(args[std::size_t(i)], "-add") == 0;
    if (add || std::strcmp(args[std::size_t(i)], "-sub") == 0) {
      if (i + 1 >= n - 1) {
        std::fprintf(out, "Usage: %s [-g] file board\n", prog);
        return 1;
      }
      // A mistyped offset would load everything after it at a wrong address.
      if (parse_hex32(args[std::size_t(++i)], &t.offset) != 0) {
        std::fprintf(err, "Bad offset: %s\n", args[std::size_t(i)]);
        return 1;
      }
      t.subtract = !add;
      continue;
    }
    program.load_file(t, args[std::size_t(i)]);
  }
  // A reset that came just before the last bytes reached the board is heard
  // of only once everything the card said has been read.
  board_was_reset(t, true);
  if (!t.gave_up) summary(t);
  clear_progress(t);
  const bool unseen = output_failed(t);
  if (t.gave_up) return kExitNoBoard;
  if (t.faults > 0) return kExitFileFault;
  return unseen ? kExitNoOutput : 0;
}

}  // namespace download
