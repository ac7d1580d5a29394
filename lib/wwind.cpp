// Window core: the stack of overlapping windows, their buffers, and the
// redraws that copy a buffer into the window's interior in whole blocks.
#include "lib/wwind.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "lib/wbar.h"
#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wmouse.h"

namespace win {
namespace {
// These are reached through default_wi and mono_wi. open_window copies the colours of the first
// set when the caller passes none, and those of the mono set whenever MONO_CARD holds, even over a
// set the caller gave.
WIND_INIT g_default_wi{0x1E, 0x13, 0x17};
WIND_INIT g_mono_wi{0x0F, 0x70, 0x07};

// vsnprintf cuts longer text and keeps one byte for the terminator, so wprintf stores at most 999
// characters a call and wxyprintf at most 299.
constexpr int kPrintBuf = 1000;
constexpr int kXyBuf = 300;

platform::Screen& scr() { return platform::screen(); }

CELL blank(std::uint8_t attr) { return CELL{' ', attr}; }

// Interior rectangle of a window on the screen.
void put_interior_rows(const WIND* w, int first_row, int rows, const CELL* cells) {
  if (rows <= 0 || w->l_len <= 0) return;
  // Both corners passed to put_rect are inclusive, hence the - 1 on each far edge. The cells must
  // lie row after row, l_len to a row.
  scr().put_rect(w->x_base, w->y_base + first_row, w->x_base + w->l_len - 1, w->y_base + first_row + rows - 1,
                 cells);
}

// What the wopen overloads differ in. open_window reads prompt and uf for type 2 and the other
// three for type 3; an overload leaves the rest null or zero.
struct OpenArgs {
  const char* prompt = nullptr;
  LineFn uf = nullptr;
  std::int16_t yval = 0, ymax = 0;
  RefreshFn rfrsh = nullptr;
};

// All wopen overloads end here. The geometry, colours and type are set before the buffer is
// cleared, text is stored before the window joins the stack, and wactive then puts it on top and
// paints it. Each failure frees what was built so far and returns null.
WIND* open_window(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
                  std::int16_t x1, std::int16_t y1, const OpenArgs& a) {
  // Bit 0x20 of the type turns off the prompt's echo. It is masked off together with 0x10 so that
  // the comparisons below see the plain kind: 0x22 becomes type 2 with echo 0.
  std::int16_t echo = (type & 0x20) ? 0 : 1;
  type = std::int16_t(type & ~0x30);
  // An empty interior could hold no text (and would leave a text buffer with
  // no rows), so it is refused like any other impossible rectangle.
  if (x < 1 || x1 > 80 || x + 1 >= x1 || y < 1 || y1 > 50 || y + 1 >= y1) {
    error_msg("wopen: wrong parameters\n(%2d,%2d),(%2d,%2d)", x, x1, y, y1);
    return nullptr;
  }
  std::int16_t n_lines = std::int16_t(y1 - y - 1), l_len = std::int16_t(x1 - x - 1);
  // The size is in bytes, two to a cell. wnew uses it for type 1 only; the other types take their
  // size from buffer_size.
  WIND* w = wnew(type, std::int16_t(n_lines * l_len * 2));
  if (!w) {
    error_msg("wopen: can't malloc");
    return nullptr;
  }
  const WIND_INIT* c = wi ? wi : default_wi;
  if (MONO_CARD) c = mono_wi;
  w->n_clr = c->n_clr;
  w->h_clr = c->h_clr;
  w->f_clr = c->f_clr;
  w->type = type;
  w->x_base = std::int16_t(x + 1);
  w->y_base = std::int16_t(y + 1);
  w->n_lines = n_lines;
  w->l_len = l_len;
  w->x = w->y = 0;
  w->strct = nullptr;
  w->mc = nullptr;
  w->fnc = nullptr;
  if (type == 0 || type == 2) {
    // The buffer is a ring of whole rows. With 2000 cells and 78 columns it has 25 rows, and the
    // 50 cells left over stay unused.
    w->vct_len = std::int16_t(w->buf_cells / l_len);
    // The ring must be longer than the view by at least one row. No mouse area exists yet at this
    // point, so freeing the window is enough.
    if (n_lines >= w->vct_len) {
      wfree(w);
      return nullptr;
    }
    w->vct_start = 0;
    w->vct_end = w->vct_curr = std::int16_t(n_lines - 1);
  }
  if (title) {
    std::size_t n = std::strlen(title);
    if (n > std::size_t(x1 - x)) n = std::size_t(l_len);
    n = std::min(n, sizeof w->name - 1);
    std::memcpy(w->name, title, n);
    w->name[n] = 0;
  }
  w->mc = assign_mouse_cmd(x, y, x1, y1, 1, nullptr, w);
  if (type == 3) {
    // With 132 columns a row takes 264 bytes. A 4000-byte buffer thus allows y1 - y up to 15 (3960
    // bytes), and 16 is refused.
    if ((y1 - y) * kScrollRowBytes > buffer_size || (y1 - y) * kScrollCols > w->buf_cells) {
      delete_mouse_cmd(w->mc);
      wfree(w);
      return nullptr;
    }
    w->yscroll = a.yval;
    std::uint8_t bar_color = MONO_CARD ? MONO_BAR_COLOR : BAR_COLOR;
    // The bars are given the addresses of the window's own yscroll and xscroll, so the window must
    // stay at its address while they are in use.
    bar_init(&w->ybar, x1, std::int16_t(y + 2), std::int16_t((y1 - y) - 6), 1, bar_color, a.yval, a.ymax,
             &w->yscroll);
    bar_init(&w->xbar, std::int16_t(x + 2), y1, std::int16_t((x1 - x) - 6), 2, bar_color, 0,
             std::int16_t(kScrollCols - (x1 - x)), &w->xscroll);
    w->xscroll = 0;
    w->rfrsh = a.rfrsh;
  }
  win_clear_buf(w);
  if (type == 2) {
    if (a.prompt) std::snprintf(w->prompt, 80, "%s", a.prompt);
    w->uf = a.uf;
    w->x_com = 0;
    w->echo = echo;
    // The prompt goes through "%s" so that a percent sign in it is printed and not read as a
    // format.
    if (w->echo) wprintf(w, 1, "%s", w->prompt);
  }
  w->enable = 1;
  wactive(w);
  windows_open++;
  record_event(7, 1, 0, 0, 0, nullptr);
  return w;
}

// Stores formatted text into a cell window's buffer from (col, row); text
// that would run past the buffer's end is cut there.
void xy_cell_window(WIND* w, int col, int row, std::uint8_t a, const char* text) {
  char out[kXyBuf];
  int n = 0;
  for (const char* s = text; *s && n < kXyBuf - 1; ++s) {
    if (*s == '\t') {
      // A tab gives at least one blank and stops at a multiple of 8 counted from the start of the
      // text, not from the window's edge: from 3 it fills to 8, from 8 to 16.
      do out[n++] = ' ';
      while (n % 8 != 0 && n < kXyBuf - 1);
    } else {
      out[n++] = *s;
    }
  }
  long cells = long(w->n_lines) * w->l_len;
  // The index is linear, so text that passes the right edge goes on in the next row. With 20
  // columns, "abcd" at column 19 of row 1 puts c and d at the start of row 2.
  long at = long(row - 1) * w->l_len + (col - 1);
  for (int i = 0; i < n; ++i, ++at) {
    if (at >= cells) break;
    // Text that starts before the first cell loses only the characters that fall there.
    if (at >= 0) w->buf[at] = CELL{std::uint8_t(out[i]), a};
  }
  // Only the active window is painted at once. Painting another one could cover windows that lie
  // above it, so its text waits in the buffer for the next redraw.
  if (w == active) win_xy_term_refresh(w);
}

// Writes into one 132-column row of a scroll window; columns outside the row
// are skipped, and backspaces stop at the row's first column.
void xy_scroll_window(WIND* w, int col, int row, std::uint8_t a, const char* text) {
  int rows = w->buf_cells / kScrollCols;
  if (row < 1 || row > rows) return;
  CELL* r = w->scroll_buff + long(row - 1) * kScrollCols;
  int start = col - 1, c = start;
  auto put = [&](std::uint8_t ch) {
    // The column advances even when nothing is stored, so text that starts left of the row keeps
    // its alignment once it enters.
    if (c >= 0 && c < kScrollCols) r[c] = CELL{ch, a};
    ++c;
  };
  for (const char* s = text; *s; ++s) {
    unsigned char ch = std::uint8_t(*s);
    if (ch == 13) {
      // A carriage return goes back to the column where this text started, not to the row's first
      // column, and the tab stops below count from there too.
      c = start;
    } else if (ch == '\t') {
      do put(' ');
      while ((c - start) % 8 != 0);
    } else if (ch == 8 || ch == 0x10) {
      // Stepping back erases nothing; the next character overwrites the cell.
      if (c > 0) --c;
    } else {
      put(ch);
    }
  }
  if (w == active) scroll_win_refresh(w);
}

// Running line numbers are 16 bits wide: long before they overflow, all of
// them move down by a whole number of buffer lengths, which keeps every line
// in its buffer row and the view where it is.
constexpr std::int16_t kRenumberAt = 30000;
void renumber_lines(WIND* w) {
  // The shift is a multiple of vct_len, so no line number changes its remainder. With 25 rows, y =
  // 30000 and vct_start = 29976, the shift is 29975, leaving y = 25 and vct_start = 1.
  std::int16_t shift = std::int16_t(w->vct_start - w->vct_start % w->vct_len);
  w->y = std::int16_t(w->y - shift);
  w->vct_start = std::int16_t(w->vct_start - shift);
  w->vct_end = std::int16_t(w->vct_end - shift);
  // The lower bound keeps the view's top row from falling before the oldest line still held.
  w->vct_curr = std::int16_t(std::max(w->vct_curr - shift, w->vct_start + w->n_lines - 1));
}

void draw_from_bottom(WIND* w) {
  if (!w) return;
  // The recursion runs to the end of the list first, so the bottom window is painted first and
  // each one above covers it.
  draw_from_bottom(w->next);
  win_draw(w);
  // The active window's frame is left to wrefresh_all, which draws it highlighted at the end.
  if (w != active) win_print_frame(w, 'n');
}

// A window's mouse area assigned again, so that it becomes the first one the
// dispatch tests, or follows the window to a new rectangle.
void reassign_mouse_area(WIND* w, std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1) {
  if (!w->mc) return;
  // The copy must be taken before the deletion, because the new area is built from the old one's
  // fields.
  MOUSE_CMD old = *w->mc;
  delete_mouse_cmd(w->mc);
  w->mc = assign_mouse_cmd(x, y, x1, y1, old.type, old.func, old.wind);
  // assign_mouse_cmd takes no button argument, so the button is carried over by hand.
  if (w->mc) w->mc->button = old.button;
}
}  // namespace

WindState winds;
WIND_INIT* default_wi = &g_default_wi;
WIND_INIT* mono_wi = &g_mono_wi;

void wind_state_reset() {
  while (win_list) wclose(win_list);
  // win_list, active and the other short names are references to members of winds, so this
  // assignment resets them as well.
  winds = WindState{};
}

WIND* wopen(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
            std::int16_t x1, std::int16_t y1) {
  return open_window(type, wi, title, x, y, x1, y1, OpenArgs{});
}

WIND* wopen(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
            std::int16_t x1, std::int16_t y1, const char* prompt, LineFn uf) {
  OpenArgs a;
  a.prompt = prompt;
  a.uf = uf;
  return open_window(type, wi, title, x, y, x1, y1, a);
}

WIND* wopen(std::int16_t type, const WIND_INIT* wi, const char* title, std::int16_t x, std::int16_t y,
            std::int16_t x1, std::int16_t y1, std::int16_t yval, std::int16_t ymax, RefreshFn rfrsh) {
  OpenArgs a;
  a.yval = yval;
  a.ymax = ymax;
  a.rfrsh = rfrsh;
  return open_window(type, wi, title, x, y, x1, y1, a);
}

// Allocates the window and the one cell buffer its type needs, plus two 80-byte strings for type
// 2. The caller fills in geometry and colours. Returns null if any allocation fails.
WIND* wnew(std::int16_t type, std::int16_t size) {
  WIND* w = new (std::nothrow) WIND;
  if (!w) return nullptr;
  w->type = type;
  int cells = buffer_size > 0 ? buffer_size / 2 : 0;
  bool ok = true;
  if (type == 1) {
    w->buf = new (std::nothrow) CELL[std::size_t(std::max(size / 2, 1))];
    ok = w->buf != nullptr;
  } else if (type == 0 || type == 2) {
    w->vct = new (std::nothrow) CELL[std::size_t(std::max(cells, 1))];
    ok = w->vct != nullptr;
    w->buf_cells = cells;
    if (ok && type == 2) {
      // The trailing () zeroes the memory, so a command window opened without a prompt has an
      // empty string there and prints nothing.
      w->command = new (std::nothrow) char[80]();
      w->prompt = new (std::nothrow) char[80]();
      ok = w->command && w->prompt;
    }
  } else if (type == 3) {
    w->scroll_buff = new (std::nothrow) CELL[std::size_t(std::max(cells, 1))];
    ok = w->scroll_buff != nullptr;
    w->buf_cells = cells;
  }
  if (!ok) {
    // wfree also takes a partly built window, which relies on the pointers not yet set being null:
    // delete[] does nothing on those.
    wfree(w);
    return nullptr;
  }
  return w;
}

// Releases memory only. A window that is in the stack or has a mouse area must go through wclose,
// or pointers to it would remain.
void wfree(WIND* w) {
  if (!w) return;
  delete[] w->buf;
  delete[] w->vct;
  delete[] w->scroll_buff;
  delete[] w->command;
  delete[] w->prompt;
  delete w;
}

void win_clear_buf(WIND* w) {
  if (!w) return;
  CELL b = blank(w->n_clr);
  // Type 1 has no buf_cells from wnew, so its size comes from the geometry, which must be set
  // before this call.
  if (w->type == 1 && w->buf) std::fill_n(w->buf, long(w->n_lines) * w->l_len, b);
  if (w->vct) std::fill_n(w->vct, w->buf_cells, b);
  if (w->scroll_buff) std::fill_n(w->scroll_buff, w->buf_cells, b);
}

std::uint8_t win_color(const WIND* w, std::int16_t color) {
  switch (color) {
    case 1: return w->n_clr;
    case 2: return w->h_clr;
    case 3: return std::uint8_t(w->n_clr | 0x80);
    case 4: return std::uint8_t(w->h_clr | 0x80);
    default: break;
  }
  // With 0x1000 set, the low byte is the attribute itself: 0x104F gives 0x4F. Other codes, 0 among
  // them, fall back to the normal colour.
  if (color & 0x1000) return std::uint8_t(color & 0xFF);
  return w->n_clr;
}

// Appends formatted text at the cursor (x, y), where y is a running line number and y % vct_len
// its row in the ring. Then moves the view and repaints.
int wprintf(WIND* w, std::int16_t color, const char* fmt, ...) {
  if (!w || (w->type != 0 && w->type != 2)) return 0;
  char text[kPrintBuf];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);

  const int len = w->l_len, total = len * w->vct_len;
  const std::uint8_t a = win_color(w, color);
  const CELL nb = blank(w->n_clr);
  // With 78 columns and 25 rows, y = 27 and x = 5 give row 2 and cell 161.
  int p = len * (w->y % w->vct_len) + w->x;
  bool wrote = false;  // the call stored a cell on the cursor line or moved past it
  // Runs with p already at the start of the new row. Once the ring is full that row holds the
  // oldest line, so vct_start moves on and the row is blanked before use.
  auto new_row = [&] {
    w->y++;
    if (w->y >= w->vct_len) w->vct_start++;
    if (w->y > w->vct_end) w->vct_end = w->y;
    std::fill_n(w->vct + p, len, nb);
    if (w->y >= kRenumberAt) renumber_lines(w);
  };
  auto put = [&](CELL c) {
    w->vct[p++] = c;
    wrote = true;
    // The wrap comes before the row test, so that the end of the last row counts as the start of
    // row 0.
    if (p >= total) p = 0;
    if (p % len == 0) new_row();
  };
  for (const char* s = text; *s; ++s) {
    if (*s == '\n') {
      int end = (p / len + 1) * len;
      // Blanking the rest of the row also removes the cursor mark that win_cursor left in the
      // buffer. After text that filled its row exactly, put has already moved on, so the newline
      // leaves an empty row.
      std::fill(w->vct + p, w->vct + end, nb);
      p = end >= total ? 0 : end;
      wrote = true;
      new_row();
    } else if (*s == '\t') {
      // Tab stops every 8 columns of the row; a tab never carries onto the next row.
      int col = p % len;
      int n = std::min(8 - col % 8, len - col);
      for (int i = 0; i < n; ++i) put(CELL{' ', a});
    } else {
      put(CELL{std::uint8_t(*s), a});
    }
  }
  // The view follows the newest text; a cursor row that is still empty stays
  // out of view until something is written on it.
  std::int16_t x_new = std::int16_t(p % len);
  if (wrote) {
    std::int16_t last = x_new > 0 ? w->y : std::int16_t(w->y - 1);
    // The maximum keeps a fresh window's view still while text fills it from the top, and brings a
    // view that was scrolled back down to the new text.
    w->vct_curr = std::max(w->vct_curr, last);
  }
  w->x = x_new;
  win_refresh(w);
  return 0;
}

int wxyprintf(WIND* w, std::int16_t col, std::int16_t row, std::int16_t color, const char* fmt, ...) {
  if (!w || (w->type != 1 && w->type != 3)) return 0;
  char text[kXyBuf];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // Only the first line of the text is used; the cell windows have no cursor to carry a newline.
  if (char* nl = std::strchr(text, '\n')) *nl = 0;
  std::uint8_t a = win_color(w, color);
  if (w->type == 1)
    xy_cell_window(w, col, row, a, text);
  else
    xy_scroll_window(w, col, row, a, text);
  return 0;
}

int wcls(WIND* w) {
  if (!w) return 0;
  if (w->type == 3) {
    w->xscroll = 0;
    w->yscroll = w->ybar.min;
    win_clear_buf(w);
    scroll_win_refresh(w);
    return 0;
  }
  win_cls(w->x_base, w->y_base, std::int16_t(w->x_base + w->l_len - 1), std::int16_t(w->y_base + w->n_lines - 1),
          w->n_clr);
  if (w->type == 0) {
    w->vct_start = 0;
    w->vct_end = w->vct_curr = std::int16_t(w->n_lines - 1);
    w->x = w->y = 0;
    // The cleared screen area is read back as the first n_lines rows of the ring, which are the
    // rows now in view.
    scr().get_rect(w->x_base, w->y_base, w->x_base + w->l_len - 1, w->y_base + w->n_lines - 1, w->vct);
  }
  return 0;
}

int wactive(WIND* w) {
  if (!w || w == active) return 0;
  if (active) win_print_frame(active, 'n');
  // A window just opened is not in the list yet; the removal then does nothing and win_add_top
  // inserts it.
  win_del_from_list(w);
  win_add_top(w);
  if (w->mc) reassign_mouse_area(w, w->mc->x, w->mc->y, w->mc->x1, w->mc->y1);
  active = w;
  win_draw(w);
  win_print_frame(w, 'h');
  return 0;
}

int wactive_next() {
  if (freeze_on) {
    if (freeze_error_func) freeze_error_func();
    return 0;
  }
  // Raising the bottom window each time cycles through the whole stack.
  WIND* last = win_list;
  while (last && last->next) last = last->next;
  if (last) wactive(last);
  return 0;
}

int wflush(WIND* w) {
  if (!w) return 0;
  if (w == active) return win_draw(w);
  // A window that is not active may be partly covered, so the whole stack is redrawn in order.
  return wrefresh_all();
}

int wrefresh_all() {
  if (!win_list) return 0;
  draw_from_bottom(win_list);
  win_print_frame(active, 'h');
  return 0;
}

int win_draw(WIND* w) {
  if (!w) return 0;
  if (w->type == 1) return win_xy_term_refresh(w);
  if (w->type == 3) return scroll_win_refresh(w);
  return win_refresh(w);
}

int win_refresh(WIND* w) {
  if (!w || !w->vct || w->l_len <= 0) return 0;
  // The cursor is a cell of the buffer, so it must be stored before the rows are copied out.
  if (w->type == 2) win_cursor(w);
  int len = w->l_len, n = w->n_lines, vl = w->vct_len;
  int bottom = w->vct_curr % vl;
  int first = bottom - n + 1;
  if (first >= 0) {
    put_interior_rows(w, 0, n, w->vct + long(first) * len);
  } else {
    // The view wraps around the ring's end and is painted in two blocks. With 25 rows, 23 lines
    // and vct_curr = 30, bottom is 5 and first becomes 8: 17 rows from row 8, then 6 from row 0.
    first += vl;
    int top_rows = vl - first;
    put_interior_rows(w, 0, top_rows, w->vct + long(first) * len);
    put_interior_rows(w, top_rows, bottom + 1, w->vct);
  }
  return 0;
}

int win_xy_term_refresh(WIND* w) {
  if (!w || !w->buf) return 0;
  put_interior_rows(w, 0, w->n_lines, w->buf);
  return 0;
}

int scroll_win_refresh(WIND* w) {
  if (!w || !w->scroll_buff || w->l_len <= 0) return 0;
  std::vector<CELL> tmp;
  try {
    tmp.resize(std::size_t(w->n_lines) * std::size_t(w->l_len));
  } catch (const std::bad_alloc&) {
    return 0;  // no room for the redraw: skip it
  }
  int rows = w->buf_cells / kScrollCols;
  CELL nb = blank(w->n_clr);
  // Only the column offset xscroll is applied; rows are taken from the buffer's first row whatever
  // yscroll is. Places outside the buffer show as blanks.
  for (int i = 0; i < w->n_lines; ++i) {
    for (int j = 0; j < w->l_len; ++j) {
      int c = w->xscroll + j;
      tmp[std::size_t(i * w->l_len + j)] =
          (i < rows && c >= 0 && c < kScrollCols) ? w->scroll_buff[i * kScrollCols + c] : nb;
    }
  }
  put_interior_rows(w, 0, w->n_lines, tmp.data());
  draw_bar(w->xbar);
  draw_bar(w->ybar);
  return 0;
}

int win_scroll(WIND* w, std::int16_t n) {
  if (!w || (w->type != 0 && w->type != 2)) return 0;
  if (n > 0) {
    w->vct_curr = std::int16_t(std::min(w->vct_curr + n, int(w->vct_end)));
  } else {
    // The view stops when its top row is the oldest line held: with vct_start = 6 and 23 lines,
    // vct_curr goes no lower than 28.
    w->vct_curr = std::int16_t(std::max(w->vct_curr + n, w->vct_start + w->n_lines - 1));
  }
  win_refresh(w);
  return 0;
}

int win_update_ybar(WIND* w, std::int16_t min, std::int16_t max, std::int16_t value) {
  if (!w) return 1;
  if (w->type != 3) return 2;
  bar_set_params(&w->ybar, min, max, value);
  draw_bar(w->ybar);
  return 0;
}

int win_print_frame(WIND* w, char how) {
  if (!w) return 0;
  std::int16_t keep = dframe;
  std::uint8_t attr = w->f_clr;
  if (how == 'h') {
    // dframe is raised only while the highlighted frame is drawn and put back below, since it is
    // shared by all frames.
    dframe = std::int16_t(dframe + 1);
    attr = MONO_CARD ? 0x0F : std::uint8_t(FRAME_ACTIVE_COLOR);
  }
  win_draw_frame(std::int16_t(w->x_base - 1), std::int16_t(w->y_base - 1), std::int16_t(w->x_base + w->l_len),
                 std::int16_t(w->y_base + w->n_lines), attr, w->name);
  dframe = keep;
  if (w->type == 3) {
    draw_bar(w->xbar);
    draw_bar(w->ybar);
  }
  return 0;
}

int win_add_top(WIND* w) {
  if (!w) return 0;
  w->next = win_list;
  win_list = w;
  return 0;
}

int win_del_from_list(WIND* w) {
  // pp points at the link that leads to each window, so the top window needs no special case. If w
  // is not found, nothing changes.
  for (WIND** pp = &win_list; *pp; pp = &(*pp)->next) {
    if (*pp == w) {
      *pp = w->next;
      w->next = nullptr;
      return 0;
    }
  }
  return 0;
}

int win_del(WIND* w) {
  if (!w) return 0;
  win_del_from_list(w);
  // This must precede wrefresh_all, which highlights whatever active points to.
  if (active == w) active = win_list;
  win_fill_backg(std::int16_t(w->x_base - 1), std::int16_t(w->y_base - 1), std::int16_t(w->x_base + w->l_len),
                 std::int16_t(w->y_base + w->n_lines));
  wrefresh_all();
  return 0;
}

int wclose(WIND* w, int /*clear*/) {
  if (!w) return 0;
  // The mouse area holds a pointer to the window, so it goes before the memory does.
  if (w->mc) delete_mouse_cmd(w->mc);
  w->mc = nullptr;
  win_del(w);
  if (active == w) active = nullptr;
  wfree(w);
  return 0;
}

int wctotext(const char* text, int len, std::uint8_t attr, CELL* cells) {
  for (int i = 0; i < len; ++i) cells[i] = CELL{std::uint8_t(text[i]), attr};
  return 0;
}

int win_cursor(WIND* w) {
  if (!w || w->type != 2 || !w->vct) return 0;
  CELL& c = w->vct[long(w->l_len) * (w->y % w->vct_len) + w->x];
  // The cell keeps its colours and gets bit 0x80 with an underscore. The next character wprintf
  // stores lands on the same cell and replaces it.
  c = CELL{0x5F, std::uint8_t(c.attr | 0x80)};
  return 0;
}

}  // namespace win
