// The console of the board's protocol software. While it runs, the board
// talks to the host through byte-coded GUI messages inside its console data
// (errors, messages, questions, menu ready, structure records, the query
// byte) and reads the host's replies as answers to its console polls. This
// module decodes that stream, sends the replies, builds the
// protocol-software screen and provides the control poll that keeps the
// window library alive while the host waits for the board.
#pragma once
#include <cstdint>

#include "lib/win.h"
#include "protosw/menu.h"
#include "protosw/vhistory.h"
#include "protosw/vstruct.h"
#include "session/session.h"

namespace protosw {

// GUI bytes: bits 7 and 5 set.
constexpr std::uint8_t kGuiEnd = 0xA1;
constexpr std::uint8_t kGuiError = 0xA2;
constexpr std::uint8_t kGuiMessage = 0xA3;
constexpr std::uint8_t kGuiQuestion = 0xA4;
constexpr std::uint8_t kGuiMenuReady = 0xA5;
constexpr std::uint8_t kGuiRecord = 0xA6;
constexpr std::uint8_t kGuiQuery = 0xB0;
constexpr int kDataBuf = 1024;
constexpr int kAnswerField = 16;    // field length of a question's answer
constexpr int kSameLineQuestion = 38;  // longest question with its answer beside it

// The GUI message collector.
extern std::uint8_t data_type;   // type of the message being assembled; 0 idle
extern std::uint8_t struct_id;   // id of the record being received; 0xFF not yet seen
extern std::uint16_t data_len;   // bytes collected in data_buf
extern std::uint16_t struct_len; // length of the record being received, header included
extern std::uint8_t data_buf[kDataBuf];

extern std::int16_t prompt_asked;     // a question arrived
extern std::int16_t popup_received;   // an error or message popup arrived
extern std::int16_t struct_received;  // id of the record that arrived; -1 none
extern char last_question[kDataBuf];  // the text of the last question

extern win::PULLDOWN* vexil_pulldown;
extern win::MENU* vexil_menus[3];  // OPEN MENU, HISTORY, CONTROL

// Console data of the target board that the monitor parser did not take.
void to_console(std::uint8_t* s, int len);
// One byte to the collector: 1 it belonged to a GUI message, 0 plain.
int vexil_output(std::uint8_t c);
// Console poll of a board: one console-data packet with answer (or empty).
void poll_console(int board, char* answer);
// Makes s the host's next console input and polls until a board took it;
// returns whether the software still runs.
int send_reply(const char* s);
// Idle hook of the window library: a held Ctrl opens the control menu.
// shift counts with the state held now (a replay hands in the recorded one).
int control_poll(std::int16_t shift);
// Poll step while the software runs (board_send's wait loop): 1 when it took an input.
int vexil_poll();
void vexil_start();
void vexil_screen_init();
void vexil_screen_reinit();
void create_vexil_popups();
int vexil_kbrd_fnc(win::CMD* k);
// Leaves the host, aborting the board first when it is busy.
using session::quit_fnc;

// Puts this console behind the host core's seam and the session's (hostwin's
// main, tests).
void install_frontend();

// State at program start (tests): frees the screen's menus and bar.
void reset_vdifs_state();

}  // namespace protosw
