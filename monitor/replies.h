// The monitor's replies read as values: the register display of RD (and of
// every stop), the words of an MD dump, the breakpoint list of BR, a line
// of a DI disassembly, and the monitor's refusals. Pure parsers over the
// reply's lines, shared by every front end that drives the monitor.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mon {

// The reply marker that ends every reply: 'Q' or 'R', backspace, blank, backspace.
constexpr int kMarkerLen = 4;
bool ends_with_marker(std::string_view text);

// The prompts the monitor shows before the marker: its command prompt, or
// a sub-prompt (macro definition, paged output, memory and offset dialogues
// show others of their own).
bool is_prompt(std::string_view line);
bool is_command_prompt(std::string_view line);
bool is_page_prompt(std::string_view line);

// Splits reply text into lines: "\r\n", "\n" and a lone "\r" end a line
// (a carriage return alone starts the line again, as on a terminal); an
// unfinished last line is kept.
std::vector<std::string> split_lines(std::string_view text);

// The register display read field by field, in its order, with a cursor
// over the reply lines: each field is its title ("PC ", "SR ", "D0 ", ...;
// USP and SSP with the monitor's '*' or blank behind the name), '=', and a
// value of at most len characters, with skip characters behind it passed
// over (SR's and the function codes' mnemonics). A field that does not
// stand at the cursor is missing and the cursor stays; one whose title is
// not followed by '=' is malformed and the cursor moves past its token.
class DisplayReader {
 public:
  explicit DisplayReader(std::vector<std::string> lines);
  enum class Field { Read, Missing, Malformed };
  // flag: the title's last character is the monitor's '*' or blank (it is
  // given back in *flag_char); value: the value's text.
  Field read(std::string_view title, bool flag, int len, int skip, std::string& value, char* flag_char = nullptr);

 private:
  void skip_blanks();
  bool at_end() const { return line_ >= lines_.size(); }
  std::vector<std::string> lines_;
  std::size_t line_ = 0, pos_ = 0;
};

// The processor's registers as the register display shows them.
struct Registers {
  std::uint32_t pc = 0, sr = 0, vbr = 0, sfc = 0, dfc = 0, usp = 0, ssp = 0;
  std::uint32_t d[8] = {}, a[8] = {};
  bool ssp_active = false;  // the '*' of the display: SSP is the A7 in use
  unsigned seen = 0;        // bit per register found, in display order (PC bit 0 ... A7 bit 22)
};
constexpr unsigned kSeenCore = 0x7FFF83u;  // PC, SR, D0-D7, A0-A7: a whole display
// Reads the display that begins at the first line starting "PC " (a stop
// listing has lines in front of it); true when the core registers were all
// found.
bool parse_registers(const std::vector<std::string>& lines, Registers& r);

// One line of an MD dump: "AAAAAAAA  WWWW WWWW ... chars": the address (8
// hexadecimal digits), up to eight words of four digits (the first after
// blanks, each further one after one blank), then the character column
// after blanks. A short last line pads its missing words with blanks, so
// the character column is never taken for words.
struct DumpLine {
  std::uint32_t address = 0;
  std::vector<std::uint16_t> words;
  std::string chars;
};
std::optional<DumpLine> parse_dump_line(std::string_view line);

// An MD dump: the bytes of the words shown for addresses from `start` on,
// in order, until a line that is no dump line or does not follow on.
std::vector<std::uint8_t> parse_dump(const std::vector<std::string>& lines, std::uint32_t start);

// The BR list: "BREAKPOINTS" then entries "ADDRESS[:COUNT]" (hexadecimal,
// at most 8 digits each, blanks allowed before the colon), any number to a
// line, up to an empty line.
struct Breakpoint {
  std::uint32_t address;
  std::uint32_t count;
  bool has_count;  // the entry showed a count
};
// nullopt when the lines do not begin with the list's heading.
std::optional<std::vector<Breakpoint>> parse_breakpoints(const std::vector<std::string>& lines);
// The entries alone, from the first of lines on (the heading already taken).
std::vector<Breakpoint> parse_breakpoint_entries(const std::vector<std::string>& lines);

// One DI line: address, the instruction's words, its text, which stands
// this many columns behind the address.
constexpr std::size_t kDisasmTextColumn = 39;
struct DisasmLine {
  std::uint32_t address = 0;
  std::vector<std::uint16_t> words;
  std::string text;
};
std::optional<DisasmLine> parse_disasm(std::string_view line);

// The first line that is one of the monitor's refusals ("Invalid Address:
// ...", "*** Unknown Command: ...", "Usage: ...", ...), or empty.
std::string refusal(const std::vector<std::string>& lines);

// The notices: the abort, the sign-on after a reset, an exception.
enum class Notice { None, Abort, Reset, Exception };
Notice notice_of(std::string_view line);
// The exception's name in "Exception: NAME at ADDR...", or empty.
std::string exception_name(std::string_view line);

}  // namespace mon
