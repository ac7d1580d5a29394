// Monitor command history. Not built yet: commands are not recorded and
// no command file is played.
#include "debugger/windows.h"

namespace dbg {

void history_record(const char*) {}
void history_auto_play() {}
int history_play(std::int16_t) { return 0; }
int history_start_record(std::int16_t) { return 0; }
int history_end_record(std::int16_t) { return 0; }

}  // namespace dbg
