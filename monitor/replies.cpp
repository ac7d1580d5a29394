// The monitor's replies read as values.
#include "monitor/replies.h"

#include <cstring>

#include "platform/hex.h"

namespace mon {
namespace {

using platform::hex_digit;

// Exactly n hex digits at s[at]; false when the line is shorter or another character stands there.
bool hex_at(std::string_view s, std::size_t at, std::size_t n, std::uint32_t& v) {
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

// A register field's name and where its value goes.
struct RegField {
  const char* name;
  int index;  // 0 pc, 1 sr, 2 vbr, 3 sfc, 4 dfc, 5 usp, 6 ssp, 7-14 d0-d7, 15-22 a0-a7
};
constexpr RegField kRegFields[] = {
    {"PC", 0},  {"SR", 1},  {"VBR", 2}, {"SFC", 3}, {"DFC", 4}, {"USP", 5}, {"SSP", 6},  {"D0", 7},
    {"D1", 8},  {"D2", 9},  {"D3", 10}, {"D4", 11}, {"D5", 12}, {"D6", 13}, {"D7", 14},  {"A0", 15},
    {"A1", 16}, {"A2", 17}, {"A3", 18}, {"A4", 19}, {"A5", 20}, {"A6", 21}, {"A7", 22},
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
    default: return index < 15 ? &r.d[index - 7] : &r.a[index - 15];
  }
}

// Bit of r.seen for a field index: pc 0, sr 1, d0-d7 7-14, a0-a7 15-22 (the others in between).
unsigned seen_bit(int index) { return 1u << index; }

}  // namespace

bool ends_with_marker(std::string_view t) {
  if (t.size() < std::size_t(kMarkerLen)) return false;
  const std::string_view m = t.substr(t.size() - kMarkerLen);
  return (m[0] == 'Q' || m[0] == 'R') && m.substr(1) == "\b \b";
}

bool is_command_prompt(std::string_view line) {
  for (const char* p : kPrompts)
    if (line.substr(0, std::strlen(p)) == p) return true;
  return false;
}

bool is_page_prompt(std::string_view line) { return line.substr(0, 9) == "Press \"RE"; }

bool is_prompt(std::string_view line) {
  return is_command_prompt(line) || line.substr(0, 2) == "M=" || is_page_prompt(line);
}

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
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

bool parse_registers(const std::vector<std::string>& lines, Registers& r) {
  r.seen = 0;
  for (const std::string& l : lines) {
    const std::string_view s(l);
    for (std::size_t at = 0; at < s.size(); ++at) {
      if (at > 0 && s[at - 1] != ' ') continue;  // a field starts a word
      for (const RegField& f : kRegFields) {
        const std::size_t n = std::strlen(f.name);
        if (s.compare(at, n, f.name) != 0) continue;
        std::size_t p = at + n;
        const char flag = p < s.size() ? s[p] : 0;
        if (flag == ' ' || flag == '*') ++p;
        if (p >= s.size() || s[p] != '=') continue;
        std::uint32_t v;
        if (hex_run(s, p + 1, v) == 0) continue;
        *reg_slot(r, f.index) = v;
        r.seen |= seen_bit(f.index);
        if (f.index == 5 || f.index == 6) r.ssp_active = (f.index == 6) == (flag == '*');
        break;
      }
    }
  }
  return (r.seen & kSeenCore) == kSeenCore;
}

std::optional<DumpLine> parse_dump_line(std::string_view l) {
  DumpLine d;
  if (!hex_at(l, 0, 8, d.address) || l.size() < 9 || (l[8] != ' ' && l[8] != '\t')) return std::nullopt;
  std::size_t p = 8;
  while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
  while (d.words.size() < 8) {
    std::uint32_t w;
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
    if (d->address != next) break;
    begun = true;
    for (std::uint16_t w : d->words) {
      out.push_back(std::uint8_t(w >> 8));
      out.push_back(std::uint8_t(w));
    }
    next = d->address + 2 * std::uint32_t(d->words.size());
    if (d->words.size() < 8) break;
  }
  return out;
}

std::vector<Breakpoint> parse_breakpoint_entries(const std::vector<std::string>& lines) {
  std::vector<Breakpoint> bps;
  for (const std::string& l : lines) {
    if (l.empty()) break;
    const std::string_view s(l);
    std::size_t p = 0;
    while (p < s.size()) {
      if (hex_digit(s[p]) < 0) {  // anything but a hexadecimal digit separates entries
        ++p;
        continue;
      }
      Breakpoint b{0, 0, false};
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
  if (i == lines.size()) return std::nullopt;
  return parse_breakpoint_entries(std::vector<std::string>(lines.begin() + long(i) + 1, lines.end()));
}

std::optional<DisasmLine> parse_disasm(std::string_view line) {
  DisasmLine d;
  if (!hex_at(line, 0, 8, d.address) || line.compare(8, 2, "  ") != 0) return std::nullopt;
  for (std::size_t pos = 10; pos + 4 <= line.size() && d.words.size() < 5; pos += 5) {
    std::uint32_t w;
    if (!hex_at(line, pos, 4, w) || (pos + 4 < line.size() && line[pos + 4] != ' ')) break;
    d.words.push_back(std::uint16_t(w));
  }
  constexpr std::size_t kTextAt = 8 + kDisasmTextColumn;
  if (line.size() > kTextAt) d.text = std::string(line.substr(kTextAt));
  return d;
}

std::string refusal(const std::vector<std::string>& lines) {
  for (const std::string& l : lines)
    for (const char* r : kRefusals)
      if (l.compare(0, std::strlen(r), r) == 0) return l;
  return {};
}

Notice notice_of(std::string_view line) {
  if (line.substr(0, 16) == "Exception: ABORT") return Notice::Abort;
  if (line.substr(0, 18) == "VEXIL Monitor/Debu") return Notice::Reset;
  if (line.substr(0, 11) == "Exception: " || line.substr(0, 17) == "Exception Vector ") return Notice::Exception;
  return Notice::None;
}

std::string exception_name(std::string_view line) {
  if (line.substr(0, 11) != "Exception: ") return {};
  std::string_view rest = line.substr(11);
  const auto at = rest.find(" at ");
  return std::string(rest.substr(0, at));
}

}  // namespace mon
