// Mouse pointer, mouse areas and press dispatch. The pointer is the cell
// under the mouse drawn in reversed colours; old_cursor keeps the true cell,
// and a redraw that painted over the pointer is noticed at the next reading.
#include "lib/wmouse.h"

#include <new>

#include "lib/wcmd.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wkbrd.h"
#include "lib/wio.h"
#include "platform/input.h"
#include "lib/wwind.h"

namespace win {

MouseState mouse;
const std::int16_t REVERSE_COLORS[16] = {7, 6, 5, 4, 3, 2, 1, 0, 7, 14, 13, 12, 11, 10, 9, 0};
const std::int16_t MONO_REVERSE_COLORS[16] = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15};

namespace {
CELL& old_cursor = mouse.old_cursor;

platform::Screen& scr() { return platform::screen(); }

void draw_anew(std::int16_t col, std::int16_t row, std::int16_t display) {
  old_cursor = scr().at(col, row);
  if (display) {
    scr().set(col, row, CELL{old_cursor.ch, reverse_color(old_cursor.attr)});
    valid = 1;
  } else {
    valid = 0;
  }
}
}  // namespace

void mouse_state_reset() {
  while (MOUSE_CMD_LIST) delete_mouse_cmd(MOUSE_CMD_LIST);
  mouse = MouseState{};
}

void mouse_forget() { mstat[0] = mstat[1] = mstat[2] = 0; }

int mouse_init() { return platform::mouse_reset() ? 1 : 0; }

int mousexy(std::int16_t col, std::int16_t row) {
  if (MOUSE_ON) platform::mouse_set(col, row);
  return 0;
}

std::uint8_t reverse_color(std::uint8_t a) {
  const std::int16_t* t = MONO_CARD ? MONO_REVERSE_COLORS : REVERSE_COLORS;
  return std::uint8_t(t[a & 0x0F] | (t[(a >> 4) & 7] << 4) | (a & 0x80));
}

int cursor_mouse_xy(std::int16_t state[3], std::int16_t display) {
  if (!MOUSE_ON) return 0;
  int c = 0, r = 0, b = 0;
  platform::mouse_read(&c, &r, &b);
  state[0] = std::int16_t(c);
  state[1] = std::int16_t(r);
  state[2] = std::int16_t(b);
  // The pointer is drawn only where the mouse reported it: at the start and
  // where the program has put it since, the user's pointer is elsewhere.
  if (!platform::mouse_at_report()) display = 0;
  bool moved = c != mstat[0] || r != mstat[1];
  if (valid) {
    CELL here = scr().at(mstat[0], mstat[1]);
    bool still = here.ch == old_cursor.ch && here.attr == reverse_color(old_cursor.attr);
    if (moved) {
      if (still) {
        scr().set(mstat[0], mstat[1], old_cursor);
        draw_anew(state[0], state[1], display);
      }
    } else if (!still) {
      draw_anew(state[0], state[1], display);
    } else if (!display) {
      scr().set(mstat[0], mstat[1], old_cursor);
      valid = 0;
    }
  } else {
    draw_anew(state[0], state[1], display);
  }
  bool changed = moved || b != mstat[2];
  mstat[0] = state[0];
  mstat[1] = state[1];
  mstat[2] = state[2];
  return changed ? 1 : 0;
}

int is_mouse_press(std::int16_t button) { return MOUSE_ON ? platform::mouse_presses(button) : 0; }

int win_mouse_rel(std::int16_t* col, std::int16_t* row, std::int16_t* buttons) {
  if (!MOUSE_ON) {
    *col = mstat[0];
    *row = mstat[1];
    *buttons = 0;
    return 0;
  }
  int c = 0, r = 0, b = 0;
  platform::mouse_read(&c, &r, &b);
  *col = std::int16_t(c);
  *row = std::int16_t(r);
  *buttons = std::int16_t(b);
  return platform::mouse_releases(0);
}

int mouse_position(std::int16_t pos[2]) {
  pos[0] = mstat[0];
  pos[1] = mstat[1];
  return 0;
}

int set_mouse_cursor() {
  old_cursor = scr().at(mstat[0], mstat[1]);
  return 0;
}

int in_erea(std::int16_t col, std::int16_t row, const MOUSE_CMD* m) {
  return (m && col >= m->x && col <= m->x1 && row >= m->y && row <= m->y1) ? 1 : 0;
}

MOUSE_CMD* assign_mouse_cmd(std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1, std::int16_t type,
                            MouseFn func, WIND* w) {
  MOUSE_CMD* m = new (std::nothrow) MOUSE_CMD;
  if (!m) return nullptr;
  m->x = x;
  m->y = y;
  m->x1 = x1;
  m->y1 = y1;
  m->button = 1;
  m->type = type;
  m->func = func;
  m->wind = w;
  m->next = MOUSE_CMD_LIST;
  MOUSE_CMD_LIST = m;
  return m;
}

// An area that is not in the list (it belongs to a screen put aside) is left
// alone rather than freed under that list.
int delete_mouse_cmd(MOUSE_CMD* area) {
  for (MOUSE_CMD** pp = &MOUSE_CMD_LIST; *pp; pp = &(*pp)->next) {
    if (*pp == area) {
      *pp = area->next;
      delete area;
      return 0;
    }
  }
  return 1;
}

int do_mouse_cmd(std::int16_t col, std::int16_t row, std::int16_t right) {
  if (!right && win_mouse_move(col, row)) return 0;
  const std::int16_t mask = std::int16_t(right + 1);
  for (MOUSE_CMD* m = MOUSE_CMD_LIST; m; m = m->next) {
    if (!in_erea(col, row, m) || !(m->button & mask)) continue;
    if (m->type == 1) {
      wactive(m->wind);
      return 0;
    }
    if (m->type == 2) {
      if (m->func) m->func(col, row, m->wind, right);
      return 0;
    }
  }
  return 1;
}

int win_mouse_move(std::int16_t col, std::int16_t row) {
  // The window and the start are those of the press: the driver may
  // already report the motion that followed it.
  WIND* w = win_on_frame(col, row);
  // A replayed press only activates: the recording holds the move itself.
  if (!w || play_inputs) return 0;
  std::int16_t c, r, b;
  win_mouse_rel(&c, &r, &b);
  if (!(b & 1)) return 0;
  const std::int16_t sx = col, sy = row;
  std::int16_t dx = 0, dy = 0;
  win_move(w, 0, 0, 1);
  for (;;) {
    if (usr_fnc) usr_fnc(0);
    int released = win_mouse_rel(&c, &r, &b);
    bool moved = c - sx != dx || r - sy != dy;
    dx = std::int16_t(c - sx);
    dy = std::int16_t(r - sy);
    if (released || !(b & 1)) break;
    if (moved)
      win_move(w, dx, dy, 1);
    else
      wait_input();
  }
  win_move(w, dx, dy, 0);
  return 1;
}

}  // namespace win
