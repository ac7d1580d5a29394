// Structure exchange with the board's protocol software. The board answers
// many options with one of its internal structures as a counted record
// (STRUCT_HDR); this module turns the record's packed bytes into the text of
// a form window laid out from the descriptor tables, and back for a write.
// It keeps one form per structure id, refreshes it with every later record
// of that id, and records the option and answers that produced it, so that
// "read", "scan" and "write" reach the same instance again by replaying
// that dialogue without asking the user. A zoom form is refreshed by the
// board until its "stop" button; meanwhile the rest of the screen is frozen.
#pragma once
#include <cstddef>
#include <cstdint>

#include "lib/wkbrd.h"
#include "lib/wstruct.h"

namespace protosw {

// A structure record, both ways: 0xA6, the id, the length (host to board:
// 4 + data bytes, in board byte order on the link; board to host: not used,
// the tables give it), then the data.
#pragma pack(push, 1)
struct STRUCT_HDR {
  std::uint8_t type;
  std::uint8_t id;
  std::uint16_t length;
};
#pragma pack(pop)
static_assert(sizeof(STRUCT_HDR) == 4);
static_assert(offsetof(STRUCT_HDR, id) == 1 && offsetof(STRUCT_HDR, length) == 2);

constexpr int kStructSlots = 200;  // per-id tables; ids 0-111 in use
constexpr int kMaxVexilWindows = 20;
constexpr int kSaves = 200;           // bytes of the dialogue being recorded
constexpr int kMaxInstanceTitle = 60;

// The structure exchange's state, one record (reset_vstruct_state).
struct VstructState {
  // Per-id state: the form built for the id, its window (0 none) and the
  // dialogue that produced its last record (NUL-separated strings ended by
  // an empty one; null none).
  win::STRUCT_DESC* vstructs[kStructSlots] = {};
  std::int16_t vstruct_id[kStructSlots] = {};
  char* vstruct_sequence[kStructSlots] = {};

  std::int16_t struct_in_read = 0;    // 1 a "read" replay, 2 a "scan" replay under way
  std::int16_t struct_in_write = 0;   // a "write" replay under way
  std::int16_t num_structs_read = 0;  // records since the last option or window action
  std::int16_t expected_struct_num = 0;
  // Questions still to be answered by a replay of the host's own; the
  // console does not show them.
  std::int16_t ignore_prompts = 0;
  char saves[kSaves] = {};
  std::int16_t save_i = 0;
  std::int16_t sequence_record = 0;
  // A scan asked for its frame step while a history file is played: the
  // player's next line gives it.
  std::int16_t frame_number_wanted = 0;
  // The form being built.
  std::int16_t instance_exist = 0;
  std::int16_t max_row = 0, max_col = 0;
  // The zoom froze the screen (and put the idle function aside).
  bool zoom_frozen = false;
  win::UsrFn zoom_kept_fnc = nullptr;
};
extern VstructState vstruct_state;
inline win::STRUCT_DESC* (&vstructs)[kStructSlots] = vstruct_state.vstructs;
inline std::int16_t (&vstruct_id)[kStructSlots] = vstruct_state.vstruct_id;
inline char* (&vstruct_sequence)[kStructSlots] = vstruct_state.vstruct_sequence;
inline std::int16_t& struct_in_read = vstruct_state.struct_in_read;
inline std::int16_t& struct_in_write = vstruct_state.struct_in_write;
inline std::int16_t& num_structs_read = vstruct_state.num_structs_read;
inline std::int16_t& expected_struct_num = vstruct_state.expected_struct_num;
inline std::int16_t& ignore_prompts = vstruct_state.ignore_prompts;
inline char (&saves)[kSaves] = vstruct_state.saves;
inline std::int16_t& save_i = vstruct_state.save_i;
inline std::int16_t& sequence_record = vstruct_state.sequence_record;
inline std::int16_t& frame_number_wanted = vstruct_state.frame_number_wanted;
extern const char scan_question[];

// Bytes that follow the 4-byte header of a record of structure id: its
// data and one index/count pair per alternate-table field. An unknown id is
// reported and counts 1.
int vstruct_receive_len(int id);
int vstruct_send_len(int id);
int vstruct_id_ok(int id);

// A record of structure id arrived; data are the bytes after its header.
void vstruct_display(int id, const std::uint8_t* data);
// The callback of every structure form.
int vexil_struct_fnc(int act, int val);
// Presses a button of the form of id as its window would (the player).
void vstruct_press(int id, int item);
// Writes the form of id back: the record with the form's values.
void vstruct_write(int id);
// Asks the frame step of a scan and sends the frame wanted.
void send_frame_number(int id);

// Recording and replay of the dialogue that leads to a record: action 0
// option sent, 1 answer given, 4 forget; with an id, 2 a record of that
// structure arrived, 3 replay for the form of that window.
void struct_sequence(int action, const char* text = nullptr, const char* question = nullptr);
void struct_sequence(int action, int id);

// Poll step: a zoom form just built freezes the rest of the screen.
void zoom_freeze();
// Ends a zoom: the board is told to stop and the screen is unfrozen.
void stop_zoom();
// A running zoom stopped and its form closed (the software is left).
void leave_zoom();
// 1 (reported) when no more form windows may be opened: more than 20 open.
int check_open_vexil_windows();
// Closes a structure form and frees everything built for it.
void close_vexil_struct(int win_id);
// The id whose form has window win_id; -1 none.
int vstruct_of_window(int win_id);
void vstruct_small_reset();
void vstruct_medium_reset();
// When the software starts and after an abort or reset of the board.
void vstruct_reset();

// The text form of a record and back (exposed for tests and fuzzing).
void data_old_to_new(int id, win::STRUCT_DESC* dsc, const std::uint8_t* bytes);
int data_new_to_old(int id, const win::STRUCT_DESC* dsc, std::uint8_t* out);

// State at program start (tests): every form closed and freed.
void reset_vstruct_state();

}  // namespace protosw
