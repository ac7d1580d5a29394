// The hostwin session both front ends share. The monitor dialogue
// (debugger/) owns the board until a go command or 470SW hands its console
// to the protocol software (protosw/), and takes it back at the monitor's
// prompt; both screens offer the same control menu and wait the same way.
// The debugger reaches the protocol-software console only through `sw`,
// filled by hostwin's main, so neither front end links the other.
#pragma once
#include <cstdint>

#include "lib/win.h"
#include "session/wait.h"

namespace session {

extern std::int16_t vexil_sw_run;      // the protocol software has the board's console
// The software runs, the user has not stopped it and its board's link
// holds: an abort, reset or hard reset from the control menu, or a failed
// link, ends it for the host at once, though the board's notice is still to
// come; its questions and waits end then, and nothing typed into them
// reaches the board.
bool sw_running();
// The software was started (again) on the board.
void sw_started();
extern std::int16_t no_abort_on_exit;  // the last command was PDL: leaving does not abort
extern std::int16_t k9_ready;          // the monitor is at its prompt
extern win::ENTRY control_entries[7];
extern win::MENU* control_menu;

int control_fnc(std::int16_t);
int input_fnc(std::int16_t);
int dos_fnc(std::int16_t);
int null_fnc(std::int16_t);
// A typed hexadecimal field of `digits` characters normalised in place
// (upper-case digits, leading zeros); on a bad character the error popup
// and the text `old` back.
void check_x_val(char* s, const char* old, int digits);
// Leaves hostwin, aborting the target board unless the monitor is idle.
[[noreturn]] int quit_fnc(std::int16_t);

// A fault the board caused (a trace it cannot decode, a line too long, a
// broken link): written to vexil.err at once (log), shown later in one
// popup per burst, when a turn finds the link quiet, with the count of the
// reports folded into it. The link is served meanwhile.
void board_fault(const char* text, bool log = true);
// Reports waiting for their popup.
int board_faults_pending();
// Shows the waiting reports' popup; false when there were none.
bool show_board_faults();

// One turn of a wait loop that found nothing (no packet since seen): show
// the screen and sleep until the terminal or a board has news, at most
// max_ms (-1: no bound of its own).
void idle_turn(unsigned long seen, int max_ms = -1);

// Plugs hostwin's side into the one wait (session/wait.h): the control
// menu of the screen that has the board, the quit (aborting a busy board),
// idle_turn's screen work before the sleep, and whether the protocol
// software runs.
void install_waits();

// The protocol-software console as the monitor dialogue sees it. Every
// member has a harmless default, so the debugger runs alone (tests).
struct SwConsole {
  int (*control_poll)(std::int16_t);  // usr_fnc of both screens: the held-Ctrl menu
  int (*kbrd_fnc)(win::CMD*);         // usr_kbrd_fnc
  int (*send_reply)(const char*);     // a line to the software, at its next poll
  void (*start)();                    // the software was started
  void (*auto_play)();                // VEXILsw.hst when 470SW starts it
  int (*poll)();                      // one turn of the software's screen while the monitor waits: 1 an input was taken
  void (*screen_init)();              // the software's screen, first time
  void (*screen_reinit)();            // the software's screen, restored
  void (*reset)();                    // structures forgotten (abort or reset of the board)
  int (*ready)();                     // the software asked a question or wants an option
  void (*clear_ready)();
};
extern SwConsole sw;

// State at program start (tests); the seam keeps what main put there.
void reset_session_state();

}  // namespace session
