// The dialogue with the board's debug monitor: the capture of its console
// output in one circular buffer, the end of a reply (the reply marker), the
// echo of each command line, the abort/reset/exception notices, the switch
// to the protocol-software screen and back, the one way a command leaves
// the host (board_send), and the program's main loop.
#pragma once
#include <cstdint>
#include <string>

#include "lib/win.h"
#include "session/session.h"

namespace dbg {

constexpr std::int16_t MAX_OUTPUT = 7020;

// The dialogue's state, one record: reset_vexil_state starts it afresh.
struct VexilState {
  // Monitor output since the last read_all; a NUL stands at board_out_i.
  char board_output[MAX_OUTPUT + 1] = {};
  std::int16_t board_out_i = 0;
  std::int16_t board_output_long = 0;  // the buffer wrapped: oldest text behind board_out_i
  char expect_echo[100] = {};  // the line sent, with its carriage return; "" when none
  char data[234] = {};         // echo gathered so far
  std::int16_t data_len = 0;
  std::int16_t debugger_screen_on = 1;
  std::int16_t debugger_screen = 0, vexil_sw_screen = 0;  // the screens put aside
  std::int32_t first = 0, second = 0;  // PLEASE WAIT: when it began, now (calendar seconds)
  double wait = 0;
  win::WIND* wait_win = nullptr;
  // A notice was seen and the reply marker has not come behind it yet. A
  // notice that arrives together with its marker needs no further wait.
  bool notice_marker_seen = true;
  // The debugger screen came back from the protocol-software screen: its
  // bar is on row 1 again but not the status written over it, which the
  // monitor's prompt sets to ready.
  bool status_owed = false;
  // With -S, a go command whose program is not yet known: the screens
  // switch only when the protocol software greets (its release or its
  // query of the host), so that a user's own program runs on the debugger
  // screen.
  bool go_pending = false;
  // Set while clean_old_output drains what the board said before the host
  // started: notices are noted but not shown (a board powered on with the
  // host signs on, which is no reset the user asked for).
  bool draining = false;
  // The command the monitor repeats for an empty line: the last one sent
  // not behind a blank.
  std::string repeated_cmd;
};
extern VexilState vexil_state;
inline char (&board_output)[MAX_OUTPUT + 1] = vexil_state.board_output;
inline std::int16_t& board_out_i = vexil_state.board_out_i;
inline std::int16_t& board_output_long = vexil_state.board_output_long;
inline char (&expect_echo)[100] = vexil_state.expect_echo;
inline char (&data)[234] = vexil_state.data;
inline std::int16_t& data_len = vexil_state.data_len;
inline std::int16_t& debugger_screen_on = vexil_state.debugger_screen_on;
inline std::int16_t& debugger_screen = vexil_state.debugger_screen;
inline std::int16_t& vexil_sw_screen = vexil_state.vexil_sw_screen;
inline std::int32_t& first = vexil_state.first;
inline std::int32_t& second = vexil_state.second;
inline double& wait = vexil_state.wait;
inline win::WIND*& wait_win = vexil_state.wait_win;
extern const char reset_msg[20];
extern const char abort_msg[17];
// Shared with the protocol-software screen; they live in the session.
using session::control_entries;
using session::control_fnc;
using session::control_menu;
using session::idle_turn;
using session::input_fnc;
using session::no_abort_on_exit;
using session::vexil_sw_run;


[[noreturn]] void debugger_main();
[[noreturn]] void run_ui();
// One console chunk of the target board: 0 not the monitor's, 1 taken,
// 2 taken and the monitor is ready.
int check_output(std::uint8_t* s, int len);
// Keeps a chunk; 1 when the reply marker ended it.
int keep_output(const char* s, int len);
int check_output_end(const char* s, int len);
int check_echo(const char* s, int len);
void check_abort_reset(const char* s, int len);
int check_vexil_output();
void check_debugger_screen();
void imply_abort_reset(int in_command);
// How a command shows while it runs on the board for long: a window's own
// command not at all; the user's (typed, or F1/F2/F8) with its output, and
// with its command line above it unless that is on the screen already.
enum class Shown { No, Output, OutputBelowItsLine };
// Sends a command and waits for the monitor's reply. True when the command
// line was written above the running output (the caller does not write it
// again).
bool board_send(const char* cmd, Shown shown = Shown::No);
// After this long without the reply marker, board_send treats the command
// as a program running on the board.
constexpr int kRunningAfterMs = 1000;
void check_sw_start(const char* cmd);
int sw_init_wait(int start);
void clean_old_output();
// The target's serial line was opened again (a reset from the control menu
// after the line went away). The board sends no notice, and the command
// that was waiting when the line broke has gone: what the board said
// meanwhile is drained up to its prompt, the windows are read again, and
// the debugger is ready.
void line_back();
int vexil_fnc(std::int16_t);

// Fills the host core's seam with this front end (hostwin's main, tests).
void install_frontend();

// State at program start (tests, a second start): the dialogue's and the
// session's.
void reset_vexil_state();
// The whole debugger front end at its start (tests, a second start): the
// screen's windows and their modules, the command history, the dialogue and
// the session.
void reset_debugger();

}  // namespace dbg
