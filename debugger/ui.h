// The debugger screen: pulldown bar and status, the function-key line, the
// COMMAND terminal in which the user talks to the monitor, the table of
// reply lines the windows read, the busy and ready states, the refresh of
// all windows, and the services the windows share (sending commands,
// addresses, hexadecimal fields).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/vexil.h"
#include "lib/win.h"
#include "session/session.h"

namespace dbg {

constexpr int kMaxLines = 520;
constexpr int kKeptLines = 518;  // ended reply lines kept; later ones are dropped
constexpr int kLineLen = 132;    // characters of one reply line
constexpr int kTermLines = 90;   // 0-88 output, 89 the edit line
constexpr int kTermEdit = 89;
constexpr int kTermTop = 78;     // first entry shown when at the bottom

// The debugger screen's state, one record (reset_ui_state).
struct UiState {
  // Reply lines of the last command, then one empty text, then null.
  char* lines[kMaxLines + 1] = {};
  char term_buf[kTermLines][134] = {};
  win::WIND* term_win = nullptr;
  std::int16_t k9_was_ready = 0;
  std::int16_t k9_refresh_on = 0;
  std::int16_t autorefresh = 1;
  win::MOUSE_CMD* freeze_mc[4] = {};
  win::PULLDOWN* k9_pulldown = nullptr;
  char* pc_str = nullptr;
  win::MENU* refresh_menu = nullptr;
  // The five menus of the pulldown bar, made once and kept.
  win::MENU* pulldown_menus[5] = {};
  // Mouse areas of the key legend: the area's columns name the key function.
  struct KeyArea {
    std::int16_t x, x1;
    win::KbrdFn func;
  };
  KeyArea key_areas[12] = {};
  int n_key_areas = 0;
  // A running command's output: its lines join the terminal's history as
  // they come, and the window is drawn again at most every 20 ms.
  struct RunningShow {
    std::int64_t shown_ms = 0;
    bool shown_once = false;
    bool pending = false;  // lines went into the history since the last draw
  } running_show;
  // The monitor's last remembered command is the user's own (a typed line,
  // GO, TRACE, 470SW): the host's refresh must not take its place.
  bool users_command_last = false;
  bool quiet_next = false;  // the next command is sent behind a blank
};
extern UiState ui_state;
inline char* (&lines)[kMaxLines + 1] = ui_state.lines;
inline char (&term_buf)[kTermLines][134] = ui_state.term_buf;
inline win::WIND*& term_win = ui_state.term_win;
using session::k9_ready;  // shared with the protocol-software screen
inline std::int16_t& k9_was_ready = ui_state.k9_was_ready;
inline std::int16_t& k9_refresh_on = ui_state.k9_refresh_on;
inline std::int16_t& autorefresh = ui_state.autorefresh;
inline win::MOUSE_CMD* (&freeze_mc)[4] = ui_state.freeze_mc;
inline win::PULLDOWN*& k9_pulldown = ui_state.k9_pulldown;
inline char*& pc_str = ui_state.pc_str;
inline win::MENU*& refresh_menu = ui_state.refresh_menu;

void create_screen();
void create_popups();
win::MOUSE_CMD* assign_global_fnc(std::int16_t type, std::int16_t keyval, const char* name, std::int16_t ofst,
                                  win::KbrdFn func);
void create_buttons();
void create_term();

// Sends a command (a refresh's behind a blank); board_send's result.
bool sendcmd(const char* cmd, Shown shown = Shown::No);
void send_silent_cmd(const char* cmd);
void send_verbose_cmd(const char* cmd);
void read_all();
// The reply lines from line `from` on, for the monitor layer's parsers.
std::vector<std::string> reply_lines(int from);
void board_to_term();
// While a command runs: the complete lines the board wrote so far go to
// the COMMAND window and leave the buffer; the unfinished one stays.
void board_to_term_running();
// Draws the COMMAND window if a running command's lines wait to be shown
// and the last draw is kRunningShowMs old (or now is set); true when lines
// still wait, so that the caller's sleep ends in time to show them.
bool show_running_output(bool now);
void term_out(const char* line);
void term_out_line(const char* line);
int term_scroll(std::int16_t sval);
void term_init();
int term_edit(win::WIND* w, win::CMD cmd);

void k9_make_busy();
void k9_make_not_busy();
void k9_print_status(int ready);
void k9_freeze_error();
void k9_refresh_windows();
void k9_refresh_comon_windows();

void compute_address(const char* adr, char* result);
int adr_is_pc(const char* adr);
int field_not_empty(const char* str, int len);
using session::check_x_val;
void break_repetitive();

int refresh_fnc(std::int16_t entry);
int help_fnc(std::int16_t entry);
using session::dos_fnc;
using session::null_fnc;
int go_fnc(std::int16_t);
int trace_fnc(std::int16_t);
int quit_key(std::int16_t);

// State at program start (tests): frees the menus and the reply lines.
void reset_ui_state();

}  // namespace dbg
