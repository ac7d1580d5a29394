// Records shared by the modules of the window library: windows, scroll bars,
// colours, frame styles, inputs, key bindings and mouse areas. Screen cells are
// the platform's (character, attribute) pairs, so buffers copy straight to the
// screen.
#pragma once
#include <cstdint>

#include "platform/screen.h"

namespace win {

using CELL = platform::Cell;

struct WIND;

// One input: an encoded key (see wkbrd.h for the types).
struct CMD {
  std::int16_t val = 0;
  std::int16_t type = 0;
};

// A scroll bar drawn on a frame line.
struct BAR {
  std::int16_t x = 0, y = 0;   // screen cell of the first arrow
  std::int16_t length = 0;     // number of track positions less one
  std::int16_t type = 0;       // 1 vertical, 2 horizontal
  std::int16_t color = 0;
  std::int16_t min = 0, max = 0;
  std::int16_t* val = nullptr;  // the value the bar shows and changes
};

// The colours of a window.
struct WIND_INIT {
  std::uint8_t n_clr, h_clr, f_clr;
};

// One frame style; each field holds a code page 437 glyph.
struct FRAME {
  std::int16_t F_VER, F_HOR, F_LU, F_LD, F_RU, F_RD;
};

using KbrdFn = int (*)(std::int16_t);
using MouseFn = int (*)(std::int16_t col, std::int16_t row, WIND* w, std::int16_t right);

// One global key binding. Types: 1 activate wind, 2 call func(0), 3 empty.
struct KBRD_CMD {
  char name[20] = {};
  std::int16_t type = 3;
  KbrdFn func = nullptr;
  WIND* wind = nullptr;
};

// One mouse area. Types: 1 activate wind, 2 call func.
struct MOUSE_CMD {
  std::int16_t x = 0, y = 0, x1 = 0, y1 = 0;
  std::int16_t button = 1;  // bit 0 left, bit 1 right
  std::int16_t type = 0;
  MouseFn func = nullptr;
  WIND* wind = nullptr;
  MOUSE_CMD* next = nullptr;
};

using LineFn = void (*)(char* line);
using WindCmdFn = int (*)(WIND* w, CMD cmd);
using RefreshFn = int (*)(std::int16_t yval);

constexpr int kScrollCols = 132;  // columns of a scroll window's row

// One open window; the four kinds share the record.
struct WIND {
  WIND* next = nullptr;
  std::int16_t type = 0;
  std::int16_t x_base = 0, y_base = 0;
  std::int16_t n_lines = 0;
  std::int16_t l_len = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint8_t enable = 0;
  CELL* buf = nullptr;
  CELL* vct = nullptr;
  std::int16_t vct_start = 0;
  std::int16_t vct_len = 0;
  std::int16_t vct_end = 0;
  std::int16_t vct_curr = 0;
  std::uint8_t n_clr = 0, h_clr = 0, f_clr = 0;
  char name[79] = {};
  char* prompt = nullptr;
  LineFn uf = nullptr;
  char* command = nullptr;
  std::int16_t x_com = 0;
  MOUSE_CMD* mc = nullptr;
  std::int16_t echo = 0;
  void* strct = nullptr;
  WindCmdFn fnc = nullptr;
  BAR xbar, ybar;
  RefreshFn rfrsh = nullptr;
  CELL* scroll_buff = nullptr;
  std::int16_t xscroll = 0;
  std::int16_t yscroll = 0;
  // Cells held by vct or scroll_buff, as allocated (buffer_size may change later).
  std::int32_t buf_cells = 0;
};

}  // namespace win
