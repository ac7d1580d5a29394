// The monitor's replies read as values.
#include "monitor/replies.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/hex.h"

namespace mon {
namespace {

using platform::hex_digit;

// Exactly n hex digits at s[at]; false when the line is shorter or another character stands there.
bool hex_at(std::string_view s, std::size_t at, std::size_t n, std::uint32_t& v) {
  // On false, v may hold the digits read so far, so callers use it only after true.
  if (at + n > s.size()) return false;
  v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = hex_digit(s[at + i]);
    if (d < 0) return false;
    v = v << 4 | std::uint32_t(d);
  }
  return true;
}

// Hex digits from s[at] on, up to 8; the count read.
std::size_t hex_run(std::string_view s, std::size_t at, std::uint32_t& v) {
  // Stopping at 8 digits keeps the value within 32 bits. With no digit at the position, both the
  // count and v are 0.
  v = 0;
  std::size_t n = 0;
  while (at + n < s.size() && n < 8 && hex_digit(s[at + n]) >= 0) v = v << 4 | std::uint32_t(hex_digit(s[at + n++]));
  return n;
}

constexpr const char* kPrompts[] = {"VEXILbug>", "KORA9Bug>", "515bug"};

// The monitor's refusals begin so.
constexpr const char* kRefusals[] = {"Invalid ",  "*** Unknown Command", "Usage: ",        "Processor not available",
                                     "r7 is always 0", "Not Matched",   "Breakpoint Table Full", "End of Memory",
                                     "Past the end of memory", "Macro "};

// The register display's fields in its order: title, the '*' flag behind
// it, value length, characters passed over behind the value.
struct DisplayField {
  const char* title;
  bool flag;
  int len, skip;
};
// A row's index is also its case in reg_slot and its bit in Registers::seen, so the order here and
// there must change together.
constexpr DisplayField kDisplay[] = {
    {"PC ", false, 8, 0},  {"SR ", false, 4, 17}, {"VBR ", false, 8, 0}, {"SFC ", false, 1, 3},
    {"DFC ", false, 1, 3}, {"USP", true, 8, 0},   {"SSP", true, 8, 0},   {"D0 ", false, 8, 0},
    {"D1 ", false, 8, 0},  {"D2 ", false, 8, 0},  {"D3 ", false, 8, 0},  {"D4 ", false, 8, 0},
    {"D5 ", false, 8, 0},  {"D6 ", false, 8, 0},  {"D7 ", false, 8, 0},  {"A0 ", false, 8, 0},
    {"A1 ", false, 8, 0},  {"A2 ", false, 8, 0},  {"A3 ", false, 8, 0},  {"A4 ", false, 8, 0},
    {"A5 ", false, 8, 0},  {"A6 ", false, 8, 0},  {"A7 ", false, 8, 0},
};

std::uint32_t* reg_slot(Registers& r, int index) {
  switch (index) {
    case 0: return &r.pc;
    case 1: return &r.sr;
    case 2: return &r.vbr;
    case 3: return &r.sfc;
    case 4: return &r.dfc;
    case 5: return &r.usp;
    case 6: return &r.ssp;
    // Indexes 7 to 14 are D0 to D7 and 15 to 22 are A0 to A7.
    default: return index < 15 ? &r.d[index - 7] : &r.a[index - 15];
  }
}

}  // namespace

// The marker is Q or R followed by backspace, blank, backspace. check_output tests the whole
// gathered text after each chunk, so a marker split over two chunks is still found.
bool ends_with_marker(std::string_view t) {
  if (t.size() < std::size_t(kMarkerLen)) return false;
  const std::string_view m = t.substr(t.size() - kMarkerLen);
  return (m[0] == 'Q' || m[0] == 'R') && m.substr(1) == "\b \b";
}

bool is_command_prompt(std::string_view line) {
  // Only the start of the line is compared, so text behind the prompt does not matter. substr
  // shortens itself on a short line, which then simply fails to match.
  for (const char* p : kPrompts)
    if (line.substr(0, std::strlen(p)) == p) return true;
  return false;
}

bool is_page_prompt(std::string_view line) { return line.substr(0, 9) == "Press \"RE"; }

bool is_prompt(std::string_view line) {
  return is_command_prompt(line) || line.substr(0, 2) == "M=" || is_page_prompt(line);
}

// Splits at '\n' and drops the line ends. A last line without an end is kept too, because the
// prompt arrives that way and command() removes it as the last element.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      out.push_back(std::move(cur));
      cur.clear();
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;  // "\r\n" ends the line at '\n'
      if (i + 1 == text.size()) continue;                       // a line end still coming
      // A carriage return alone goes back to the start of the line, and what follows replaces it:
      // "ab\rcd\n" gives "cd".
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

DisplayReader::DisplayReader(std::vector<std::string> lines) : lines_(std::move(lines)) { skip_blanks(); }

// Over blanks, and from the end of a line to the start of the next.
void DisplayReader::skip_blanks() {
  // Afterwards either the input is at its end or pos_ stands on a character that is not blank.
  // read() relies on this when it compares a title at pos_.
  while (!at_end()) {
    const std::string& l = lines_[line_];
    while (pos_ < l.size() && l[pos_] == ' ') ++pos_;
    if (pos_ < l.size()) return;
    ++line_;
    pos_ = 0;
  }
}

// Reads one "title = value" field at the current position. Missing leaves the position alone, so
// the caller can try the next title there; Malformed and Read both move on. In "USP*=0001F000" the
// flag is '*' and the value the 8 characters from position 5.
DisplayReader::Field DisplayReader::read(std::string_view title, bool flag, int len, int skip, std::string& value,
                                         char* flag_char) {
  value.clear();
  if (at_end()) return Field::Missing;
  const std::string& l = lines_[line_];
  if (l.compare(pos_, title.size(), title) != 0) return Field::Missing;
  std::size_t p = pos_ + title.size();
  if (flag) {
    if (flag_char) *flag_char = p < l.size() ? l[p] : ' ';
    if (p < l.size()) ++p;
  }
  while (p < l.size() && l[p] == ' ') ++p;
  if (p >= l.size() || l[p] != '=') {
    // The rest is read from the next token on.
    while (p < l.size() && l[p] != ' ') ++p;
    pos_ = p;
    skip_blanks();
    return Field::Malformed;
  }
  ++p;
  // A line that ends early gives a shorter value, and still Read; the caller has to check the
  // content.
  const std::size_t n = std::min<std::size_t>(std::size_t(len), l.size() - p);
  value = l.substr(p, n);
  // The characters passed over stop at the line's end and never reach into the next line.
  pos_ = std::min(l.size(), p + n + std::size_t(skip));
  skip_blanks();
  return Field::Read;
}

// Fills r from a register display and tells whether all fields in kSeenCore were read. Only seen
// is reset: a field that was not read keeps its earlier value, so seen must be consulted.
bool parse_registers(const std::vector<std::string>& lines, Registers& r) {
  r.seen = 0;
  // Anything before the line that starts with "PC " is passed over. Without such a line the reader
  // gets no lines and no field is read.
  std::size_t first = 0;
  while (first < lines.size() && lines[first].compare(0, 3, "PC ") != 0) ++first;
  DisplayReader reader(std::vector<std::string>(lines.begin() + long(first), lines.end()));
  for (int i = 0; i < int(std::size(kDisplay)); ++i) {
    const DisplayField& f = kDisplay[i];
    std::string text;
    char star = ' ';
    // A field the display lacks is skipped, and the next title is tried at the same place.
    if (reader.read(f.title, f.flag, f.len, f.skip, text, &star) != DisplayReader::Field::Read) continue;
    std::uint32_t v;
    // Every character must be a hexadecimal digit; a partly readable value counts as not seen.
    if (text.empty() || hex_run(text, 0, v) != text.size()) continue;
    *reg_slot(r, i) = v;
    r.seen |= 1u << i;
    // The star marks the stack pointer in use. A star at USP (index 5) gives false and one at SSP
    // (index 6) true; a missing star gives the opposite, so either field alone settles it.
    if (f.flag) r.ssp_active = (i == 6) == (star == '*');
  }
  return (r.seen & kSeenCore) == kSeenCore;
}

// Reads an 8-digit address, up to 8 words of 4 digits, and the character column. "00002000 4E71
// 4E75  DEAD" gives two words and the characters "DEAD": the double blank keeps them from being
// read as a third word.
std::optional<DumpLine> parse_dump_line(std::string_view l) {
  DumpLine d;
  if (!hex_at(l, 0, 8, d.address) || l.size() < 9 || (l[8] != ' ' && l[8] != '\t')) return std::nullopt;
  std::size_t p = 8;
  while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
  while (d.words.size() < 8) {
    std::uint32_t w;
    // The blank or line end behind the digits is required, so a longer run of digits is not cut
    // into a word.
    if (!hex_at(l, p, 4, w) || (p + 4 < l.size() && l[p + 4] != ' ' && l[p + 4] != '\t')) break;
    d.words.push_back(std::uint16_t(w));
    p += 4;
    // The next word stands behind one blank; more blanks lead to the characters.
    if (d.words.size() == 8 || p + 1 >= l.size() || l[p + 1] == ' ' || l[p + 1] == '\t') break;
    ++p;
  }
  if (d.words.empty()) return std::nullopt;
  while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
  d.chars = std::string(l.substr(p));
  return d;
}

// Collects the bytes of consecutive dump lines from start on, high byte of each word first.
// Returns what was read up to the first break, which may be nothing.
std::vector<std::uint8_t> parse_dump(const std::vector<std::string>& lines, std::uint32_t start) {
  std::vector<std::uint8_t> out;
  std::uint32_t next = start;
  bool begun = false;
  for (const std::string& l : lines) {
    const auto d = parse_dump_line(l);
    if (!d) {
      if (begun) break;
      continue;  // the echo's remains or a heading before the dump
    }
    // A line with another address than expected ends the dump, so the bytes returned have no gaps.
    // After 8 words at 2000 hex the next line must say 2010.
    if (d->address != next) break;
    begun = true;
    for (std::uint16_t w : d->words) {
      out.push_back(std::uint8_t(w >> 8));
      out.push_back(std::uint8_t(w));
    }
    next = d->address + 2 * std::uint32_t(d->words.size());
    // A line with fewer than 8 words is taken as the last one.
    if (d->words.size() < 8) break;
  }
  return out;
}

std::vector<Breakpoint> parse_breakpoint_entries(const std::vector<std::string>& lines) {
  std::vector<Breakpoint> bps;
  for (const std::string& l : lines) {
    // An empty line ends the list, so text after it is not taken for addresses.
    if (l.empty()) break;
    const std::string_view s(l);
    std::size_t p = 0;
    while (p < s.size()) {
      if (hex_digit(s[p]) < 0) {  // anything but a hexadecimal digit separates entries
        ++p;
        continue;
      }
      Breakpoint b{0, 0, false};
      // At least one digit stands here, so each pass moves p forward. "00010000:2 00010020" gives
      // one entry with count 2 and one with has_count false.
      p += hex_run(s, p, b.address);
      while (p < s.size() && hex_digit(s[p]) >= 0) ++p;  // digits past 8 are dropped
      while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
      if (p < s.size() && s[p] == ':') {
        ++p;
        b.has_count = hex_run(s, p, b.count) > 0;
        while (p < s.size() && hex_digit(s[p]) >= 0) ++p;
      }
      bps.push_back(b);
    }
  }
  return bps;
}

std::optional<std::vector<Breakpoint>> parse_breakpoints(const std::vector<std::string>& lines) {
  std::size_t i = 0;
  while (i < lines.size() && lines[i].compare(0, 6, "BREAKP") != 0) ++i;
  // No heading gives nullopt, while a heading with nothing after it gives an empty list; callers
  // can tell the two apart.
  if (i == lines.size()) return std::nullopt;
  return parse_breakpoint_entries(std::vector<std::string>(lines.begin() + long(i) + 1, lines.end()));
}

std::optional<DisasmLine> parse_disasm(std::string_view line) {
  DisasmLine d;
  // hex_at has shown that the line holds at least 8 characters, so comparing from position 8
  // cannot throw.
  if (!hex_at(line, 0, 8, d.address) || line.compare(8, 2, "  ") != 0) return std::nullopt;
  // The words stand in fixed columns 5 apart, at 10, 15, 20, 25 and 30. The first column without a
  // word ends them.
  for (std::size_t pos = 10; pos + 4 <= line.size() && d.words.size() < 5; pos += 5) {
    std::uint32_t w;
    if (!hex_at(line, pos, 4, w) || (pos + 4 < line.size() && line[pos + 4] != ' ')) break;
    d.words.push_back(std::uint16_t(w));
  }
  constexpr std::size_t kTextAt = 8 + kDisasmTextColumn;
  // The text is taken from its fixed column, however many words were found. A shorter line leaves
  // it empty.
  if (line.size() > kTextAt) d.text = std::string(line.substr(kTextAt));
  return d;
}

// Returns the first line that begins like a refusal, whole, or an empty string when there is none.
std::string refusal(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    for (const char* r : kRefusals)
      if (l.compare(0, std::strlen(r), r) == 0) return l;
  return {};
}

Notice notice_of(std::string_view line) {
  // Abort must be tested first, since its line also begins with "Exception: " and would otherwise
  // be reported as a plain exception.
  if (line.substr(0, 16) == "Exception: ABORT") return Notice::Abort;
  if (line.substr(0, 18) == "VEXIL Monitor/Debu") return Notice::Reset;
  if (line.substr(0, 11) == "Exception: " || line.substr(0, 17) == "Exception Vector ") return Notice::Exception;
  return Notice::None;
}

std::string exception_name(std::string_view line) {
  if (line.substr(0, 11) != "Exception: ") return {};
  std::string_view rest = line.substr(11);
  const auto at = rest.find(" at ");
  // "Exception: Bus Error at 00010000" gives "Bus Error". Without " at " find returns npos, and
  // substr then takes all the rest.
  return std::string(rest.substr(0, at));
}

}  // namespace mon
