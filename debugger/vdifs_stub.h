// The protocol-software console as the monitor dialogue reaches it: console
// polls and the bytes the monitor parser passes on, replies to the board,
// the control poll behind a held Ctrl, the exit, and the hooks of its screen
// and structure exchange. Only what the dialogue needs is here; the
// protocol-software front end replaces this module with its own.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace target {

// Set when the board asked a question / reported its menu ready.
extern std::int16_t prompt_asked;
extern std::int16_t ready_for_option;

// Console poll of a board: one console-data packet with the answer (or empty).
void poll_console(int board, char* answer);
// Console data the monitor parser did not take.
void to_console(std::uint8_t* s, int len);
// Makes s the next console input; returns whether the software still runs.
int send_reply(const char* s);
// Idle hook of the window library: a held Ctrl opens the control menu.
int control_poll(std::int16_t shift);
// Poll step while software started from the monitor runs.
void vexil_poll();
void vexil_start();
void vexil_screen_init();
void vexil_screen_reinit();
int vexil_kbrd_fnc(win::CMD* k);
// Leaves the host, aborting the board first when it is busy.
int quit_fnc(std::int16_t);
void vstruct_reset();
void vhistory_auto_play();
void record_end_reassign();

}  // namespace target
