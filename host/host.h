// Host core: the board table, the command line that fills it, the two logs,
// the polling pass over all boards, the reaction to a broken link, the
// CONTROL actions and the orderly exit. Shared by hostwin and hostcon; what
// it needs of a front end it reaches through the seam in host/seam.h.
#pragma once
#include <string>
#include <vector>
#include <cstdint>
#include <cstdio>

namespace host {

struct ARGS {
  std::uint8_t flags;  // kInUse | kFailed | kSerialPort | kSerialDevice
  std::uint8_t zeb;    // card: ZEB 0-7; serial: argv index of the device name
  std::uint16_t zic;   // card: ZIC I/O base; serial: COM port index 0-3
  std::uint16_t adr;   // card: I/O base used for every access; serial: 0
};

constexpr std::uint8_t kInUse = 0x01;
constexpr std::uint8_t kFailed = 0x02;
constexpr std::uint8_t kSerialPort = 0x04;
constexpr std::uint8_t kSerialDevice = 0x08;
constexpr int kMaxBoards = 8;

extern ARGS args[kMaxBoards];
extern std::int16_t num_boards;
extern std::int16_t CurrentBoard;
extern std::int16_t TargetBoard;
// The target board polled in the last pass and took its answer.
// The last pass answered the target board's console poll (with its answer).
extern std::int16_t console_polled;
extern std::int16_t debugger_ready;
extern std::uint8_t host_ver, host_rev;
extern std::FILE* err_file;
extern std::FILE* ev_file;

// Flags owned by the monitor front end, kept here so that the core can test them.
extern int abort_reset_done;
extern int run_user_sw;

// Number of packets received by the polling passes so far; a front end's
// loop compares it across a turn to know whether the turn found work.
extern unsigned long packets_seen;

// Board k's link went away and its failure was reported (read_msg).
extern bool link_down[kMaxBoards];

// Failures reported for board k's link (CommFailure), counted: a wait keeps
// the count it started with and ends when link_failed says so.
extern unsigned long link_failures[kMaxBoards];
// Board n's link is down, or failed since its count was `since`: no reply
// will come over it.
bool link_failed(int n, unsigned long since);

// Whether n names a board of the command line. Every board number that
// comes from outside (the board's console stream, a typed digit) is checked
// with it before it indexes args.
inline bool board_configured(int n) { return n >= 0 && n < num_boards; }

int isxstr(const char* s);
int GetArgType(const char* s, int zic);
void process_args(int argc, char** argv);
// Claims the logs of the working folder, vexil.err and vexil.ev, for this
// host without touching them: a log that another host holds ends the
// program (exit 1) with a message naming that process. Called before the
// checks that can still refuse the start, so that a refused start leaves
// the logs as they were.
void host_claim_logs();
// Opens the logs (claims them first when that has not been done), emptied;
// err_unbuffered: every write to vexil.err goes out at once.
void host_open_files(bool err_unbuffered = false);
int com_loop(char* answer);
// One polling pass for the time a dialogue (a popup, a prompt, a menu)
// waits for the user: every board but the target, and but the board whose
// packet a pass is handling, is served as the loop would serve it (its
// console polls answered with nothing, its management messages handled:
// traces decoded, file requests answered). The packet buffer, CurrentBoard
// and console_polled are left as they were. Returns the packets handled,
// or -1 when there is no other board (or it runs already: it does not nest).
int serve_other_boards();
// Tells the front end (board_busy) when another program's load into a
// board starts or ends; every polling pass calls it.
void watch_loads();
void CommFailure();
int sleep(int secs);
[[noreturn]] void goodbye(int status = 0);
void abort_fnc();
void soft_fnc();
void hard_fnc();
void print_revision(int c1, int c2);
// The product named in the release line ("TERNA"; the console host says "TERNA-470").
extern const char* release_product;
// The notice line written after it in the event log.
extern const char* release_notice;

// Whether '-' arguments are options (the console host takes none: they
// draw the bad-parameter warning).
extern bool accept_options;

// Stop bits used when a serial board is opened (hostcon uses 2).
extern int serial_stop_bits;

// -h/--help (usage() is called) or --version anywhere on the command line:
// answers them (the suite's version) and returns true; the program then ends.
bool info_option(int argc, char** argv, const char* program, void (*usage)());

// Writes the command line's warnings into err_file (they went to standard
// error before any log was open, where a full screen soon covers them).
void log_startup_warnings();

// Opens the link of board n again when it went away: a serial board whose
// line hung up or closed gets its device reopened, a card board whose
// ternasim socket closed gets the card reconnected. 1 when it was opened
// again, 0 when nothing was to be done, -1 with the reason in *why.
int relink(int n, std::string* why);

// A host with no board left after the command line (none named, or every
// one ignored with a warning) would open its screen over the warnings and
// talk to nobody: it says so and ends with exit code 2 instead.
void refuse_without_boards(const char* program);

// How board arguments read, up to the "Environment:" heading (--help);
// the card's variable follows (each program's, sim/host_ports.h), then
// the other variables.
extern const char kBoardArgumentsHelp[];
extern const char kEnvironmentHelp[];
// The exit status paragraph of the hosts' --help.
extern const char kHostExitHelp[];

// Which card the boards are on, for the first screen: "Card: " and the
// port layer's description, cut at blanks into lines of at most width
// columns (a longer word, a path, stands alone); none while no card is open.
std::vector<std::string> card_note_lines(std::size_t width);

// Resets the whole core to its state at program start (tests).
void reset_state();

}  // namespace host
