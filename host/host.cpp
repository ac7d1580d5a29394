// Board table, command line, logs, polling pass, broken link and exit.
#include "host/host.h"

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "host/logfile.h"
#include "host/mng.h"
#include "host/mng/confine.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/about.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "platform/serial.h"

namespace host {

ARGS args[kMaxBoards];
std::int16_t num_boards = 0;
std::int16_t CurrentBoard = 0;
std::int16_t TargetBoard = 0;
std::int16_t console_polled = 0;
std::int16_t debugger_ready = 0;
std::uint8_t host_ver = 0, host_rev = 3;
std::FILE* err_file = nullptr;
std::FILE* ev_file = nullptr;
int abort_reset_done = 0;
int run_user_sw = 1;
unsigned long packets_seen = 0;
bool link_down[kMaxBoards] = {};
unsigned long link_failures[kMaxBoards] = {};
int serial_stop_bits = 1;
bool accept_options = true;
const char* release_product = "TERNA";
static const char kDefaultNotice[] = "TERNA host suite for Linux: board link, monitor and protocol-software front end\n";
const char* release_notice = kDefaultNotice;
FrontEnd frontend;

const char kBoardArgumentsHelp[] =
    "Boards: a hexadecimal ZIC card address followed by ZEB numbers 0-7\n"
    "(300 0 1: two boards on the card at 0x300), or COM1-COM4.\n"
    "\n"
    "Environment:\n";

const char kEnvironmentHelp[] =
    "  TERNA_COMn   device of COMn (default /dev/ttyS0-3), or a serial server's\n"
    "               line: tcp:HOST:PORT (raw) or rfc2217:HOST:PORT (telnet)\n"
    "  NO_COLOR     set and not empty: no colours\n"
    "  TERNA_FILES_ROOT  the folder the board's file requests stay in, as\n"
    "               --files-root (which wins); default: the working directory\n";

const char kHostExitHelp[] =
    "Exit status: 0 after exit; 1 a bad command line (an unknown option, one\n"
    "without its value), no terminal, a board's link or the logs could not be\n"
    "opened, or another host holds the logs of this folder; 2 no board to talk to.\n";


int isxstr(const char* s) {
  for (; *s; ++s)
    if (!std::isxdigit(static_cast<unsigned char>(*s))) return 0;
  return 1;
}

// The command line's warnings: on standard error at once, and kept for
// vexil.err, since a full screen covers them as soon as it opens.
static std::string g_startup_warnings;
__attribute__((format(printf, 1, 2))) static void warn(const char* fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  std::fputs(line, stderr);
  g_startup_warnings += line;
}

void log_startup_warnings() {
  if (!err_file || g_startup_warnings.empty()) return;
  std::fputs(g_startup_warnings.c_str(), err_file);
  std::fflush(err_file);
}

// Why the last COM name classified as no device could not be used.
static std::string g_device_problem;

// A name is a serial device when it is one of the COM names the link opens;
// the device behind it must exist and open for reading.
// The COM port 0-3 that s names by its first four characters, or -1.
static int com_port(const char* s) {
  static const char* const names[] = {"com1", "COM1", "com2", "COM2", "com3", "COM3", "com4", "COM4"};
  for (int i = 0; i < 8; ++i)
    if (std::strncmp(s, names[i], 4) == 0) return i / 2;
  return -1;
}

static bool names_serial_device(const char* s) {
  g_device_problem.clear();
  const int port = com_port(s);
  if (port < 0) return false;
  if (platform::serial_is_network(port)) return true;  // reached when it is opened
  std::string dev = platform::serial_device(port);
  std::FILE* f = std::fopen(dev.c_str(), "r");
  if (!f) {
    // Opening for reading needs the right group as much as the real open does.
    if (errno == EACCES) return true;
    g_device_problem = platform::serial_open_error(port, errno);
    return false;
  }
  std::fclose(f);
  return true;
}

int GetArgType(const char* s, int zic) {
  if (s[0] == '-') return 5;
  if (isxstr(s)) {
    if (zic != -1 && s[0] >= '0' && s[0] <= '7' && s[1] == '\0') return 3;
    return 2;
  }
  return names_serial_device(s) ? 4 : 0;
}

// --files-root DIR or --files-root=DIR at argv[*i]: takes it (and its
// value) and returns true.
static bool files_root_option(int argc, char** argv, int* i, const char** root) {
  static const char kOpt[] = "--files-root";
  const char* s = argv[*i];
  const std::size_t n = sizeof kOpt - 1;
  if (std::strncmp(s, kOpt, n) != 0 || (s[n] != '\0' && s[n] != '=')) return false;
  const char* dir = s[n] == '=' ? s + n + 1 : *i + 1 < argc ? argv[++*i] : nullptr;
  if (dir && *dir)
    *root = dir;
  else
    warn("Warning: %s needs a folder. Ignored\n", kOpt);
  return true;
}

// The entry that already names the board at (zic, zeb) or on COM port, or -1.
static int named_before(int zic, int zeb) {
  for (int k = 0; k < num_boards; ++k)
    if (!(args[k].flags & kSerialPort) && args[k].zic == zic && args[k].zeb == zeb) return k;
  return -1;
}
static int port_named_before(int port) {
  for (int k = 0; k < num_boards; ++k)
    if ((args[k].flags & kSerialPort) && args[k].zic == port) return k;
  return -1;
}

// A board named a second time would share its packets between two entries
// (each gets part of its output): the repeat is dropped with the reason.
static void warn_repeat(const char* s, int before, const std::string& what) {
  warn("Warning: bad parameter (%s). Ignored\n", s);
  warn("  %s is board %d already\n", what.c_str(), before);
}

void process_args(int argc, char** argv) {
  g_startup_warnings.clear();
  for (auto& a : args) a.flags = 0;
  num_boards = 0;
  int zic = -1;
  const char* root = std::getenv("TERNA_FILES_ROOT");
  bool options_ended = false;  // after "--" nothing is an option
  for (int i = 1; i < argc; ++i) {
    const char* s = argv[i];
    if (!options_ended && std::strcmp(s, "--") == 0) {
      options_ended = true;
      continue;
    }
    // The files root is taken wherever it stands, also behind the eighth
    // board, after which board arguments are ignored silently.
    if (!options_ended && files_root_option(argc, argv, &i, &root)) continue;
    if (num_boards >= kMaxBoards) continue;
    int type = GetArgType(s, zic);
    // A name that starts with '-' is no device: it draws the warning.
    if (type == 5 && options_ended) type = 0;
    switch (type) {
      case 2: {
        unsigned v = 0;
        std::sscanf(s, "%x", &v);
        zic = int(v & 0xFFFF);
        break;
      }
      case 3: {
        if (const int before = named_before(zic, s[0] - '0'); before >= 0) {
          char what[32];
          std::snprintf(what, sizeof what, "ZIC %x, ZEB %c", zic, s[0]);
          warn_repeat(s, before, what);
          break;
        }
        ARGS& a = args[num_boards];
        a.flags = kInUse;
        a.zic = a.adr = std::uint16_t(zic);
        a.zeb = std::uint8_t(s[0] - '0');
        if (p_open(num_boards, nullptr) == -1) {
          std::fprintf(stderr, "Fatal error: Can't open ZIC %x, ZEB %c\n", zic, s[0]);
          std::exit(1);
        }
        ++num_boards;
        break;
      }
      case 4: {
        if (const int before = port_named_before(com_port(s)); before >= 0) {
          warn_repeat(s, before, "COM" + std::to_string(com_port(s) + 1));
          zic = -1;
          break;
        }
        ARGS& a = args[num_boards];
        a.flags = kInUse | kSerialPort | kSerialDevice;
        int port = p_open(num_boards, s);
        if (port == -1) {
          std::fprintf(stderr, "Fatal error: Can't open %s\n", s);
          std::exit(1);
        }
        a.zic = std::uint16_t(port);
        a.zeb = std::uint8_t(i);
        a.adr = 0;
        ++num_boards;
        zic = -1;
        break;
      }
      case 5: {
        if (!accept_options) {
          warn("Warning: bad parameter (%s). Ignored\n", s);
          zic = -1;
          break;
        }
        char c1 = char(std::toupper(static_cast<unsigned char>(s[1])));
        char c2 = c1 ? char(std::toupper(static_cast<unsigned char>(s[2]))) : '\0';
        if (c1 == 'M') {
          if (frontend.force_mono) frontend.force_mono();
        } else if (c1 == 'Q') {
          if (frontend.sound_off) frontend.sound_off();
        } else if (c1 == 'S') {
          run_user_sw = 0;
        } else if (c1 == 'H') {
          if (c2 == 'R' && frontend.record_start) frontend.record_start();
          if (c2 == 'P' && frontend.play_start) frontend.play_start(0);
          if (c2 == 'S' && frontend.play_start) frontend.play_start(1);
        }
        break;
      }
      default:
        warn("Warning: bad parameter (%s). Ignored\n", s);
        // A COM name whose device is missing is no typing error: say why.
        if (!g_device_problem.empty()) warn("  %s\n", g_device_problem.c_str());
        g_device_problem.clear();
        zic = -1;
        break;
    }
  }
  std::string why;
  if (files_root_set(root, &why) != 0) {
    std::fprintf(stderr, "Fatal error: files root %s\n", why.c_str());
    std::exit(1);
  }
}

bool info_option(int argc, char** argv, const char* program, void (*usage)()) {
  switch (platform::info_request(argc, argv)) {
    case platform::InfoRequest::Help:
      usage();
      return true;
    case platform::InfoRequest::Version:
      platform::print_version(stdout, program);
      return true;
    case platform::InfoRequest::None:
      break;
  }
  return false;
}

void refuse_without_boards(const char* program) {
  if (num_boards > 0) return;
  std::fprintf(stderr, "%s: no board to talk to: name one, e.g. \"%s 300 0\" (%s --help tells more)\n", program,
               program, program);
  std::exit(2);
}

// The logs of one folder belong to one host at a time. Each log is opened
// without emptying it and locked before anything is written: byte 0 with
// an open-file-description lock, which holds whatever other descriptor of
// the file this process closes; byte 1 with a process lock, only so that a
// second host can ask whose it is.
namespace {

struct Claim {
  int fd = -1;
  int open_errno = 0;  // why the log could not be opened (0: it is open)
};
Claim g_claim_err, g_claim_ev;
bool g_claimed = false;

enum class Lock { Ok, Held, Failed };

Lock lock_log(int fd, pid_t* holder) {
  struct flock keep {};
  keep.l_type = F_WRLCK;
  keep.l_whence = SEEK_SET;
  keep.l_start = 0;
  keep.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &keep) != 0) {
    if (errno != EAGAIN && errno != EACCES) return Lock::Failed;
    struct flock who {};
    who.l_type = F_WRLCK;
    who.l_whence = SEEK_SET;
    who.l_start = 1;
    who.l_len = 1;
    *holder = ::fcntl(fd, F_GETLK, &who) == 0 && who.l_type != F_UNLCK ? who.l_pid : 0;
    return Lock::Held;
  }
  struct flock mark = keep;
  mark.l_start = 1;
  ::fcntl(fd, F_SETLK, &mark);
  return Lock::Ok;
}

// "1234 (hostwin)", or "another process" when it cannot be told.
std::string process_named(pid_t pid) {
  if (pid <= 0) return "another process";
  std::string text = "process " + std::to_string(pid);
  char comm[64] = {};
  if (std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "r")) {
    if (std::fgets(comm, sizeof comm, f)) {
      comm[std::strcspn(comm, "\n")] = '\0';
      text += std::string(" (") + comm + ")";
    }
    std::fclose(f);
  }
  return text;
}

[[noreturn]] void logs_held(const char* name, pid_t pid) {
  std::fprintf(stderr, "%s in this folder belongs to %s: run this host in another folder, or end that one first\n",
               name, process_named(pid).c_str());
  std::exit(1);
}

Claim claim_log(const char* name) {
  Claim c;
  c.fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (c.fd < 0) {
    c.open_errno = errno;
    return c;
  }
  pid_t holder = 0;
  switch (lock_log(c.fd, &holder)) {
    case Lock::Ok:
      break;
    case Lock::Held:
      logs_held(name, holder);
    case Lock::Failed:
      // A file system without locks still gets its logs, as before.
      break;
  }
  return c;
}

// The claimed log emptied and as a stream that survives a full disk;
// nullptr with errno set.
std::FILE* start_log(Claim& c, const char* name) {
  if (c.fd < 0) {
    errno = c.open_errno;
    return nullptr;
  }
  std::FILE* f = nullptr;
  if (::ftruncate(c.fd, 0) == 0) {
    f = log_stream(c.fd, name);  // it takes the descriptor, also on failure
  } else {
    const int e = errno;
    ::close(c.fd);
    errno = e;
  }
  c.fd = -1;
  return f;
}

}  // namespace

void host_claim_logs() {
  if (g_claimed) return;
  g_claim_err = claim_log("vexil.err");
  if (g_claim_err.fd < 0) {
    errno = g_claim_err.open_errno;
    std::perror("open vexil.err");
    std::exit(1);
  }
  g_claim_ev = claim_log("vexil.ev");
  g_claimed = true;
}

void host_open_files(bool err_unbuffered) {
  host_claim_logs();
  err_file = start_log(g_claim_err, "vexil.err");
  if (!err_file) {
    std::perror("open vexil.err");
    std::exit(1);
  }
  if (err_unbuffered) std::setvbuf(err_file, nullptr, _IONBF, 0);
  log_startup_warnings();
  ev_file = start_log(g_claim_ev, "vexil.ev");
  if (!ev_file) std::perror("open vexil.ev");
  g_claimed = false;
}

static void default_poll_console(char* answer) {
  // A structure record is no C string: its length travels inside it.
  int len = 0;
  if (answer && std::uint8_t(answer[0]) != kStructMark) len = int(std::strlen(answer));
  send_msg(kCodeConsoleData, len, answer);
}

// The loader last told to the front end, per board.
static long g_loader[kMaxBoards] = {};

void watch_loads() {
  for (int k = 0; k < num_boards; ++k) {
    const long pid = (args[k].flags & kFailed) ? 0 : p_loader(k);
    if (pid == g_loader[k]) continue;
    g_loader[k] = pid;
    if (frontend.board_busy) frontend.board_busy(k, pid);
  }
}

// One packet of board k (CurrentBoard), if it has one, served as the pass
// serves it; answer goes to the target's console poll. True when that poll
// was answered.
static bool serve_board(int k, char* answer) {
  if (read_msg(k) != 0) return false;
  switch (pmsg->code) {
    case kCodeConsolePoll: {
      // What the user typed is for the target board only: every other
      // board that polls gets the empty answer, so that a command never
      // changes a board the user did not address.
      const bool target = k == TargetBoard;
      char* mine = target ? answer : nullptr;
      if (frontend.poll_console)
        frontend.poll_console(k, mine);
      else
        default_poll_console(mine);
      return target;
    }
    case kCodeConsoleData:
      if (k == TargetBoard) {
        int r = frontend.check_output ? frontend.check_output(pmsg->data, pmsg->len) : 0;
        if (r == 2) debugger_ready = 1;
        if (r == 0 && frontend.to_console) frontend.to_console(pmsg->data, pmsg->len);
      }
      return false;
    default:
      treat_mng_msg();
      return false;
  }
}

// Polling passes under way (they nest).
static int g_pass_depth = 0;

int com_loop(char* answer) {
  struct Depth {
    Depth() { ++g_pass_depth; }
    ~Depth() { --g_pass_depth; }
  } depth;
  watch_loads();
  // Whether this pass answered the target's poll, kept apart from the
  // passes that run inside it (a reply made while console data is taken):
  // their polls carried their own answers, not this one.
  bool polled = false;
  console_polled = 0;
  for (int k = 0; k < num_boards; ++k) {
    CurrentBoard = std::int16_t(k);
    if (args[k].flags & kFailed) continue;
    if (serve_board(k, answer)) polled = true;
  }
  console_polled = polled;
  return debugger_ready;
}

int serve_other_boards() {
  static bool serving = false;
  if (serving || num_boards < 2) return -1;
  serving = true;
  // A dialogue opened inside a pass returns to the packet that pass holds.
  const PMSG saved = buffer;
  const std::int16_t board = CurrentBoard, polled = console_polled;
  const int busy = g_pass_depth > 0 ? board : -1;
  const unsigned long before = packets_seen;
  for (int k = 0; k < num_boards; ++k) {
    if (k == TargetBoard || k == busy || (args[k].flags & kFailed)) continue;
    CurrentBoard = std::int16_t(k);
    serve_board(k, nullptr);
  }
  buffer = saved;
  CurrentBoard = board;
  console_polled = polled;
  serving = false;
  return int(packets_seen - before);
}

bool link_failed(int n, unsigned long since) {
  if (n < 0 || n >= kMaxBoards) return false;
  return link_down[n] || link_failures[n] != since;
}

void CommFailure() {
  if (CurrentBoard >= 0 && CurrentBoard < kMaxBoards) ++link_failures[CurrentBoard];
  if (frontend.comm_failure) {
    frontend.comm_failure();
    return;
  }
  const int board = CurrentBoard;
  // Logged before the popup, which waits for a key: a host closed or killed
  // while it shows has the line in vexil.err all the same.
  if (err_file) {
    std::fprintf(err_file, "Communication failure with board %d\n", board);
    std::fflush(err_file);
  }
  if (frontend.error_popup) frontend.error_popup(" Communication failure with board.\n  press any key to retry  ");
  abort_fnc();
}

int sleep(int secs) {
  const std::int64_t start = platform::calendar_seconds();
  for (;;) {
    const std::int64_t now = platform::calendar_seconds();
    if (now < start) return -1;
    if (now - start >= secs) return 0;
    // Sleep in short steps instead of spinning; the clock is read each turn.
    platform::wait_ms(50);
  }
}

void goodbye(int status) {
  for (int k = 0; k < kMaxBoards; ++k)
    if (args[k].flags & kInUse) pclose(k);
  if (frontend.close_screen) frontend.close_screen();
  log_report_losses();
  std::exit(status);
}

// A board on a serial line has no abort or reset line: nothing is pulsed,
// no notice will follow, and the status is left as it stands.
static bool has_lines(int n) { return !(args[n].flags & kSerialPort); }

void abort_fnc() {
  if (abort_reset_done) return;
  if (frontend.k9_print_status && has_lines(TargetBoard)) frontend.k9_print_status(0);
  pselect(TargetBoard);
  pabort(TargetBoard);
}

int relink(int n, std::string* why) {
  if (n < 0 || n >= num_boards) return 0;
  if (args[n].flags & kSerialDevice) {
    const int port = args[n].zic;
    // Only a line that went away is opened again: reopening a sound one
    // would drop what it has received (a board that merely sent a broken
    // packet is probed as it is).
    if (!platform::serial_hung_up(port)) return 0;
    return platform::serial_reopen(port, serial_stop_bits, why) == 0 ? 1 : -1;
  }
  platform::PortBackend* card = platform::ports_backend();
  if (!card || !card->lost()) return 0;
  const std::string name = platform::ports_name();
  if (platform::ports_reopen(why) == 0) {
    // A new connection serves nothing yet: every board of the card is
    // claimed again (another host may have taken one meanwhile).
    for (int k = 0; k < num_boards; ++k)
      if (p_claim(k, why) != 0) return -1;
    return 1;
  }
  if (why) *why = "card " + name + ": " + *why;
  return -1;
}

// Reset reaches a board that went away and came back (a restarted
// ternasim, a re-plugged adapter): its link is opened again first.
// A serial board has no line to pulse, so it sends no notice that would
// restart the dialogue: the front end is told that its line is back.
static void relink_target() {
  std::string why;
  const int r = relink(TargetBoard, &why);
  if (r < 0 && frontend.error_popup)
    frontend.error_popup((" The board's link cannot be opened again:\n  " + why + "  ").c_str());
  if (r > 0 && !has_lines(TargetBoard) && frontend.line_back) frontend.line_back();
}

void soft_fnc() {
  relink_target();
  if (frontend.k9_print_status && has_lines(TargetBoard)) frontend.k9_print_status(0);
  pselect(TargetBoard);
  preset(TargetBoard);
}

void hard_fnc() {
  relink_target();
  if (frontend.k9_print_status && has_lines(TargetBoard)) frontend.k9_print_status(0);
  pselect(TargetBoard);
  phardreset(TargetBoard);
}

void print_revision(int c1, int c2) {
  if (ev_file) {
    std::fprintf(ev_file, "%s Software Release %d.%d\n", release_product, c1, c2);
    std::fputs(release_notice, ev_file);
  }
  // Flushed like every other log entry: a host that is killed keeps them.
  if (c1 != host_ver || c2 != host_rev) {
    if (ev_file) std::fprintf(ev_file, "Warning: running host version %d.%d\n", host_ver, host_rev);
    if (err_file) {
      std::fprintf(err_file, "%s Software Release %d.%d\n", release_product, c1, c2);
      std::fprintf(err_file, "Warning: running host version %d.%d\n", host_ver, host_rev);
    }
  }
  if (ev_file) std::fflush(ev_file);
  if (err_file) std::fflush(err_file);
}

std::vector<std::string> card_note_lines(std::size_t width) {
  std::vector<std::string> lines;
  const std::string card = platform::ports_description();
  if (card.empty()) return lines;
  std::string rest = "Card: " + card;
  while (rest.size() > width) {
    std::size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut < 3) cut = rest.find(' ', width);
    if (cut == std::string::npos) break;
    lines.push_back(rest.substr(0, cut));
    rest = "  " + rest.substr(cut + 1);
  }
  lines.push_back(rest);
  return lines;
}

void reset_state() {
  // The descriptors of links a test closed are watched no more.
  platform::idle_reset();
  for (auto& a : args) a = ARGS{};
  num_boards = 0;
  CurrentBoard = TargetBoard = 0;
  console_polled = debugger_ready = 0;
  abort_reset_done = 0;
  run_user_sw = 1;
  packets_seen = 0;
  for (bool& d : link_down) d = false;
  for (unsigned long& f : link_failures) f = 0;
  for (long& l : g_loader) l = 0;
  serial_stop_bits = 1;
  release_product = "TERNA";
  release_notice = kDefaultNotice;
  accept_options = true;
  serial_packet_slack_ms = 2000;
  serial_line_baud = 9600;
  control = 0;
  status = 0;
  frontend = FrontEnd{};
  files_root_reset();
}

}  // namespace host
