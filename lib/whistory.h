// Input event recording and replay. Recording and replay are not built yet:
// record_event keeps nothing and get_next_event never has an event, which is
// what both do while neither is running.
#pragma once
#include <cstdint>

namespace win {

extern std::int16_t record_inputs;
extern std::int16_t play_inputs;

void record_event(std::int16_t type, std::int32_t r1, std::int32_t r2, std::int32_t r3, std::int32_t r4,
                  const char* text);
int get_next_event(std::int16_t expected, std::int32_t r[4], char* text);

}  // namespace win
