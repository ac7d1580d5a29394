#include "protosw/vhistory.h"

namespace protosw {

std::int16_t vhistory_recording = 0;
std::int16_t vhistory_playing = 0;

int vhistory_start_record(std::int16_t) { return 0; }
int vhistory_end_record(std::int16_t) { return 0; }
int vhistory_play(std::int16_t) { return 0; }
void vhistory_auto_play() {}
void vhistory_play_do() {}
void vhistory_record_option(int, int) {}
void vhistory_record_reply(const char*, const char*) {}
void vhistory_record_confirm() {}
void vhistory_record_struct_receive(int) {}
void vhistory_record_number(const char*, int) {}
void vhistory_record_structure(const win::STRUCT_DESC*, int) {}
void vhistory_stop() { vhistory_playing = vhistory_recording = 0; }

}  // namespace protosw
