// Input event recording and replay: neither runs yet, so nothing is kept and
// no recorded event is ever due.
#include "lib/whistory.h"

namespace win {

std::int16_t record_inputs = 0;
std::int16_t play_inputs = 0;

void record_event(std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*) {}

int get_next_event(std::int16_t, std::int32_t*, char*) { return 0; }

}  // namespace win
