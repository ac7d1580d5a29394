// The download module shared by srload and binload: load blocks (LOAD_HDR
// and data) sent to a board through the ZIC card with the send-only byte
// handshake, the command line (board, -g, -add/-sub offsets), closing
// blocks, and the S-record line parser.
//
// Everything a tool prints goes to the streams of its DL_TOOL record, so
// that tests can run a whole tool in-process and read what it said.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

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

// Tool state: one record per run.
struct DL_TOOL {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  std::uint16_t base = 0;      // card I/O base address
  int zeb = 0;                 // board on the card
  std::uint8_t control = 0;    // copy of the last value written to the control port
  std::uint32_t offset = 0;    // added to or subtracted from every address sent
  bool subtract = true;        // direction of offset
  std::uint32_t start = 0;     // start address of the last termination record
  bool go = false;             // closing blocks start the program
};

// The value of a hexadecimal digit (either case), 0xFF for any other character.
int hex_value(char c);

// Reads the board argument: hexadecimal digits only; the low three bits are
// the ZEB number, the rest the card base. 0, or -1 when it is not a board.
int parse_board(const char* arg, std::uint16_t* base, int* zeb);
// Reads a 32-bit hexadecimal offset (digits only, at most 8 significant). 0 or -1.
int parse_hex32(const char* arg, std::uint32_t* value);

// The system error text of errnum after what, as perror writes it, on t.err.
void sys_error(DL_TOOL& t, const char* what, int errnum);

// address plus or minus the current offset, modulo 2^32.
std::uint32_t offset_address(const DL_TOOL& t, std::uint32_t address);

// Writes the select value (ZEB number << 4) to the control port.
void select_board(DL_TOOL& t);
// Sends one byte with the send handshake; waits for ever, warning on err
// after every kAckTests unsuccessful tests of the status.
void send_byte(DL_TOOL& t, std::uint8_t b);
// Sends a block: header with count = data.size(), then the data. address is
// sent as given (offsets are the caller's business).
void send_block(DL_TOOL& t, std::uint32_t cmd, std::uint32_t address, std::span<const std::uint8_t> data);
// The closing block of a file: cmd 3 (7 with go) at address ± offset.
void send_closing(DL_TOOL& t, std::uint32_t address);

// Loads one file named on the command line; prints its own messages.
using LoadFile = void (*)(DL_TOOL& t, const char* name);
// The common main of both tools: --help/--version, usage, board, -g,
// -add/-sub, then load_file for every file argument in order. Opens the
// port backend named by TERNA_ZIC (the in-process simulated card when
// unset, built by make_sim) unless one is installed already. help follows
// the usage line of --help. Returns the exit code.
int tool_main(int argc, char** argv, LoadFile load_file, const char* help, platform::SimFactory make_sim,
              std::FILE* out = stdout, std::FILE* err = stderr);

// ---- S-records ----

constexpr std::size_t kMaxLine = 511;  // longest record line taken, line end not counted

enum class SrecKind {
  Data,       // S1/S2/S3: address and data
  Start,      // S7/S8/S9: address is the start address
  Ignored,    // S0, S5
  NotSrec,    // does not start with S, or an unknown type
  TooLong,    // more than kMaxLine characters
  BadDigit,   // a character that is not a hex digit, or an odd number of digits
  BadCount,   // byte count more than the line holds, or less than address length + 1
};

struct SREC_LINE {
  SrecKind kind = SrecKind::NotSrec;
  char type = 0;                  // '0'..'9'
  std::uint32_t address = 0;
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

}  // namespace download
