// The field editor: edits one line of text in place inside a cell window,
// with a visible text cursor, and tells how the edit ended.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

constexpr int kLineMax = 132;
// The editor's state: wedit's copy of the text it edits.
struct EditState {
  char line[kLineMax] = {};
};
extern EditState editing;
inline char (&line)[kLineMax] = editing.line;
void edit_state_reset();

int edit_draw(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, const char* text, std::int16_t pos,
              std::int16_t len1);
std::int16_t wedit(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, char* text, std::int16_t pos,
                   std::int16_t len, std::int16_t insert);
std::int16_t ArgEdit(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, char* text, std::int16_t pos,
                     std::int16_t len, std::int16_t insert, std::int16_t* rcx, std::int16_t* rcy, std::int16_t* rct);

}  // namespace win
