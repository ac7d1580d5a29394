// Menu-dialogue history of the protocol-software screen: recording the
// options, answers, confirmations and records of a dialogue into a file and
// executing it again. Not available yet: nothing is recorded or played, and
// the HISTORY entries do nothing.
#pragma once
#include <cstdint>

#include "lib/wstruct.h"

namespace protosw {

extern std::int16_t vhistory_recording;
extern std::int16_t vhistory_playing;

int vhistory_start_record(std::int16_t);
int vhistory_end_record(std::int16_t);
int vhistory_play(std::int16_t slow);
// "VEXILsw.hst" executed when the software is started with "470sw".
void vhistory_auto_play();
// One step of a running execution (poll step of the screen).
void vhistory_play_do();
// An option of a menu chosen (item index; negative: the exit request).
void vhistory_record_option(int menu_id, int option);
void vhistory_record_reply(const char* question, const char* answer);
void vhistory_record_confirm();
void vhistory_record_struct_receive(int id);
// A scan step sent (the question and the frame asked for).
void vhistory_record_number(const char* question, int n);
// An item of a structure form acted on.
void vhistory_record_structure(const win::STRUCT_DESC* dsc, int item);
// Recording and execution end (the software started, the board was reset).
void vhistory_stop();

}  // namespace protosw
