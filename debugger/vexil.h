// The dialogue with the board's debug monitor: the capture of its console
// output in one circular buffer, the end of a reply (the reply marker), the
// echo of each command line, the abort/reset/exception notices, the switch
// to the protocol-software screen and back, the one way a command leaves
// the host (board_send), and the program's main loop.
#pragma once
#include <cstdint>

#include "lib/win.h"
#include "session/session.h"

namespace dbg {

constexpr std::int16_t MAX_OUTPUT = 7020;

// Monitor output since the last read_all; a NUL stands at board_out_i.
extern char board_output[MAX_OUTPUT + 1];
extern std::int16_t board_out_i;
extern std::int16_t board_output_long;  // the buffer wrapped: oldest text behind board_out_i

extern char expect_echo[100];  // the line sent, with its carriage return; "" when none
extern char data[234];         // echo gathered so far
extern std::int16_t data_len;
extern const char reset_msg[20];
extern const char abort_msg[17];
extern std::int16_t debugger_screen_on;
extern std::int16_t debugger_screen, vexil_sw_screen;
extern std::int32_t first, second;
extern double wait;
extern win::WIND* wait_win;
// Shared with the protocol-software screen; they live in the session.
using session::control_entries;
using session::control_fnc;
using session::control_menu;
using session::idle_turn;
using session::input_fnc;
using session::no_abort_on_exit;
using session::vexil_sw_run;

// Set while clean_old_output drains what the board said before the host
// started: notices are noted but not shown (a board powered on with the host
// signs on, which is no reset the user asked for).
extern bool draining;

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
void board_send(const char* cmd);
// Set just before a command the user typed (or F1/F2/F8) goes out: its
// output is shown while it runs, if it runs for long. board_send clears it.
extern bool show_running;
// After this long without the reply marker, board_send treats the command
// as a program running on the board.
constexpr int kRunningAfterMs = 1000;
// The running state begins: busy status, and for a shown command (cmd not
// null) the command line and a line on how to get out; command_shown then
// tells send_verbose_cmd not to write the command line again.
void running_started(const char* cmd);
extern bool command_shown;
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

// State at program start (tests).
void reset_vexil_state();

}  // namespace dbg
