// Input event recording and replay through "gui.hst", the screen snapshot
// "gui.scr" at the end of a replay, and the history menu. The file comes
// from outside: a replay checks every line before anything acts on it and
// stops with a popup at the first line that is not a valid event.
#include "lib/whistory.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "lib/wframe.h"
#include "lib/winit.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"
#include "lib/wwind.h"
#include "lib/wio.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/picture.h"
#include "platform/screen.h"

namespace win {

HistoryState history;
HistoryHooks history_hooks;

ENTRY history_ents[3] = {
    {"START RECORDING", 'S', 1, 1, record_start},
    {"END RECORDING", 'E', 2, 1, record_end},
    {"PLAY", 'P', 3, 1, play_start},
};

namespace {
constexpr const char* kEventFile = "gui.hst";
constexpr const char* kSnapFile = "gui.scr";
constexpr const char* kPictureBase = "gui";  // gui.txt and gui.html
constexpr const char* kOutOfOrder = "OUT OF ORDER HISTORY EVENT, FINISH HISTORY PLAY";
constexpr const char* kStoppedByUser = "HISTORY PLAY STOPPED BY THE USER";
// A line: the five numbers, the blank, the text and the period, with room
// to tell a line that is too long.
constexpr std::size_t kLineBuf = 5 * 12 + 4 * kEventTextMax + 8;

std::FILE*& event_file = history.event_file;
long& line_no = history.line_no;
bool& answer_held = history.answer_held;
HistoryEvent& held_answer = history.held_answer;
auto& pending_msg = history.pending_msg;

void close_event_file() {
  if (event_file) std::fclose(event_file);
  event_file = nullptr;
}

// "CANNOT <what> gui.hst (<reason>), <outcome>", the reason from errno.
void defer_msg(const char* what, const char* outcome) {
  std::snprintf(pending_msg, sizeof pending_msg, "CANNOT %s %s (%s), %s", what, kEventFile, std::strerror(errno),
                outcome);
}

bool sw_running() { return history_hooks.sw_running && history_hooks.sw_running(); }

void bind_stop_key() { assign_kbrd_cmd(kCmdAlt, 'y', "STOP_RECORD", 2, record_end, nullptr); }

// What each event type's values may be; the callers index tables and
// screen cells with them.
struct Limits {
  std::int16_t type;
  std::int32_t kind;  // r1 of a type 5 event, else -1 (any)
  std::int32_t lo[4], hi[4];
};
constexpr std::int32_t kMin16 = INT16_MIN, kMax16 = INT16_MAX, kMin = INT32_MIN, kMax = INT32_MAX;
constexpr Limits kLimits[] = {
    {1, -1, {kMin16, kMin16, kMin16, kMin16}, {kMax16, kMax16, kMax16, kMax16}},
    {2, -1, {0, 0, kMin16, kMin}, {15, kMenuEntries - 1, kMax16, kMax}},
    {4, -1, {0, kMin, kMin, kMin}, {kMax16, kMax, kMax, kMax}},
    {5, 1, {1, 1, 1, 0}, {1, platform::kScreenCols, platform::kScreenRows, 1}},
    {5, 2, {2, 0, kCmdCtrl, kMin}, {2, 511, kCmdChar, kMax}},
    {5, 3, {3, -(platform::kScreenCols - 1), -(platform::kScreenRows - 1), 0},
     {3, platform::kScreenCols - 1, platform::kScreenRows - 1, (platform::kScreenRows - 1) * 256 + 255}},
    {5, 4, {4, 0, kMin, kMin}, {4, 0xFFFF, kMax, kMax}},
    {7, -1, {1, kMin, kMin, kMin}, {1, kMax, kMax, kMax}},
    {8, -1, {0, kMin, kMin, kMin}, {kMaxPauseMs, kMax, kMax, kMax}},
};

const char* check_values(const HistoryEvent& e) {
  bool type_known = false;
  for (const Limits& l : kLimits) {
    if (l.type != e.type) continue;
    type_known = true;
    if (l.kind >= 0 && l.kind != e.r[0]) continue;
    for (int i = 0; i < 4; ++i)
      if (e.r[i] < l.lo[i] || e.r[i] > l.hi[i]) return "value out of range";
    if (e.type == 5 && e.r[0] == 2 && e.r[2] != kCmdCtrl && e.r[2] != kCmdAlt && e.r[2] != kCmdExt &&
        e.r[2] != kCmdChar)
      return "unknown key type";
    if (e.type == 5 && e.r[0] == 3 && e.r[3] % 256 >= platform::kScreenCols) return "value out of range";
    return nullptr;
  }
  return type_known ? "unknown input kind" : "unknown event type";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_control(char c) { return std::uint8_t(c) < 0x20 || c == 0x7F; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\xHH" at s[i]: the byte, else -1.
int escaped_byte(std::string_view s, std::size_t i) {
  if (s.size() < i + 4 || s[i] != '\\' || s[i + 1] != 'x') return -1;
  const int hi = hex_digit(s[i + 2]), lo = hex_digit(s[i + 3]);
  return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// A text as the file holds it: control bytes (line ends included) as
// "\xHH", and a backslash that would read as the start of one as "\x5c";
// every other byte stays as typed, so old files read the same.
std::string escape_text(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (is_control(c) || (c == '\\' && i + 1 < t.size() && t[i + 1] == 'x')) {
      char b[5];
      std::snprintf(b, sizeof b, "\\x%02x", std::uint8_t(c));
      out += b;
    } else {
      out += c;
    }
  }
  return out;
}

// One decimal number of 32 bits after optional blanks.
bool take_number(std::string_view& s, std::int32_t* out, const char** why) {
  std::size_t i = 0;
  while (i < s.size() && is_blank(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  std::int64_t v = 0;
  std::size_t digits = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (s[i] - '0');
    if (v > std::int64_t(INT32_MAX) + 1) {
      *why = "value out of range";
      return false;
    }
  }
  if (digits == 0) {
    *why = "number missing";
    return false;
  }
  if (neg) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) {
    *why = "value out of range";
    return false;
  }
  *out = std::int32_t(v);
  s.remove_prefix(i);
  return true;
}

// Reads the next line of the replay file into buf: its length, or -1 at
// the end of the file. A line longer than the buffer is read whole and
// reported as size + 1.
long read_line(char* buf, std::size_t size) {
  std::size_t n = 0;
  bool over = false;
  int c;
  while ((c = std::getc(event_file)) != EOF) {
    if (n < size)
      buf[n++] = char(c);
    else
      over = true;
    if (c == '\n') break;
  }
  if (n == 0 && c == EOF) return -1;
  ++line_no;
  return over ? long(size) + 1 : long(n);
}

// The next event of the replay: 1, 0 at the end of the file, -1 (popup
// shown, replay over) at a line that is no event.
int read_event(HistoryEvent* ev) {
  char buf[kLineBuf];
  for (;;) {
    long n = read_line(buf, sizeof buf);
    if (n < 0) return 0;
    const char* why = "line too long";
    int got = n > long(sizeof buf) ? -1 : parse_event_line(std::string_view(buf, std::size_t(n)), ev, &why);
    if (got == 0) continue;
    if (got > 0) return 1;
    stop_play();
    error_msg("BAD HISTORY EVENT IN LINE %ld (%s), FINISH HISTORY PLAY", line_no, why);
    return -1;
  }
}

// The user takes over from a replay with any key (read here, it does
// nothing else: it came at a moment the user could not foresee) or by
// holding Ctrl, whose control menu then opens at the input turn. The replay
// stops and says so at the next input turn. true then.
bool user_took_over() {
  const bool key = platform::key_waiting();
  if (!key && !(platform::shift_state() & kShiftCtrl)) return false;
  if (key) platform::read_key();
  stop_play();
  std::snprintf(pending_msg, sizeof pending_msg, "%s", kStoppedByUser);
  return true;
}

// The pause before the next event, ms long: the screen shows what the last
// event did, the boards are served when serve is set (the input dispatch's
// turn; a popup, a menu or a field may be inside a polling pass already),
// and the replay sleeps until then, or until a key or the board has news.
// false when the replay stopped meanwhile.
bool replay_pause(int ms, bool serve) {
  const std::int64_t end = platform::now_ms() + ms;
  for (;;) {
    present();
    if (user_took_over()) return false;
    const std::int64_t left = end - platform::now_ms();
    if (left <= 0) return true;
    if (serve && history_hooks.poll) {
      history_hooks.poll();
      if (!play_inputs) return false;
    }
    platform::idle_wait(int(left));
  }
}

// The replay is over at the end of its file: the screen is kept in gui.scr
// and its pictures, and the program is told.
void end_of_replay() {
  stop_play();
  char problem[200] = {};
  if (snap_screen() != 0)
    std::snprintf(problem, sizeof problem, "cannot write %s and its pictures: %s", kSnapFile, std::strerror(errno));
  if (history_hooks.replay_ended) history_hooks.replay_ended(problem[0] ? problem : nullptr);
}
}  // namespace

void history_reset() {
  close_event_file();
  history = HistoryState{};
}

int stop_play() {
  play_inputs = 0;
  answer_held = false;
  close_event_file();
  return 0;
}

int parse_event_line(std::string_view line, HistoryEvent* ev, const char** why) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t lead = 0;
  while (lead < line.size() && is_blank(line[lead])) ++lead;
  if (lead == line.size()) return 0;

  HistoryEvent e;
  std::int32_t type = 0;
  if (!take_number(line, &type, why)) return -1;
  for (std::int32_t& v : e.r)
    if (!take_number(line, &v, why)) return -1;
  // The rest is one blank, the text and the period that ends it.
  if (line.size() < 2 || line.front() != ' ' || line.back() != '.') {
    *why = line.empty() || line.front() == ' ' ? "period missing after the text" : "blank missing before the text";
    return -1;
  }
  const std::string_view raw = line.substr(1, line.size() - 2);
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (is_control(raw[i])) {
      *why = "control character in the text";
      return -1;
    }
    const int b = escaped_byte(raw, i);
    if (b == 0) {
      *why = "control character in the text";
      return -1;
    }
    if (b > 0) i += 3;
    text += b >= 0 ? char(b) : raw[i];
  }
  if (text.size() > std::size_t(kEventTextMax)) {
    *why = "text too long";
    return -1;
  }
  if (type < INT16_MIN || type > INT16_MAX) {
    *why = "unknown event type";
    return -1;
  }
  e.type = std::int16_t(type);
  if (const char* bad = check_values(e)) {
    *why = bad;
    return -1;
  }
  std::memcpy(e.text, text.data(), text.size());
  e.text[text.size()] = 0;
  *ev = e;
  return 1;
}

int format_event_line(char* out, std::size_t size, std::int16_t type, std::int32_t r1, std::int32_t r2,
                      std::int32_t r3, std::int32_t r4, const char* text) {
  const std::string t = escape_text(text ? text : "");
  int n = std::snprintf(out, size, "%d %ld %ld %ld %ld %s.\n", type, long(r1), long(r2), long(r3), long(r4),
                        t.c_str());
  return n < 0 || std::size_t(n) >= size ? -1 : n;
}

int record_start(std::int16_t) {
  stop_play();
  record_inputs = 1;
  return 0;
}

int record_end(std::int16_t) {
  if (record_inputs) close_event_file();
  record_inputs = 0;
  // The stop key goes with the recording; a binding the program made since stays.
  KBRD_CMD& b = ALT_KEYS['y' - 'a'];
  if (b.type == 2 && b.func == record_end) delete_kbrd_cmd(kCmdAlt, 'y');
  win_lib_unbind(record_end);
  return 0;
}

int record_end_reassign() {
  if (record_inputs == 2) bind_stop_key();
  return 0;
}

void record_event(std::int16_t type, std::int32_t r1, std::int32_t r2, std::int32_t r3, std::int32_t r4,
                  const char* text) {
  if (!record_inputs) return;
  if (type == 7 && !sw_running()) return;
  if (record_inputs == 1) {
    event_file = std::fopen(kEventFile, "w");
    if (!event_file) {
      record_inputs = 0;
      defer_msg("CREATE", "NOTHING RECORDED");
      return;
    }
    record_inputs = 2;
    bind_stop_key();
  }
  // Escaped, a byte takes at most four characters of the line.
  const std::size_t len = text ? std::strlen(text) : 0;
  std::string out(4 * len + 5 * 12 + 4, '\0');
  const int n = format_event_line(out.data(), out.size(), type, r1, r2, r3, r4, text);
  out.resize(n < 0 ? 0 : std::size_t(n));
  if (n < 0 || std::fputs(out.c_str(), event_file) < 0 || std::fflush(event_file) != 0) {
    defer_msg("WRITE", "RECORDING STOPPED");
    record_end();
  }
}

int play_start(std::int16_t slow) {
  play_inputs_slow = slow;
  record_end();
  stop_play();
  windows_open = 0;
  event_file = std::fopen(kEventFile, "r");
  if (!event_file) {
    defer_msg("OPEN", "NO HISTORY PLAY");
    return -1;
  }
  line_no = 0;
  play_inputs = 1;
  std::int16_t c, r, b;
  win_mouse_rel(&c, &r, &b);
  return 0;
}

int get_next_event(std::int16_t expected, std::int32_t r[4], char* text, std::size_t text_size) {
  if (!play_inputs) {
    // The input dispatch's turn is a safe place for a message kept back.
    if (expected == 5 && pending_msg[0]) {
      char msg[sizeof pending_msg];
      std::memcpy(msg, pending_msg, sizeof msg);
      pending_msg[0] = 0;
      error_msg("%s", msg);
    }
    return 0;
  }
  HistoryEvent ev;
  for (;;) {
    if (!replay_pause(play_inputs_slow ? 1000 : 10, expected == 5)) return 0;
    if (answer_held && expected == 4) {
      ev = held_answer;
      answer_held = false;
      break;
    }
    const int got = read_event(&ev);
    if (got == 0) {
      end_of_replay();
      return 0;
    }
    if (got < 0) return 0;
    if (ev.type == 8) {
      if (!replay_pause(int(ev.r[0]), expected == 5)) return 0;
      continue;
    }
    if (ev.type == 7) {
      const int in_step = whistory_user_fnc(1);
      // The polling may have run events of its own, up to the end of the replay.
      if (!play_inputs) return 0;
      if (in_step) continue;
      break;
    }
    whistory_user_fnc(0);
    if (ev.type == 4 && expected == 5 && history_hooks.poll && !answer_held) {
      held_answer = ev;
      answer_held = true;
      for (int i = 0; i < kWindowWaitPolls && answer_held && play_inputs && !user_took_over(); ++i)
        history_hooks.poll();
      if (!play_inputs) return 0;
      if (!answer_held) continue;  // the popup opened and took its answer
      answer_held = false;
    }
    break;
  }
  if (ev.type != expected) {
    stop_play();
    error_msg("%s", kOutOfOrder);
    return 0;
  }
  if (expected == 1 && text) {
    const std::size_t n = std::strlen(ev.text);
    if (n >= text_size) {
      stop_play();
      error_msg("HISTORY TEXT IN LINE %ld TOO LONG FOR ITS FIELD, FINISH HISTORY PLAY", line_no);
      return 0;
    }
    std::memcpy(text, ev.text, n + 1);
  }
  for (int i = 0; i < 4; ++i) r[i] = ev.r[i];
  return 1;
}

int whistory_user_fnc(std::int16_t flag) {
  if (!sw_running()) {
    windows_open = 0;
    return 1;
  }
  if (flag) {
    ++is_there_anybody_in_here;
    for (int i = 0; i < kWindowWaitPolls && windows_open == 0 && history_hooks.poll && play_inputs; ++i) {
      if (user_took_over()) break;
      history_hooks.poll();
    }
    --is_there_anybody_in_here;
    if (windows_open == 0) return 0;
    --windows_open;
    return 1;
  }
  if (!is_there_anybody_in_here) windows_open = 0;
  return 1;
}

MENU* create_history_menu() { return create_menu(nullptr, " LOW HISTORY ", 3, 1, history_ents, 20); }

int snap_screen() {
  std::array<CELL, platform::kScreenCols * platform::kScreenRows> cells;
  platform::screen().get_rect(1, 1, platform::kScreenCols, platform::kScreenRows, cells.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::array<char, sizeof cells * 2> out;
  std::size_t n = 0;
  for (const CELL& c : cells)
    for (std::uint8_t b : {c.ch, c.attr}) {
      out[n++] = kHex[b >> 4];
      out[n++] = kHex[b & 15];
    }
  std::FILE* f = std::fopen(kSnapFile, "w");
  if (!f) return -1;
  const bool written = std::fwrite(out.data(), 1, n, f) == n;
  const bool closed = std::fclose(f) == 0;
  const bool pictures = platform::write_pictures(platform::screen(), kPictureBase) == 0;
  return closed && written && pictures ? 0 : -1;
}

int snap_picture(char* base, std::size_t size) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // A second picture in the same second gets a number of its own.
  std::snprintf(base, size, "%s-%s", kPictureBase, stamp);
  for (int i = 2; std::filesystem::exists(std::string(base) + ".txt") && i < 100; ++i)
    std::snprintf(base, size, "%s-%s-%d", kPictureBase, stamp, i);
  return platform::write_pictures(platform::screen(), base);
}

}  // namespace win
