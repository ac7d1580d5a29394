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

// The console's state, one record: reset_vdifs_state starts it afresh.
struct VdifsState {
  // The GUI message collector.
  std::uint8_t data_type = 0;    // type of the message being assembled; 0 idle
  std::uint8_t struct_id = 0xFF; // id of the record being received; 0xFF not yet seen
  std::uint16_t data_len = 0;    // bytes collected in data_buf
  std::uint16_t struct_len = 0;  // length of the record being received, header included
  std::uint8_t data_buf[kDataBuf] = {};
  // A record too long for data_buf: its bytes are still counted, so that
  // the stream stays in step, but not stored, and it is answered and dropped.
  bool record_too_big = false;

  std::int16_t prompt_asked = 0;      // a question arrived
  std::int16_t popup_received = 0;    // an error or message popup arrived
  std::int16_t struct_received = -1;  // id of the record that arrived; -1 none
  char last_question[kDataBuf] = {};  // the text of the last question

  win::PULLDOWN* vexil_pulldown = nullptr;
  win::MENU* vexil_menus[3] = {};  // OPEN MENU, HISTORY, CONTROL
  // The key line's mouse areas of this screen: a press runs the key's function.
  struct KeyArea {
    std::int16_t x, x1;
    win::KbrdFn func;
  };
  KeyArea key_areas[3] = {};
  int n_key_areas = 0;
};
extern VdifsState vdifs_state;
inline std::uint8_t& data_type = vdifs_state.data_type;
inline std::uint8_t& struct_id = vdifs_state.struct_id;
inline std::uint16_t& data_len = vdifs_state.data_len;
inline std::uint16_t& struct_len = vdifs_state.struct_len;
inline std::uint8_t (&data_buf)[kDataBuf] = vdifs_state.data_buf;
inline std::int16_t& prompt_asked = vdifs_state.prompt_asked;
inline std::int16_t& popup_received = vdifs_state.popup_received;
inline std::int16_t& struct_received = vdifs_state.struct_received;
inline char (&last_question)[kDataBuf] = vdifs_state.last_question;
inline win::PULLDOWN*& vexil_pulldown = vdifs_state.vexil_pulldown;
inline win::MENU* (&vexil_menus)[3] = vdifs_state.vexil_menus;

// Console data of the target board that the monitor parser did not take.
void to_console(std::uint8_t* s, int len);
// One byte to the collector: 1 it belonged to a GUI message, 0 plain.
int vexil_output(std::uint8_t c);
// Console poll of a board: one console-data packet with answer (or empty).
void poll_console(int board, char* answer);
// Makes s the host's next console input and polls until a board took it;
// returns whether the software still runs (nothing is sent once it stopped).
int send_reply(const char* s);
// The software's own prompt (win::wprompt_str): it ends by itself when the
// software stops, and then returns -1 whatever was typed.
int sw_prompt(const char* question, char* value, std::int16_t len, std::int16_t same_line);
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

// The whole protocol-software front end at its start (tests, a second
// start): this console's state, the menus', the structures' and the
// history's; frees the screen's menus and bar.
void reset_vdifs_state();

}  // namespace protosw
