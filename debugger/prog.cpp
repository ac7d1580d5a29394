// Program and breakpoint windows. The program window keeps the ten lines
// of "MD ...;di" from its start and a dump of the 30 words there: a refresh
// with the PC among the lines only moves the highlight, unless the dump
// shows the code changed; a PC outside them starts the window at the PC.
// The breakpoint window is filled from the "BR" listing; "write" removes
// every breakpoint and sets the window's entries one by one.
#include "debugger/prog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/form.h"
#include "debugger/ui.h"
#include "debugger/windows.h"
#include "monitor/replies.h"

namespace dbg {

ProgState prog_state;

namespace {

constexpr std::int16_t kText = win::kItemField;
enum : int { kBpWrite = 16, kBpCancel = 17 };
constexpr int kProgCols = 30;
constexpr int kInsnColumn = 39;  // the instruction text is searched from column 40 of a line on
constexpr int kMnemonicCols = 8, kOperandCols = 21;

void init_bp_items(win::STRUCT_ITEM* it) {
  for (int k = 0; k < kBreakpoints; ++k) {
    it[2 * k] = form_field(kText, "", kBpEntry * k, k + 1, 1, 8);
    it[2 * k + 1] = form_field(kText, ":", kBpEntry * k + 9, k + 1, 9, 8);
  }
  it[kBpWrite] = form_button("write", 0, 9, 3);
  it[kBpCancel] = form_button("cancel", 0, 9, 11);
  it[18] = win::STRUCT_ITEM{};
}

char* bp_addr(int k) { return bp_data + kBpEntry * k; }
char* bp_count(int k) { return bp_data + kBpEntry * k + 9; }

// The colour of the line at the PC.
std::int16_t pc_colour() { return win::MONO_CARD ? 0x1070 : 0x1020; }

std::vector<std::string>& prog_back = prog_state.prog_back;

bool is_line_address(const char* s) {
  return hex_value(s[0]) >= 0 && std::strlen(s) > 8 && (s[8] == ' ' || s[8] == '\t');
}

// The ten lines from start: the dump of the words there is taken, and the
// code disassembled when redo says so or when the dump shows it changed.
void read_prog(const char* start, bool redo) {
  char cmd[48];
  std::snprintf(cmd, sizeof cmd, "MD %.8s+r7:1e", start);
  send_silent_cmd(cmd);
  const char* d[2] = {lines[0] ? lines[0] : "", lines[0] && lines[1] ? lines[1] : ""};
  if (!redo)
    redo = std::strncmp(d[0], last_prog_dump[0], 8) == 0 &&
           (std::strcmp(d[0], last_prog_dump[0]) != 0 || std::strcmp(d[1], last_prog_dump[1]) != 0);
  for (int i = 0; i < 2; ++i) std::snprintf(last_prog_dump[i], sizeof last_prog_dump[i], "%s", d[i]);
  if (redo) {
    std::snprintf(cmd, sizeof cmd, "MD %.8s+r7:%x;di", start, unsigned(kProgLines));
    send_silent_cmd(cmd);
    bool more = true;
    for (int i = 0; i < kProgLines; ++i) {
      more = more && lines[i] && (lines[i][0] || lines[i + 1]);
      std::snprintf(prog_data[i], sizeof prog_data[i], "%.*s", kProgLineLen, more ? lines[i] : "");
    }
  }
  for (int i = 0; i < kProgLines; ++i) print_prog_line(i + 1, prog_data[i]);
  win::wflush(prog_win);
}

// Scrolling: the window from another start, between the busy and ready
// status, the monitor's repetition broken afterwards.
void prog_scroll_to(const char* start) {
  k9_print_status(0);
  read_prog(start, true);
  break_repetitive();
  k9_print_status(1);
}

bool address_of(const char* s, std::uint32_t& v) {
  v = 0;
  for (int i = 0; i < 8; ++i) {
    const int d = hex_value(s[i]);
    if (d < 0) return false;
    v = v << 4 | std::uint32_t(d);
  }
  return true;
}

}  // namespace

win::WIND_INIT prog_wi{0x1f, 0x13, 0x17};

void reset_prog_state() {
  for (auto& slot : win::structs)
    if (slot == &bp_struct) slot = nullptr;
  // The window itself goes with the window library's state.
  prog_state = ProgState{};
  init_bp_items(bp_items);
  bp_struct = win::STRUCT_DESC{" BREAKPOINTS ", treat_bp, bp_items, 62, 2, 80, 12, bp_data};
}

namespace {
struct ProgInit {
  ProgInit() { reset_prog_state(); }
} prog_init;

// The program window, opened when needed; null when it cannot be.
win::WIND* prog_window() {
  // The library may have closed it (a test's clean-up, a screen rebuilt).
  bool open = false;
  for (win::WIND* w = win::win_list; w && !open; w = w->next) open = w == prog_win;
  if (!open) prog_win = nullptr;
  if (!prog_win) {
    prog_win = win::wopen(1, &prog_wi, " PROGRAM ", 49, 13, 80, 24);
    if (prog_win) prog_win->fnc = prog_key;
  }
  return prog_win;
}
}  // namespace

// ---- Program window ----

void refresh_prog() {
  if (!pc_str || !prog_window()) return;
  bool at_pc = false;
  for (const auto& l : prog_data)
    if (l[0] && adr_is_pc(l)) at_pc = true;
  if (!at_pc) prog_back.clear();
  reread_prog(at_pc ? 0 : 1);
}

void reread_prog(int new_start) {
  if (!prog_window()) return;
  char start[9];
  std::snprintf(start, sizeof start, "%.8s", new_start ? (pc_str ? pc_str : "") : prog_data[0]);
  read_prog(start, new_start != 0);
}

void print_prog_line(int line, const char* str) {
  if (!prog_win) return;
  const std::int16_t row = std::int16_t(line);
  if (!is_line_address(str)) {
    win::wxyprintf(prog_win, 1, row, 1, "%-*s", kProgCols, "");
    win::wxyprintf(prog_win, 1, row, 1, " CAN'T DISPLAY ADDRESS");
    return;
  }
  const std::int16_t colour = adr_is_pc(str) ? pc_colour() : 1;
  win::wxyprintf(prog_win, 1, row, colour, "%-*s", kProgCols, "");
  const std::size_t len = std::strlen(str);
  const char* p = str + std::min<std::size_t>(len, kInsnColumn);
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '*') {
    win::wxyprintf(prog_win, 1, row, colour, "%-*.*s", kProgCols, kProgCols, p);
    if (std::strlen(p) > std::size_t(kProgCols)) win::wxyprintf(prog_win, 28, row, 1, "...");
    return;
  }
  const std::size_t m = std::strcspn(p, " \t");
  win::wxyprintf(prog_win, 1, row, colour, "%-*.*s", kMnemonicCols, int(std::min<std::size_t>(m, kMnemonicCols)), p);
  const char* op = p + m;
  while (*op == ' ' || *op == '\t') ++op;
  const std::size_t n = std::strcspn(op, " \t");
  win::wxyprintf(prog_win, kMnemonicCols + 1, row, colour, "%.*s", int(std::min<std::size_t>(n, kOperandCols)), op);
  if (n > std::size_t(kOperandCols)) win::wxyprintf(prog_win, 28, row, 1, "...");
}

int prog_key(win::WIND*, win::CMD cmd) {
  if (cmd.type != win::kCmdExt || !is_line_address(prog_data[0])) return 0;
  char start[9];
  switch (cmd.val) {
    case win::kScanDown:
    case win::kScanPgDn: {
      const char* to = prog_data[cmd.val == win::kScanDown ? 1 : kProgLines - 1];
      if (!is_line_address(to)) return 0;
      prog_back.emplace_back(prog_data[0], 8);
      std::snprintf(start, sizeof start, "%.8s", to);
      break;
    }
    case win::kScanUp:
    case win::kScanPgUp: {
      if (!prog_back.empty()) {
        std::snprintf(start, sizeof start, "%s", prog_back.back().c_str());
        prog_back.pop_back();
        break;
      }
      // Nothing to go back to: some words back (instructions cannot be
      // found backwards; the monitor shows whatever stands there).
      std::uint32_t a;
      if (!address_of(prog_data[0], a)) return 0;
      std::snprintf(start, sizeof start, "%08X", unsigned(a - (cmd.val == win::kScanUp ? 2u : 2u * kProgLines)));
      break;
    }
    case win::kScanHome:
      if (!pc_str) return 0;
      prog_back.clear();
      std::snprintf(start, sizeof start, "%.8s", pc_str);
      break;
    default: return 0;
  }
  prog_scroll_to(start);
  bp_check_pc();
  return 0;
}

// ---- Breakpoint window ----

void bp_read_lines() {
  std::memset(bp_data, 0, sizeof bp_data);
  int n = 0;
  for (const mon::Breakpoint& b : mon::parse_breakpoint_entries(reply_lines(1))) {
    if (n == kBreakpoints) break;
    std::snprintf(bp_addr(n), 9, "%08X", unsigned(b.address));
    if (b.has_count) std::snprintf(bp_count(n), 9, "%08X", unsigned(b.count));
    ++n;
  }
}

void refresh_bp() {
  send_silent_cmd("BR");
  bp_read_lines();
  if (form_open_id(bp_struct, bp_struct_id))
    win::wstruct_update(bp_struct_id);
  else
    bp_struct_id = std::int16_t(win::wstruct_open(&bp_struct));
  std::memcpy(bp_old_data, bp_data, sizeof bp_data);
  last_bp_num = 0;  // the update painted every entry in its normal colours
}

void bp_check_pc() {
  if (!form_open_id(bp_struct, bp_struct_id)) return;
  if (last_bp_num) {
    win::wstruct_print_item(bp_struct_id, 2 * (last_bp_num - 1));
    win::wstruct_print_item(bp_struct_id, 2 * (last_bp_num - 1) + 1);
    last_bp_num = 0;
  }
  int at = -1;
  for (int k = 0; k < kBreakpoints; ++k) {
    const char* a = bp_addr(k);
    while (*a == ' ') ++a;
    if (*a && adr_is_pc(a)) at = k;
  }
  if (at < 0) return;
  const win::ColourPair keep = win::field_color;
  win::field_color = win::ColourPair{0x102E, 0x106E};
  win::wstruct_print_item(bp_struct_id, 2 * at);
  win::wstruct_print_item(bp_struct_id, 2 * at + 1);
  win::field_color = keep;
  last_bp_num = std::int16_t(at + 1);
}

namespace {
// One word of a field: leading blanks skipped, cut at the next blank, so
// that a field never names two breakpoints (or a stray "+r7") in BR.
std::string field_word(const char* s) {
  while (*s == ' ') ++s;
  return std::string(s, std::strcspn(s, " \t"));
}
}  // namespace

int bp_new(int entry) {
  const std::string a = field_word(bp_addr(entry)), c = field_word(bp_count(entry));
  if (a.empty()) return 1;
  char cmd[48];
  if (c.empty())
    std::snprintf(cmd, sizeof cmd, "BR %s+r7", a.c_str());
  else
    std::snprintf(cmd, sizeof cmd, "BR %s+r7:%s", a.c_str(), c.c_str());
  send_silent_cmd(cmd);
  return lines[0] && std::strncmp(lines[0], "BREAKP", 6) == 0;
}

int treat_bp(int act, int item) {
  if ((act != win::kActChosen && act != win::kActLeft) || item < 0 || item > kBpCancel) return 0;
  if (item < kBpWrite) {
    if (!form_open_id(bp_struct, bp_struct_id)) return 0;
    win::wstruct_print_item(bp_struct_id, item);
    if (item % 2 == 0 && !field_not_empty(bp_addr(item / 2), 8)) {
      bp_count(item / 2)[0] = 0;
      win::wstruct_print_item(bp_struct_id, item + 1);
    }
    return 0;
  }
  if (act != win::kActChosen) return 0;
  k9_print_status(0);
  if (item == kBpWrite) {
    send_silent_cmd("NOBR");
    for (int k = 0; k < kBreakpoints; ++k) {
      if (bp_new(k)) continue;
      // The monitor's reason goes with it: the reply is not shown elsewhere.
      const std::string why = lines[0] ? lines[0] : "";
      if (why.empty())
        win::error_msg("INVALID BREAKPOINT #%1d", k + 1);
      else
        win::error_msg("INVALID BREAKPOINT #%1d\n %.60s ", k + 1, why.c_str());
      std::memcpy(bp_addr(k), bp_old_data + kBpEntry * k, kBpEntry);
      bp_new(k);
    }
  }
  refresh_bp();
  bp_check_pc();
  k9_print_status(1);
  return 0;
}

}  // namespace dbg
