// Window commands, command-window line input, moving windows and frame
// hits. A move shows an outline frame over the screen, keeping the cells
// under its four edges so that the next step or the end of the move can put
// them back.
#include "lib/wcmd.h"

#include <algorithm>
#include <array>

#include "lib/wbar.h"
#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "platform/input.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"
#include "lib/wpldn.h"
#include "lib/wstruct.h"
#include "lib/wwind.h"

namespace win {

MoveState moving;

// Assigns in place, so the references bound to members of moving stay valid.
void move_state_reset() { moving = MoveState{}; }

namespace {
constexpr int kUnderCells = kOutlineCells;
CELL (&under_frame)[kOutlineCells] = moving.under_frame;
int& under_w = moving.under_w;
int& under_h = moving.under_h;

platform::Screen& scr() { return platform::screen(); }

// The four edges of the outline at (x, y), w x h cells: left column, right
// column, top row, bottom row.
template <typename Fn>
void for_edges(int x, int y, int w, int h, Fn fn) {
  // The edges lie one after another in the buffer: for w = 10 and h = 5 they start at 0, 5, 10 and
  // 20 and use 30 cells. Corners are stored twice. Saving and restoring both go through here, so
  // the layout always matches.
  CELL* p = under_frame;
  fn(x, y, x, y + h - 1, p);
  fn(x + w - 1, y, x + w - 1, y + h - 1, p + h);
  fn(x, y, x + w - 1, y, p + 2 * h);
  fn(x, y + h - 1, x + w - 1, y + h - 1, p + 2 * h + w);
}

bool outline_fits(int w, int h) { return 2 * (w + h) <= kUnderCells; }

// Relies on px, py, under_w and under_h still describing the outline now on screen, so it must run
// before win_move changes them.
void restore_outline() {
  if (!floating_frame || !outline_fits(under_w, under_h)) return;
  for_edges(px, py, under_w, under_h, [](int x, int y, int x1, int y1, CELL* c) { scr().put_rect(x, y, x1, y1, c); });
}

bool printable(int c) { return c >= 32 && c <= 126; }
}  // namespace

int wcmd(WIND* w, CMD cmd) {
  if (!w || !w->enable) return 0;
  // Tested before the window's own handling, so F6 switches windows from a structure window too,
  // but not from a disabled one.
  if (cmd.type == kCmdExt && cmd.val == kScanF6) return wactive_next();
  // A structure window takes over the command completely; the fnc hook at the end is not called
  // for it from here.
  if (w->strct) return wstruct_cmd(w, cmd);
  if (w->type == 3 && cmd.type == kCmdExt) {
    if (cmd.val == kScanUp || cmd.val == kScanDown) {
      // Vertical keys need the rfrsh callback, which is given the new scroll position; without it
      // the bar's value is left alone as well.
      if (w->rfrsh) {
        bar_kbrd_input(w->ybar, cmd.val);
        w->rfrsh(w->yscroll);
      }
    } else if (cmd.val == kScanLeft || cmd.val == kScanRight) {
      bar_kbrd_input(w->xbar, cmd.val);
      scroll_win_refresh(w);
    }
  }
  if ((w->type == 0 || w->type == 2) && cmd.type == kCmdExt) {
    switch (cmd.val) {
      case kScanUp: win_scroll(w, -1); break;
      case kScanDown: win_scroll(w, 1); break;
      // A page is one line less than the window height, so one line stays in view: 20 lines scroll
      // by 19.
      case kScanPgUp: win_scroll(w, std::int16_t(1 - w->n_lines)); break;
      case kScanPgDn: win_scroll(w, std::int16_t(w->n_lines - 1)); break;
      default: break;
    }
  }
  if (w->type == 2 && cmd.type == kCmdChar) {
    if (cmd.val == 8) {
      // Only a typed character is erased, never the prompt before it.
      if (w->x_com > 0) {
        // The stored line shrinks even with echo off; only the screen update depends on echo.
        w->x_com--;
        if (w->echo) wdelete(w);
      }
    } else if (cmd.val == 13) {
      // x_com is at most kCommandMax, so the zero still fits in the buffer. The callback gets the
      // window's own buffer, which the next typed line overwrites.
      w->command[w->x_com] = 0;
      w->x_com = 0;
      if (w->echo) wprintf(w, 1, "\n");
      if (w->uf) w->uf(w->command);
      if (w->echo) wprintf(w, 1, "%s", w->prompt);
    } else if (printable(cmd.val)) {
      if (w->x_com >= kCommandMax) {
        errorsound();  // the line is full
      } else {
        if (w->echo) wprintf(w, 1, "%c", cmd.val);
        w->command[w->x_com++] = char(cmd.val);
      }
    }
  }
  // Runs after the built-in handling, so the hook sees the window already scrolled or its line
  // already changed.
  if (w->fnc) w->fnc(w, cmd);
  return 0;
}

int win_set(WIND* w, char c) {
  if (!w || w->type != 2 || !w->vct) return 0;
  // The text buffer is used as a ring of vct_len lines, hence the modulo on y. Only the buffer
  // changes; the caller has to refresh the screen.
  w->vct[long(w->l_len) * (w->y % w->vct_len) + w->x] = CELL{std::uint8_t(c), w->n_clr};
  return 0;
}

int wdelete(WIND* w) {
  if (!w || w->type != 2 || w->x <= 0) return 0;
  // Blanks the current cell as well as the one stepped back to, then shows both with one refresh.
  // At column 0 nothing happens, so deletion does not go back to the previous line.
  win_set(w, ' ');
  w->x--;
  win_set(w, ' ');
  win_refresh(w);
  return 0;
}

// Blocks until Enter and then returns 1; Escape is ignored like other control codes. For a null
// window or one of another type it returns 0 at once and leaves line untouched.
int wgetstr(WIND* w, char* line) {
  if (!w || w->type != 2) return 0;
  int n = 0;
  for (;;) {
    if (!platform::key_waiting()) {
      wait_input();
      continue;
    }
    std::uint16_t k = platform::read_key();
    int c = k & 0xFF;
    if (c == 0) continue;  // extended keys
    if (c == 8) {
      if (n > 0) {
        --n;
        if (w->echo) wdelete(w);
      }
    } else if (c == 13) {
      line[n] = 0;
      if (w->echo) wprintf(w, 1, "\n");
      return 1;
    } else if (printable(c)) {
      // The caller's buffer is taken to hold a command window's line.
      if (n >= kCommandMax) {
        errorsound();
        continue;
      }
      if (w->echo) wprintf(w, 1, "%c", c);
      line[n++] = char(c);
    }
  }
}

int wgets(char* line) { return wgetstr(active, line); }

int wecho(WIND* w, std::int16_t flag) {
  if (w) w->echo = flag ? 1 : 0;
  return 0;
}

int wenable(WIND* w) {
  if (!w) return 1;
  w->enable = 1;
  return 0;
}

int wdisable(WIND* w) {
  if (!w) return 1;
  w->enable = 0;
  return 0;
}

int win_move(WIND* w, std::int16_t dx, std::int16_t dy, std::int16_t temp) {
  if (!w) return 0;
  // nx and ny are the frame's corner, one cell outside x_base and y_base. With l_len 40, x_base 30
  // and dx 20, nx is 49 and the right edge would be 90, so nx becomes 39 and the edge 80.
  int nx = std::max(w->x_base + dx - 1, 1);
  if (nx + w->l_len + 1 > 80) nx = 79 - w->l_len;
  int ny = std::max(w->y_base + dy - 1, first_lines_full + 1);
  if (ny + w->n_lines + 1 > 24) ny = 23 - w->n_lines;
  int nx1 = nx + w->l_len + 1, ny1 = ny + w->n_lines + 1;

  // The old outline must go before new cells are read, or its frame would be saved as if it were
  // screen content.
  restore_outline();
  if (temp) {
    floating_frame = 1;
    std::int16_t st[3];
    cursor_mouse_xy(st, 0);
    // Kept for the next restore_outline, which has no window to take the size from.
    under_w = w->l_len + 2;
    under_h = w->n_lines + 2;
    if (outline_fits(under_w, under_h))
      for_edges(nx, ny, under_w, under_h,
                [](int x, int y, int x1, int y1, CELL* c) { scr().get_rect(x, y, x1, y1, c); });
    win_draw_frame(std::int16_t(nx), std::int16_t(ny), std::int16_t(nx1), std::int16_t(ny1), 0x1A, w->name);
  } else {
    // Recorded while the bases still hold the old place, packed as row * 256 + column: a frame at
    // column 10, row 5 gives 1290.
    record_event(5, 3, dx, dy, (w->y_base - 1) * 256 + (w->x_base - 1), nullptr);
    floating_frame = 0;
    // Clears the old frame area before the bases change; wrefresh_all then redraws the windows.
    win_fill_backg(std::int16_t(w->x_base - 1), std::int16_t(w->y_base - 1), std::int16_t(w->x_base + w->l_len),
                   std::int16_t(w->y_base + w->n_lines));
    w->x_base = std::int16_t(nx + 1);
    w->y_base = std::int16_t(ny + 1);
    if (w->mc) {
      // Copied first because the old command is deleted before its replacement is made. The button
      // is not an argument of assign_mouse_cmd, so it is carried over separately.
      MOUSE_CMD old = *w->mc;
      delete_mouse_cmd(w->mc);
      w->mc = assign_mouse_cmd(std::int16_t(nx), std::int16_t(ny), std::int16_t(nx1), std::int16_t(ny1), old.type,
                               old.func, old.wind);
      if (w->mc) w->mc->button = old.button;
    }
    // Bars keep their own screen positions, so they must follow the frame: the vertical one on its
    // right edge, the horizontal one on its bottom edge.
    w->ybar.x = std::int16_t(nx1);
    w->ybar.y = std::int16_t(ny + 2);
    w->xbar.x = std::int16_t(nx + 2);
    w->xbar.y = std::int16_t(ny1);
    wrefresh_all();
  }
  px = std::int16_t(nx);
  py = std::int16_t(ny);
  return 0;
}

WIND* win_on_frame(std::int16_t col, std::int16_t row) {
  for (WIND* w = win_list; w; w = w->next) {
    int fx = w->x_base - 1, fy = w->y_base - 1, fx1 = w->x_base + w->l_len, fy1 = w->y_base + w->n_lines;
    // The first window in the list that covers the cell decides. A press inside it ends the
    // search, so frames of later windows under it cannot be hit.
    if (fx < col && col < fx1 && fy < row && row < fy1) return nullptr;
    // Tested before the frame because the bars lie on it; a bar press therefore does not activate
    // the window.
    if (win_treat_sb(w, col, row)) return nullptr;
    if (fx <= col && col <= fx1 && fy <= row && row <= fy1) {
      if (freeze_on) return nullptr;
      wactive(w);
      return w;
    }
  }
  return nullptr;
}

int win_treat_sb(WIND* w, std::int16_t col, std::int16_t row) {
  if (!w || w->type != 3) return 0;
  // bar_mouse_input has already changed the value and redrawn the bar on a hit; only the contents
  // remain to be refreshed.
  if (bar_mouse_input(w->xbar, col, row)) {
    scroll_win_refresh(w);
    return 1;
  }
  if (w->rfrsh && bar_mouse_input(w->ybar, col, row)) {
    w->rfrsh(w->yscroll);
    return 1;
  }
  return 0;
}

}  // namespace win
