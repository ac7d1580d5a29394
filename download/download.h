// The download module shared by srload and binload: load blocks (LOAD_HDR
// and data) sent to a board through the ZIC card with the send-only byte
// handshake, the command line (board, -g, -add/-sub offsets), closing
// blocks, the S-record line parser and the ELF reader.
//
// Everything a tool prints goes to the streams of its DL_TOOL record, so
// that tests can run a whole tool in-process and read what it said.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"

namespace download {

// Header in front of every load block; on the link each field is most
// significant byte first.
struct LOAD_HDR {
  std::uint32_t cmd;
  std::uint32_t address;
  std::uint32_t count;
};
static_assert(sizeof(LOAD_HDR) == 12);
static_assert(offsetof(LOAD_HDR, cmd) == 0 && offsetof(LOAD_HDR, address) == 4 && offsetof(LOAD_HDR, count) == 8);

constexpr std::uint32_t kCmdData = 0;
constexpr std::uint32_t kCmdDone = 3;   // end of load
constexpr std::uint32_t kCmdStart = 7;  // end of load, then start at address

// Card registers and bits used by the send handshake.
constexpr std::uint8_t kCtlStrobe = 0x02;  // control: host byte on the data port
constexpr std::uint8_t kStsAck = 0x04;     // status: board took the byte
// Unsuccessful status tests before each "Communication failure" warning.
constexpr long kAckTests = 16386;

// The header in link order.
std::array<std::uint8_t, 12> encode(const LOAD_HDR& h);

// Exit codes beyond the usage errors (1).
constexpr int kExitFileFault = 2;  // a file could not be read, loaded nothing, or had a line skipped
constexpr int kExitNoBoard = 3;    // the board stopped answering (--timeout), was reset, or the card went away
constexpr int kExitNoOutput = 4;   // the tool's own output or messages could not be written

// Tool state: one record per run.
struct DL_TOOL {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  const char* prog = "download";  // program name in messages
  std::uint16_t base = 0;      // card I/O base address
  int zeb = 0;                 // board on the card
  std::uint8_t control = 0;    // copy of the last value written to the control port
  std::uint32_t offset = 0;    // added to or subtracted from every address sent
  bool subtract = true;        // direction of offset
  std::uint32_t start = 0;     // start address of the last termination record
  bool go = false;             // closing blocks start the program
  int timeout_s = 0;           // give up after this long without an acknowledge (0: never)
  bool verbose = false;        // closing summary also when err is no terminal
  bool live = false;           // one-line progress display on err (a terminal)
  // What happened so far.
  int faults = 0;              // files or lines that were not loaded as they stand
  bool gave_up = false;        // the board stopped answering: nothing more is sent
  bool warned = false;         // the first handshake warning has been written
  bool shown = false;          // the progress line is on the screen
  int out_errno = 0;           // why a write to out failed (0: none seen)
  std::int64_t started_ms = 0, shown_ms = 0, warned_ms = 0;
  std::uint64_t bytes = 0;     // data bytes sent
  std::uint64_t blocks = 0;    // data blocks sent
  std::uint32_t last_address = 0;
  unsigned long resets_seen = 0;  // the board's resets by others before the load
};

// The value of a hexadecimal digit (either case), 0xFF for any other character.
int hex_value(char c);

// Reads the board argument: hexadecimal digits only; the low three bits are
// the ZEB number, the rest the card base. 0, or -1 when it is not a board.
int parse_board(const char* arg, std::uint16_t* base, int* zeb);
// Reads a 32-bit hexadecimal offset (digits only, at most 8 significant, after
// an optional 0x). 0 or -1.
int parse_hex32(const char* arg, std::uint32_t* value);

// The system error text of errnum after what, as perror writes it, on t.err.
void sys_error(DL_TOOL& t, const char* what, int errnum);

// address plus or minus the current offset, modulo 2^32.
std::uint32_t offset_address(const DL_TOOL& t, std::uint32_t address);

// Writes the select value (ZEB number << 4) to the control port.
void select_board(DL_TOOL& t);
// Sends one byte with the send handshake. A board that does not acknowledge
// draws a warning on err after kAckTests unsuccessful tests of the status
// (at most one a second) and is waited for again, until --timeout has run
// out or the card went away: then false, gave_up is set, and every later
// send returns false at once.
bool send_byte(DL_TOOL& t, std::uint8_t b);
// Sends a block: header with count = data.size(), then the data. address is
// sent as given (offsets are the caller's business). Data blocks count in
// the progress display. false once the board is given up.
bool send_block(DL_TOOL& t, std::uint32_t cmd, std::uint32_t address, std::span<const std::uint8_t> data);
// Another host reset the board since select_board (settle: after reading
// all the card said): says so, gives the board up, true.
bool board_was_reset(DL_TOOL& t, bool settle);
// The closing block of a file: cmd 3 (7 with go) at address ± offset.
bool send_closing(DL_TOOL& t, std::uint32_t address);

// The progress text: bytes, blocks, rate and the current address.
std::string progress_text(const DL_TOOL& t, std::int64_t now_ms);
// Takes the progress line off the terminal before a message (no-op when none is shown).
void clear_progress(DL_TOOL& t);

// Loads one file named on the command line; prints its own messages.
using LoadFile = void (*)(DL_TOOL& t, const char* name);
struct DL_PROGRAM {
  LoadFile load_file;
  const char* help;   // the text after the usage line of --help
  bool live_progress; // may draw the one-line progress display (binload has its dots)
};
// The common main of both tools: -h/--help/--version, usage, --timeout,
// -v, board, -g, -add/-sub, then load_file for every file argument in
// order. Opens the port backend named by TERNA_ZIC (unset: the card socket
// of a running ternasim) unless one is installed already. Returns the exit
// code: 0, 1 (usage, board, no card), kExitFileFault, kExitNoBoard.
int tool_main(int argc, char** argv, const DL_PROGRAM& program, std::FILE* out = stdout, std::FILE* err = stderr);

// ---- S-records ----

// The longest record: S3 with byte count 255 (514 characters), line end
// and trailing blanks not counted.
constexpr std::size_t kMaxLine = 514;

enum class SrecKind {
  Data,       // S1/S2/S3: address and data
  Start,      // S7/S8/S9: address is the start address
  Count,      // S5/S6: address is the number of data records before it
  Ignored,    // S0
  NotSrec,    // does not start with S, or an unknown type
  TooLong,    // more than kMaxLine characters
  BadDigit,   // a character that is not a hex digit, or an odd number of digits
  BadCount,   // byte count more than the line holds, or less than address length + 1
};

struct SREC_LINE {
  SrecKind kind = SrecKind::NotSrec;
  char type = 0;                  // '0'..'9'
  std::uint32_t address = 0;      // or the record count of S5/S6
  std::uint8_t count = 0;         // data bytes in data[]
  std::array<std::uint8_t, 255> data{};
};

// Parses one record line (without its line end; a trailing CR or blanks are
// allowed). Reads nothing outside line. The checksum is not checked.
void parse_srec(std::string_view line, SREC_LINE* rec);

// srload's file loader.
void load_srec_file(DL_TOOL& t, const char* name);
// binload's file loader.
void load_aout_file(DL_TOOL& t, const char* name);

// Control bytes of text taken from a file, as \xNN, for a message on a terminal.
std::string escaped(std::string_view text);

// ---- ELF ----

// A section that goes to the board: allocated, with contents in the file.
struct ELF_SECTION {
  std::string name;         // as the file names it (may hold any bytes)
  unsigned index = 0;       // in the section table
  std::uint32_t address = 0;  // load address (from the program headers)
  std::uint32_t offset = 0;   // of its contents in the file
  std::uint32_t size = 0;
};

struct ELF_IMAGE {
  std::uint32_t entry = 0;
  std::vector<ELF_SECTION> sections;  // by load address
};

// True when the file starts with the ELF magic.
bool is_elf(std::span<const std::uint8_t> file);
// Reads a whole ELF file: a 32-bit big-endian 68000-family executable,
// every table and loaded section inside the file, loaded sections apart.
// 0, or -1 with the reason (one line, no file name) in *why. Reads nothing
// outside file.
int parse_elf(std::span<const std::uint8_t> file, ELF_IMAGE* image, std::string* why);
// Takes over f when it holds an ELF file (its first four bytes): loads it,
// closes f, true. Otherwise puts back what it read and returns false, for
// the tool's own loader. progress_dots: a '.' per block on out (binload).
bool load_if_elf(DL_TOOL& t, const char* name, std::FILE* f, bool progress_dots);

}  // namespace download
