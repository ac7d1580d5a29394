// The debugger screen and its terminal. A command typed in the COMMAND
// window leaves through board_send; its reply is read from the output
// buffer into `lines` and shown in the terminal, whose history of 89 lines
// and edit line live in term_buf.
#include "debugger/ui.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cctype>
#include <cstring>

#include "debugger/macro.h"
#include "debugger/mem.h"
#include "debugger/prog.h"
#include "debugger/regs.h"
#include "debugger/vexil.h"
#include "debugger/windows.h"
#include "host/host.h"
#include "monitor/replies.h"
#include "platform/clock.h"
#include "platform/screen.h"

namespace dbg {

UiState ui_state;

namespace {

// A running command's output: its lines join the terminal's history as
// they come, and the window is drawn again at most every kRunningShowMs
// (drawing it for every packet cost more than the rest of the host).
constexpr std::int64_t kRunningShowMs = 20;
using RunningShow = UiState::RunningShow;
RunningShow& running_show = ui_state.running_show;

// ---- Menus ----

const win::ENTRY help_entries[] = {
    {"BLOCK COMMANDS", 'B', 0, 1, help_fnc},
    {"EXECUTION CONTROL", 'E', 0, 1, help_fnc},
    {"MACRO TREATMENT", 'M', 0, 1, help_fnc},
    {"REGISTER/MEMORY TREATMENT", 'R', 0, 1, help_fnc},
    {"S-RECORD TREATMENT", 'S', 0, 1, help_fnc},
    {"OTHER", 'O', 0, 1, help_fnc},
};
const win::ENTRY memory_entries[] = {
    {"DISASSEMBLY", 'I', 0, 1, dasm_fnc},
    {"DUMP", 'U', 0, 1, dump_fnc},
};
// refresh_fnc works by position here: entry 1 switches autorefresh on, entry 2 off. ON starts
// disabled because autorefresh starts at 1; the two enable flags are always opposite.
const win::ENTRY refresh_entries[] = {
    {" REFRESH ", 'R', 0, 1, refresh_fnc},
    {" AUTOREFRESH ON", 'A', 0, 0, refresh_fnc},
    {" AUTOREFRESH OFF", 'A', 0, 1, refresh_fnc},
};
const win::ENTRY history_entries[] = {
    {" EXECUTE COMMAND FILE ", 'E', 0, 1, history_play},
    {" RECORD TO COMMAND FILE ", 'R', 0, 1, history_start_record},
    {" END RECORD ", 'N', 0, 1, history_end_record},
};

auto& pulldown_menus = ui_state.pulldown_menus;

// Command help: information only; every entry does nothing and a blank
// last entry is the default.
struct HelpGroup {
  const char* title;
  std::int16_t width;
  std::array<const char*, 10> titles;  // then null
  // True gives the title of the same index an enable flag of 0.
  std::array<bool, 10> disabled;
};
// Same order as help_entries, because help_fnc takes the number of the chosen entry as its index
// here.
const HelpGroup help_groups[] = {
    {"BLOCK COMMANDS", 22,
     {"BC - Block Compare", "BF - Block Fill", "BM - Block Move", "BS - Block Search", "BV - Block Verify"},
     {}},
    {"EXECUTION COMMANDS", 40,
     {"BR - Breakpoint insert", "NOBR - Breakpoint delete", "GD - Go Direct (no breakpoints)",
      "GN - Go and stop after Next instruction", "GO/G - Go to target code", "GT - Go and insert Temporary breakpoint",
      "T  - Trace instruction", "TC - Trace on Change of flow", "TT - Trace to Temporary breakpoint"},
     {}},
    {"MACRO COMMANDS", 41,
     {"MA - Macro define/display", "NOMA - Macro Delete", "MAE - Macro Edit", "MAL - enable Macro expantion Listing",
      "NOMAL - Dissable Macro expantion Listing"},
     {}},
    {"REGISTER/MEMORY COMMANDS", 25,
     {"MD - Memory Display", "MM - Memory Modify", "M  - Alias for MM", "MS - Memory Set", "RD - Register Display",
      "RM - Register Modify", "RS - Register Set"},
     {}},
    {"S-RECORD COMMANDS", 25, {"DU - Dump S-record", "LO - Load S-records", "VE - Verify S-records"}, {}},
    {"OTHER COMMANDS", 47,
     {"DC - Data Convertion and expression evaluation", "HE - Help", "OF - Offset registers", "PA - Printer Attach",
      "NOPA - Printer Detach", "PF - Port Format", "RESET - warm/cold Reset", "SD - Switch Directory",
      "TM - Transparent Mode"},
     {false, false, false, true, true, true, false, false, true}},
};

// ---- The function-key line ----

using KeyArea = UiState::KeyArea;
auto& key_areas = ui_state.key_areas;
int& n_key_areas = ui_state.n_key_areas;

// The mouse callback is told only where the press was, so the key's function is looked up by
// column. A column between two areas does nothing.
int key_area_mouse(std::int16_t col, std::int16_t, win::WIND*, std::int16_t) {
  for (int i = 0; i < n_key_areas; ++i)
    if (col >= key_areas[std::size_t(i)].x && col <= key_areas[std::size_t(i)].x1)
      return key_areas[std::size_t(i)].func(0);
  return 0;
}

void note_key_area(std::int16_t x, std::int16_t x1, win::KbrdFn func) {
  for (int i = 0; i < n_key_areas; ++i) {
    KeyArea& a = key_areas[std::size_t(i)];
    if (a.x == x && a.x1 == x1) {
      a.func = func;
      return;
    }
  }
  if (n_key_areas < int(std::size(key_areas))) key_areas[std::size_t(n_key_areas++)] = KeyArea{x, x1, func};
}

// Leaves all slots null, which is how readers of `lines` find the end. Pointers taken from `lines`
// earlier are dead after this.
void free_lines() {
  for (char*& l : lines) {
    delete[] l;
    l = nullptr;
  }
}

char* new_line(const char* text, int n) {
  char* l = new char[std::size_t(n) + 1];
  std::memcpy(l, text, std::size_t(n));
  l[n] = 0;
  return l;
}

bool is_prompt(const char* s) { return mon::is_command_prompt(s); }

// dst must be a whole term_buf row; longer text is cut to 133 characters.
void copy_entry(char* dst, const char* src) {
  std::snprintf(dst, 134, "%s", src);
}

}  // namespace

// ---- Screen ----

void create_screen() {
  win::MENU_WIDTH = 40;
  create_popups();
  k9_print_status(0);
  create_buttons();
  clean_old_output();
  create_term();
  // The first lines say which card the boards are on.
  const std::size_t width = term_win && term_win->l_len > 0 ? std::size_t(term_win->l_len) : 46;
  for (const std::string& line : host::card_note_lines(width)) term_out_line((line + "\n").c_str());
  term_init();
  send_silent_cmd("dc 0");
  k9_refresh_windows();
  win::wactive(term_win);
  k9_print_status(1);
  history_auto_play();
}

void create_popups() {
  // The menus outlive a call, so calling this again only fixes the bar in place and keeps the
  // current enable flags.
  if (!pulldown_menus[0]) {
    pulldown_menus[0] = win::create_menu(nullptr, "HELP", 6, 0, help_entries, 26);
    pulldown_menus[1] = win::create_menu(nullptr, "MEMORY", 2, 0, memory_entries, 20);
    pulldown_menus[2] = win::create_menu(nullptr, "REFRESH", 3, 0, refresh_entries, 20);
    pulldown_menus[3] = win::create_menu(nullptr, "CONTROL", 7, 0, control_entries, 25);
    pulldown_menus[4] = win::create_menu(nullptr, "HISTORY", 3, 0, history_entries, 26);
    refresh_menu = pulldown_menus[2];
  }
  const win::PLDN_ENTRY pullies[5] = {
      {" HELP", 'H', 59, pulldown_menus[0]},    {"MEMORY", 'M', 60, pulldown_menus[1]},
      {"REFRESH", 'R', 61, pulldown_menus[2]},  {"CONTROL", 'C', 62, pulldown_menus[3]},
      {"HISTORY", 'I', 63, pulldown_menus[4]},
  };
  if (!k9_pulldown) k9_pulldown = win::create_pulldown(nullptr, 5, 1, pullies);
  win::pulldown_fix(k9_pulldown);
}

win::MOUSE_CMD* assign_global_fnc(std::int16_t type, std::int16_t keyval, const char* name, std::int16_t ofst,
                                  win::KbrdFn func) {
  win::assign_kbrd_cmd(type, keyval, name, 2, func, nullptr);
  if (type != win::kCmdExt) return nullptr;
  // The clickable area spans the key's label and the name. "QUIT" at offset 34 gives columns 35 to
  // 34 + 1 + 4 + 2 = 41; "MENU" at 51 has key value 0x44 and one more column, so 52 to 59.
  const std::int16_t w = keyval >= 0x44 ? 3 : 2;
  const std::int16_t x = std::int16_t(ofst + 1), x1 = std::int16_t(ofst + 1 + std::strlen(name) + w);
  note_key_area(x, x1, func);
  return win::assign_mouse_cmd(x, win::KEYS_LINE, x1, win::KEYS_LINE, 2, key_area_mouse, nullptr);
}

void create_buttons() {
  // Areas are collected afresh, so none from an earlier call stays clickable.
  n_key_areas = 0;
  assign_global_fnc(win::kCmdExt, 0x3b, "GO", 1, go_fnc);
  assign_global_fnc(win::kCmdExt, 0x3c, "TRACE", 7, trace_fnc);
  assign_global_fnc(win::kCmdExt, 0x3d, "R0:R7", 16, offset_fnc);
  assign_global_fnc(win::kCmdExt, 0x3e, "MACRO", 25, macro_fnc);
  assign_global_fnc(win::kCmdExt, 0x3f, "QUIT", 34, quit_key);
  assign_global_fnc(win::kCmdAlt, 'x', "QUIT", 34, quit_key);
  assign_global_fnc(win::kCmdExt, 0x42, "470SW", 42, vexil_fnc);
  assign_global_fnc(win::kCmdExt, 0x44, "MENU", 51, win::treat_pulldown);
  win::OldType = 0;
  win::draw_cmds(win::kCmdExt);
}

void create_term() {
  term_win = win::wopen(3, nullptr, " COMMAND ", 1, 11, 48, 24, 1, kTermTop, term_scroll);
  if (term_win) term_win->fnc = term_edit;
}

// ---- Sending commands ----

namespace {
bool& users_command_last = ui_state.users_command_last;
bool& quiet_next = ui_state.quiet_next;
}  // namespace

// An empty line repeats the monitor's last command. The window refresh
// sends its commands behind a blank, which this system's monitor does not
// remember, so that Enter still repeats what the user typed; a monitor that
// does remember them gets the "DC 0" behind them, as before.
bool sendcmd(const char* cmd, Shown shown) {
  history_record(cmd);
  const bool quiet = (k9_refresh_on || quiet_next) && cmd[0];
  quiet_next = false;
  if (!quiet) {
    if (cmd[0]) users_command_last = shown != Shown::No;
    return board_send(cmd, shown);
  }
  char line[128];
  std::snprintf(line, sizeof line, " %s", cmd);
  return board_send(line, shown);
}

// For commands whose reply a window parses: on return the reply is in `lines` and the terminal has
// not been written by this function.
void send_silent_cmd(const char* cmd) {
  sendcmd(cmd);
  read_all();
}

void send_verbose_cmd(const char* cmd) {
  if (!sendcmd(cmd, Shown::Output)) {
    char text[134];
    std::snprintf(text, sizeof text, "> %s", cmd);
    term_out(text);
  }
  board_to_term();
}

std::vector<std::string> reply_lines(int from) {
  std::vector<std::string> out;
  for (int i = from; i >= 0 && i < kMaxLines && lines[i]; ++i) out.emplace_back(lines[i]);
  return out;
}

void read_all() {
  free_lines();
  int n = 0;
  // Once the ring has wrapped, the oldest character is the one behind the write position; before
  // that the text starts at 0.
  int pos = board_output_long ? (board_out_i + 1) % MAX_OUTPUT : 0;
  int left = MAX_OUTPUT;  // never more than once round the buffer
  while (left > 0 && (board_output[pos] == '\n' || board_output[pos] == '\r')) {
    pos = (pos + 1) % MAX_OUTPUT;
    --left;
  }
  // A carriage return moves back to the line's start: what follows
  // overwrites it and the line then ends behind the last character written.
  char cur[kLineLen + 1] = {};
  int len = 0;
  auto end_line = [&] {
    // The length comes from the text and not from len: in "abc\r\n" the carriage return has set
    // len to 0, yet "abc" is still the line. Lines beyond kKeptLines are dropped, which leaves
    // room for the last line and the empty end line.
    if (n < kKeptLines) lines[n++] = new_line(cur, int(std::strlen(cur)));
    cur[0] = 0;
    len = 0;
  };
  for (; left > 0 && board_output[pos]; pos = (pos + 1) % MAX_OUTPUT, --left) {
    const char c = board_output[pos];
    if (c == '\r') {
      len = 0;
    } else if (c == '\n') {
      end_line();
    } else if (len == kLineLen) {
      end_line();  // a line reaches 133 characters: it ends, the 133rd is dropped
    } else {
      cur[len++] = c;
      cur[len] = 0;
    }
  }
  // The text behind the last newline decides the state. "00001000\r\nVEXILbug>" gives the lines
  // "00001000" and "" and makes the debugger ready; "Value?" without a prompt is kept as a line,
  // followed by "", and the debugger stays as busy as it was. Either way lines[0] is not null
  // afterwards.
  if (is_prompt(cur)) {
    k9_make_not_busy();
    lines[n++] = new_line("", 0);
  } else {
    lines[n++] = new_line(cur, int(std::strlen(cur)));
    lines[n++] = new_line("", 0);
  }
  // Emptying the ring keeps this reply from being read a second time and lets board_to_term see
  // that nothing is waiting.
  board_output[0] = 0;
  board_out_i = 0;
  board_output_long = 0;
}

void board_to_term() {
  if (board_out_i == 0 && !board_output_long) return;
  read_all();
  // The closing empty line is not shown. The line before it goes through term_out, which also
  // redraws, so the window is drawn once per reply and not once per line.
  for (int i = 0; lines[i] && lines[i + 1]; ++i) {
    if (lines[i + 1][0] == 0 && !lines[i + 2])
      term_out(lines[i]);
    else
      term_out_line(lines[i]);
  }
  // A fresh ">" appears only when a prompt came; during a dialog with a running command the edit
  // line stays empty.
  if (k9_ready) term_init();
  win::wflush(term_win);
}

void board_to_term_running() {
  // The text so far, oldest first, out of the ring.
  std::string text;
  int pos = board_output_long ? (board_out_i + 1) % MAX_OUTPUT : 0;
  for (int left = MAX_OUTPUT; left > 0 && board_output[pos]; --left, pos = (pos + 1) % MAX_OUTPUT) {
    // The protocol software's screen controls (0x80 up) and other control
    // bytes are for its own screen, not for a terminal line.
    const auto c = std::uint8_t(board_output[pos]);
    if (c >= 0x20 && c < 0x7F) text += char(c);
    else if (c == '\n' || c == '\r' || c == '\t') text += char(c);
  }
  const std::size_t nl_end = text.rfind('\n');
  // A program that never ends its line gets it shown in pieces of a full line.
  if (nl_end == std::string::npos && text.size() < kLineLen) return;
  const std::size_t end = nl_end;
  for (std::size_t from = 0; end != std::string::npos && from <= end;) {
    const std::size_t nl = text.find('\n', from);
    std::string line = text.substr(from, nl - from);
    // A carriage return starts the line again (the one of CR LF ends it).
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (const std::size_t cr = line.rfind('\r'); cr != std::string::npos) line.erase(0, cr + 1);
    line.resize(std::min<std::size_t>(line.size(), kLineLen));
    term_out_line(line.c_str());
    from = nl + 1;
  }
  // The unfinished line stays for the next turn or the reply.
  std::string rest = text.substr(end == std::string::npos ? 0 : end + 1);
  while (rest.size() >= kLineLen && rest.find('\r') == std::string::npos) {
    term_out_line(rest.substr(0, kLineLen).c_str());
    rest.erase(0, kLineLen);
  }
  std::memcpy(board_output, rest.data(), rest.size());
  board_out_i = std::int16_t(rest.size());
  board_output[board_out_i] = 0;
  board_output_long = 0;
  running_show.pending = true;
  show_running_output(false);
}

bool show_running_output(bool now) {
  RunningShow& r = running_show;
  if (!r.pending) return false;
  const std::int64_t t = platform::now_ms();
  if (!now && r.shown_once && t >= r.shown_ms && t - r.shown_ms < kRunningShowMs) return true;
  r = RunningShow{t, true, false};
  term_scroll(kTermTop);
  win::wflush(term_win);
  return false;
}

// ---- Terminal ----

void term_out_line(const char* line) {
  // The oldest row falls out, the others move up by one, and the new line lands directly above the
  // edit line. Nothing is drawn until term_scroll runs.
  std::memmove(term_buf[0], term_buf[1], sizeof term_buf[0] * (kTermEdit - 1));
  copy_entry(term_buf[kTermEdit - 1], line);
  term_buf[kTermEdit][0] = 0;
}

void term_out(const char* line) {
  if (line[0]) term_out_line(line);
  term_scroll(kTermTop);
}

int term_scroll(std::int16_t sval) {
  if (!term_win) return 0;
  // Values outside the history are pulled to its ends; kTermTop is the position that shows the
  // edit line.
  sval = std::clamp<std::int16_t>(sval, 0, kTermTop);
  term_win->yscroll = sval;
  win::win_clear_buf(term_win);
  for (int r = 0; r < term_win->n_lines && sval + r < kTermLines; ++r)
    win::wxyprintf(term_win, 1, std::int16_t(r + 1), 1, "%s", term_buf[sval + r]);
  win::scroll_win_refresh(term_win);
  return 0;
}

void term_init() {
  copy_entry(term_buf[kTermEdit], ">");
  // Back to the left edge, or a window scrolled sideways would hide the ">".
  if (term_win) term_win->xscroll = term_win->xbar.min;
  term_scroll(kTermTop);
}

int term_edit(win::WIND*, win::CMD cmd) {
  if (cmd.type != win::kCmdChar) return 0;
  int c = cmd.val == 13 ? 10 : cmd.val;
  if (c != 10 && (c < 32 || c > 126)) return 0;
  term_init();
  char text[kLineLen] = {};
  if (c != 10) {
    text[0] = char(c);
    if (win::wedit(term_win, 3, 12, 0x2f, text, 1, 45, 1) == 27) {
      term_init();
      return 0;
    }
  }
  k9_print_status(0);
  char shown[kLineLen + 4];
  std::snprintf(shown, sizeof shown, "> %s\n", text);
  term_out_line(shown);
  const char* cmdline = text;
  while (*cmdline == ' ') ++cmdline;
  // Shown as it runs, if it runs for long; its line is on the screen already.
  sendcmd(std::strcmp(cmdline, ".") == 0 ? " . " : cmdline, Shown::OutputBelowItsLine);
  board_to_term();
  if (autorefresh) k9_refresh_windows();
  if (k9_ready) k9_print_status(1);
  return 0;
}

// ---- Busy and ready ----

void k9_make_busy() {
  // Keeps the state from before this call, even when the debugger is already busy and nothing else
  // is done.
  k9_was_ready = k9_ready;
  if (!k9_ready) return;
  win::win_lib_freeze(k9_freeze_error);
  // QUIT is assigned after the freeze so that a way out remains while busy. The handle is kept for
  // k9_make_not_busy to delete.
  freeze_mc[0] = assign_global_fnc(win::kCmdExt, 0x3f, "QUIT", 34, quit_key);
  k9_ready = 0;
}

void k9_make_not_busy() {
  // read_all calls this for each prompt, so a call while ready must change nothing.
  if (k9_ready) return;
  if (freeze_mc[0]) win::delete_mouse_cmd(freeze_mc[0]);
  freeze_mc[0] = nullptr;
  if (k9_pulldown) win::g_pulldown = k9_pulldown;
  k9_ready = 1;
  win::win_lib_unfreeze();
}

// Only writes the text and leaves k9_ready alone. Both texts are 17 characters wide, so one fully
// covers the other.
void k9_print_status(int ready) {
  platform::screen().write_text(64, 1, ready ? " VEXILBUG: READY " : " VEXILBUG: BUSY  ", ready ? 0x30 : 0xaf);
}

void k9_freeze_error() {
  win::error_msg(" ACTION FORBIDEN - DEBUGGER IS BUSY\n  you must complete dialog in terminal window \n    or abort%42s",
                 "");
}

void k9_refresh_comon_windows() {
  k9_refresh_on = 1;
  // Registers come first: refresh_regs reads the new PC and sets pc_str, on which adr_is_pc
  // depends.
  refresh_regs();
  refresh_prog();
  bp_check_pc();
  refresh_dump();
  refresh_dasm();
  k9_refresh_on = 0;
  break_repetitive();
}

void k9_refresh_windows() {
  if (k9_refresh_on || !k9_ready) return;
  k9_refresh_on = 1;
  refresh_bp();
  k9_refresh_comon_windows();
  // k9_refresh_comon_windows has just cleared the flag, so it is set again for the two windows
  // still to come.
  k9_refresh_on = 1;
  refresh_offset();
  refresh_macro();
  k9_refresh_on = 0;
}

// ---- Shared services of the windows ----

void compute_address(const char* adr, char* result) {
  // A '+' at index 5 marks an address relative to an offset register, which the monitor must work
  // out: "01000+r2" is sent as "dc r7+01000+r2". Other text is copied, at most 8 characters.
  // result needs 9 bytes, and the relative case replaces `lines`.
  if (adr[5] != '+') {
    std::snprintf(result, 9, "%.8s", adr);
    return;
  }
  char cmd[20];
  std::snprintf(cmd, sizeof cmd, "dc r7+%.8s", adr);
  send_silent_cmd(cmd);
  const char* l = lines[0] ? lines[0] : "";
  while (*l == ' ') ++l;
  std::snprintf(result, 9, "%.8s", l);
}

int adr_is_pc(const char* adr) {
  // Before the first register read there is no PC to compare with, so no address matches.
  if (!pc_str) return 0;
  char a[9];
  compute_address(adr, a);
  return std::strncmp(a, pc_str, 8) == 0;
}

// True when a non-blank character comes before the NUL and within len; an empty string and one of
// blanks both count as empty.
int field_not_empty(const char* str, int len) {
  for (int i = 0; i < len; ++i) {
    if (str[i] == 0) return 0;
    if (str[i] != ' ') return 1;
  }
  return 0;
}

void break_repetitive() {
  // After the user's own command the refresh was not remembered and there
  // is nothing to break; a monitor that remembers blank-led lines repeats a
  // harmless one.
  quiet_next = users_command_last;
  send_silent_cmd("DC 0");
}

// ---- Menu and key functions ----

int refresh_fnc(std::int16_t entry) {
  if (entry == 0) {
    k9_print_status(0);
    k9_refresh_windows();
    // A refresh that the board's failure cut short leaves the debugger busy.
    if (k9_ready) k9_print_status(1);
    return 0;
  }
  if (entry != 1 && entry != 2) return 0;
  autorefresh = entry == 1;
  if (refresh_menu) {
    // The chosen entry is disabled and the other enabled; 3 - entry turns 1 into 2 and 2 into 1.
    refresh_menu->ent[entry].enable = 0;
    refresh_menu->ent[3 - entry].enable = 1;
  }
  return 0;
}

int help_fnc(std::int16_t entry) {
  if (entry < 0 || entry >= int(std::size(help_groups))) return 0;
  const HelpGroup& g = help_groups[entry];
  win::ENTRY ent[win::kMenuEntries] = {};
  int n = 0;
  for (; n < int(g.titles.size()) && g.titles[std::size_t(n)]; ++n)
    ent[n] = win::ENTRY{g.titles[std::size_t(n)], 0, 0, std::uint8_t(g.disabled[std::size_t(n)] ? 0 : 1), null_fnc};
  // For the three S-record titles the blank entry gets index 3, n becomes 4, and the default n - 1
  // = 3 is the blank one.
  ent[n++] = win::ENTRY{" ", 0, 0, 1, null_fnc};
  win::MENU* m = win::create_menu(nullptr, g.title, std::int16_t(n), std::int16_t(n - 1), ent, g.width);
  if (!m) return 0;
  win::do_menu(2, 2, m, 0);
  delete m;
  return 0;
}

int go_fnc(std::int16_t) {
  k9_print_status(0);
  send_verbose_cmd("GO");
  // A run counts down the breakpoints it passed: their counts are read again.
  k9_refresh_on = 1;
  refresh_bp();
  k9_refresh_comon_windows();
  k9_print_status(1);
  return 0;
}

int trace_fnc(std::int16_t) {
  k9_print_status(0);
  // Unlike GO, a trace does not read the breakpoint list again.
  send_verbose_cmd("T");
  k9_refresh_comon_windows();
  k9_print_status(1);
  return 0;
}

int quit_key(std::int16_t) { host::goodbye(); }

void reset_ui_state() {
  reset_regs_state();
  reset_macro_state();
  reset_mem_state();
  reset_prog_state();
  free_lines();
  k9_ready = 1;
  for (win::MENU* m : pulldown_menus) delete m;
  if (k9_pulldown && win::g_pulldown == k9_pulldown) {
    win::pulldown_unfix();
    win::g_pulldown = nullptr;
  }
  delete k9_pulldown;
  ui_state = UiState{};
}

}  // namespace dbg
