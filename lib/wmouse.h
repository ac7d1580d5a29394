// Mouse: the pointer drawn by recolouring the cell under it, the list of
// screen areas that react to presses (newest first), dispatch of a press to
// the first area that takes it, and dragging a window by its frame.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

// The mouse areas and the drawn pointer.
struct MouseState {
  MOUSE_CMD* MOUSE_CMD_LIST = nullptr;  // the areas, newest first
  std::int16_t mstat[3] = {0, 0, 0};    // column, row, buttons as last read
  std::int16_t valid = 0;               // 1 while the pointer is drawn
  CELL old_cursor{' ', 0x07};           // the true cell under the drawn pointer
};
extern MouseState mouse;
inline MOUSE_CMD*& MOUSE_CMD_LIST = mouse.MOUSE_CMD_LIST;
inline std::int16_t (&mstat)[3] = mouse.mstat;
inline std::int16_t& valid = mouse.valid;
// Frees the areas in the list; no pointer drawn, no reading kept.
void mouse_state_reset();
// Forgets the last reading, so that the next one counts as a change (the
// pulldown bar leaves the pointer where it was when it opened).
void mouse_forget();

extern const std::int16_t REVERSE_COLORS[16];
extern const std::int16_t MONO_REVERSE_COLORS[16];

int mouse_init();
int mousexy(std::int16_t col, std::int16_t row);
int cursor_mouse_xy(std::int16_t state[3], std::int16_t display);
int is_mouse_press(std::int16_t button);
int win_mouse_rel(std::int16_t* col, std::int16_t* row, std::int16_t* buttons);
int mouse_position(std::int16_t pos[2]);
int set_mouse_cursor();
std::uint8_t reverse_color(std::uint8_t attr);
int in_erea(std::int16_t col, std::int16_t row, const MOUSE_CMD* area);
MOUSE_CMD* assign_mouse_cmd(std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1,
                            std::int16_t type, MouseFn func, WIND* w);
int delete_mouse_cmd(MOUSE_CMD* area);
int do_mouse_cmd(std::int16_t col, std::int16_t row, std::int16_t right);
// Drags the window whose frame holds the press at (col, row) while the
// left button stays down; 1 when it did.
int win_mouse_move(std::int16_t col, std::int16_t row);

}  // namespace win
