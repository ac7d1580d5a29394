// Scripted management traffic of a simulated board: the script parser, the
// player that sends its lines as their turn comes, and the record of what
// the host sent back.
#include "sim/mng_script.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

namespace sim {

namespace {

// Parses a text of packets into ScriptLines and plays them on a board. parse_mng_script splits the
// text and parse_line turns each line into a code and its bytes. play_mng_script queues the lines
// in a Player, held per board in a static map, and installs on_packet as the board's management
// callback. pump sends from the front of the queue; on_packet records an arriving packet and calls
// pump to release a held line. The map is keyed by the board's address, and an entry stays until
// stop_mng_script erases it.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void skip_blanks(std::string_view& s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
}

// "WORD HHHH:" at the start of s: its value, and s moved past it.
bool keyword(std::string_view& s, std::string_view word, std::uint16_t* value, std::string* what) {
  // False with *what still empty means the word is not there; false with *what set means it is
  // there but malformed. s is unchanged in both cases, and parse_line tests *what to tell them
  // apart.
  if (s.substr(0, word.size()) != word || s.size() == word.size() || !blank(s[word.size()])) return false;
  std::string_view rest = s.substr(word.size());
  skip_blanks(rest);
  unsigned v = 0;
  int digits = 0;
  while (!rest.empty() && hex_digit(rest.front()) >= 0) {
    // A long run of digits may shift bits out of v, but more than four digits are refused below.
    v = v << 4 | unsigned(hex_digit(rest.front()));
    rest.remove_prefix(1);
    ++digits;
  }
  skip_blanks(rest);
  if (digits < 1 || digits > 4 || rest.empty() || rest.front() != ':') {
    *what = std::string(word) + " needs a code of 1-4 hex digits and a colon";
    return false;
  }
  rest.remove_prefix(1);
  *value = std::uint16_t(v);
  s = rest;
  return true;
}

bool parse_line(std::string_view s, ScriptLine* out, std::string* what) {
  skip_blanks(s);
  bool has_code = false;
  std::uint16_t code = 0;
  what->clear();
  if (keyword(s, "after", &out->after, what)) {
    out->waits = true;
    skip_blanks(s);
  }
  if (!what->empty()) return false;
  if (keyword(s, "code", &code, what)) has_code = true;
  if (!what->empty()) return false;
  std::vector<std::uint8_t>& data = out->packet.data;
  while (true) {
    skip_blanks(s);
    if (s.empty()) break;
    int digits = 0, hi = 0;
    while (!s.empty() && !blank(s.front())) {
      const int d = hex_digit(s.front());
      if (d < 0) {
        *what = std::string("not a hex digit: '") + s.front() + "'";
        return false;
      }
      // An even count so far means a high digit, kept in hi; the next one completes the byte. For
      // 6f, hi is 6 and the byte is 6 << 4 | 15 = 0x6F.
      if (digits++ & 1)
        data.push_back(std::uint8_t(hi << 4 | d));
      else
        hi = d;
      s.remove_prefix(1);
    }
    if (digits & 1) {
      *what = "odd number of hex digits in a group";
      return false;
    }
  }
  if (data.size() > 0xFFFF) {
    *what = "more than 65535 bytes";
    return false;
  }
  if (!has_code && data.size() < 2) {
    *what = "a packet without \"code HHHH:\" needs at least its two type bytes";
    return false;
  }
  // Without a code, the first two bytes give it and also stay in the data: 70 05 gives 0x7005.
  out->packet.code = has_code ? code : std::uint16_t(data[0] << 8 | data[1]);
  return true;
}

// What is left to send to one board. The record file is borrowed: it is flushed after each line
// but not closed here.
struct Player {
  std::deque<ScriptLine> lines;
  std::FILE* record = nullptr;
};
std::map<const Board*, Player>& players() {
  static std::map<const Board*, Player> p;
  return p;
}

// Sends lines until one that waits (for a packet other than `got`, when given).
void pump(Board& b, Player& p, const Packet* got) {
  while (!p.lines.empty()) {
    ScriptLine& l = p.lines.front();
    if (l.waits) {
      // With no packet to match, as at the start of play, a held line blocks the queue.
      if (!got || got->code != l.after) return;
      got = nullptr;  // one packet releases one held line
    }
    b.send_packet(l.packet.code, l.packet.data);
    // Removed after sending, because l refers to the queue's front element.
    p.lines.pop_front();
  }
}

void on_packet(Board& b, const Packet& packet) {
  auto it = players().find(&b);
  if (it == players().end()) return;
  Player& p = it->second;
  if (p.record) {
    std::fprintf(p.record, "%s\n", format_packet_line(packet).c_str());
    std::fflush(p.record);
  }
  pump(b, p, &packet);
}

}  // namespace

bool parse_mng_script(std::string_view text, const std::string& name, std::vector<ScriptLine>* out,
                      std::string* error) {
  out->clear();
  int number = 0;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // A last line without a newline takes the rest of the text; npos + 1 would wrap to 0 and the
    // loop would not end.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++number;
    std::string_view t = line;
    skip_blanks(t);
    if (t.empty() || t.front() == '#') continue;
    ScriptLine l;
    l.line = number;
    std::string what;
    if (!parse_line(t, &l, &what)) {
      *error = name + ":" + std::to_string(number) + ": " + what;
      return false;
    }
    out->push_back(std::move(l));
  }
  return true;
}

bool load_mng_script(const std::string& path, std::vector<ScriptLine>* out, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return parse_mng_script(text, path, out, error);
}

std::string format_packet_line(const Packet& p) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Bytes grouped as a management message's fields: type id src dst rsp_req
  // class status err_info next len, then the parameters four bytes a group.
  static constexpr int kHeadGroups[] = {2, 2, 1, 1, 2, 1, 1, 4, 4, 2};
  char head[16];
  std::snprintf(head, sizeof head, "code %.4x:", unsigned(p.code));
  std::string s = head;
  std::size_t i = 0, g = 0;
  while (i < p.data.size()) {
    // After the ten head groups, 20 bytes in all, the groups are four bytes wide; the last group
    // may be shorter.
    const std::size_t width = g < std::size(kHeadGroups) ? std::size_t(kHeadGroups[g]) : 4;
    s += ' ';
    for (std::size_t k = 0; k < width && i < p.data.size(); ++k, ++i) {
      s += kHex[p.data[i] >> 4];
      s += kHex[p.data[i] & 0xF];
    }
    ++g;
  }
  return s;
}

void play_mng_script(Board& b, std::vector<ScriptLine> lines, std::FILE* record) {
  Player& p = players()[&b];
  p.lines.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  p.record = record;
  b.on_management = on_packet;
  pump(b, p, nullptr);
}

void stop_mng_script(Board& b) {
  players().erase(&b);
  // A callback that someone else has installed in the meantime is left alone.
  if (b.on_management == on_packet) b.on_management = nullptr;
}

std::size_t mng_script_pending(const Board& b) {
  auto it = players().find(&b);
  return it == players().end() ? 0 : it->second.lines.size();
}

}  // namespace sim
