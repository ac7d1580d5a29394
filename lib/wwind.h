// Window core: opening, closing, stacking and redrawing the overlapping text
// windows, and storing text in their buffers. Windows are painted from their
// own buffers into the screen's cells, bottom window first.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

extern WIND_INIT* default_wi;
extern WIND_INIT* mono_wi;

// The window stack.
struct WindState {
  WIND* win_list = nullptr;        // top of the stack of open windows
  WIND* active = nullptr;          // the active window (normally the top one)
  std::int16_t windows_open = 0;   // windows opened since the replay last looked (whistory)
  std::int16_t buffer_size = 4000; // bytes of each text and scroll buffer
  std::int16_t force_mono_mode = 0;  // -M: monochrome colours whatever the display
};
extern WindState winds;
inline WIND*& win_list = winds.win_list;
inline WIND*& active = winds.active;
inline std::int16_t& windows_open = winds.windows_open;
inline std::int16_t& buffer_size = winds.buffer_size;
inline std::int16_t& force_mono_mode = winds.force_mono_mode;
// Closes every window of the stack; the state as at program start.
void wind_state_reset();

constexpr std::int16_t kScrollRowBytes = 2 * kScrollCols;

// Kinds 0 and 1 (and 2 and 3 with no prompt or refill function).
WIND* wopen(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
            std::int16_t x1, std::int16_t y1);
// Command window.
WIND* wopen(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
            std::int16_t x1, std::int16_t y1, const char* prompt, LineFn uf);
// Scroll window.
WIND* wopen(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
            std::int16_t x1, std::int16_t y1, std::int16_t yval, std::int16_t ymax, RefreshFn rfrsh);
int wclose(WIND* w, int clear = 0);
WIND* wnew(std::int16_t type, std::int16_t size);
void wfree(WIND* w);
void win_clear_buf(WIND* w);

int wprintf(WIND* w, std::int16_t color, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int wxyprintf(WIND* w, std::int16_t col, std::int16_t row, std::int16_t color, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
int wcls(WIND* w);

int wactive(WIND* w);
int wactive_next();
int wflush(WIND* w);
int wrefresh_all();
int win_draw(WIND* w);
int win_refresh(WIND* w);
int win_xy_term_refresh(WIND* w);
int scroll_win_refresh(WIND* w);
int win_scroll(WIND* w, std::int16_t n);
int win_update_ybar(WIND* w, std::int16_t min, std::int16_t max, std::int16_t value);
int win_print_frame(WIND* w, char how);
int win_add_top(WIND* w);
int win_del_from_list(WIND* w);
int win_del(WIND* w);
int wctotext(const char* text, int len, std::uint8_t attr, CELL* cells);
int win_cursor(WIND* w);

// The attribute that a colour code of wprintf/wxyprintf stands for.
std::uint8_t win_color(const WIND* w, std::int16_t color);

}  // namespace win
