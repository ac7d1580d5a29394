// The interactive side of the window core: what a window does with a key
// handed to it, the line input of command windows, moving a window with an
// outline frame, and which window a press on a frame or scroll bar hits.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

constexpr int kOutlineCells = 260;  // the edges of any window that fits

// The outline frame of a window being moved, and the cells under its edges.
struct MoveState {
  std::int16_t floating_frame = 0;  // 1 while a move's outline frame is shown
  std::int16_t px = 0, py = 0;      // top-left cell of that outline
  CELL under_frame[kOutlineCells] = {};
  int under_w = 0, under_h = 0;     // outline size, frame cells across and down
};
extern MoveState moving;
inline std::int16_t& floating_frame = moving.floating_frame;
inline std::int16_t& px = moving.px;
inline std::int16_t& py = moving.py;
void move_state_reset();

int wcmd(WIND* w, CMD cmd);
int win_move(WIND* w, std::int16_t dx, std::int16_t dy, std::int16_t temp);
WIND* win_on_frame(std::int16_t col, std::int16_t row);
// A press at (col, row) on one of w's scroll bars: the bar moves, 1.
int win_treat_sb(WIND* w, std::int16_t col, std::int16_t row);
int win_set(WIND* w, char c);
int wdelete(WIND* w);
int wgetstr(WIND* w, char* line);
int wgets(char* line);
int wecho(WIND* w, std::int16_t flag);
int wenable(WIND* w);
int wdisable(WIND* w);

// Characters a command window's line holds (its buffer is 80 bytes).
constexpr int kCommandMax = 79;

}  // namespace win
