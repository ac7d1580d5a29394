// Structure exchange with the board's protocol software, as far as the
// console needs it: the receive length of each structure from the
// descriptor tables, the hand-over of a received record, the automatic
// answering of questions, and the resets. A received record is not shown
// yet (that needs the form windows): it is answered "r\r" and dropped.
#pragma once
#include <cstdint>

namespace protosw {

// Questions still to be answered by a replay of the host's own; the
// console does not show them.
extern std::int16_t ignore_prompts;

// Bytes that follow the 4-byte header of a record of structure id: its
// data and one index/count pair per alternate-table field. An unknown id is
// reported and counts 1.
int vstruct_receive_len(int id);
// A record of structure id arrived; data are the bytes after its header.
void vstruct_display(int id, const std::uint8_t* data);
// Recording and replay of the dialogue that leads to a record: action 0
// option sent, 1 answer given, 4 forget; with an id, 2 a record of that
// structure arrived, 3 replay for that window.
void struct_sequence(int action, const char* text = nullptr, const char* question = nullptr);
void struct_sequence(int action, int id);
// 1 (reported) when no more form windows may be opened: more than 20 open.
int check_open_vexil_windows();
// Poll step of a running zoom.
void zoom_freeze();
void vstruct_small_reset();
void vstruct_medium_reset();
// When the software starts and after an abort or reset of the board.
void vstruct_reset();

}  // namespace protosw
