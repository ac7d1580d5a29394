// Pulldown bar. The user walks the titles with Left and Right and opens a
// title's menu with Enter, its hot letter, its key or a press; with a menu
// open, Left and Right step straight into the neighbouring menu.
#include "lib/wpldn.h"

#include <algorithm>
#include <array>
#include <new>

#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "platform/input.h"
#include "lib/wkbrd.h"
#include "lib/wmenu.h"
#include "lib/wmouse.h"

namespace win {
namespace {
PULLDOWN_INIT colour_pi{0x70, 0x0F, 0x74};
PULLDOWN_INIT mono_colours_pi{0x0A, 0x70, 0x07};

std::int16_t (&bar_mouse)[3] = pulldown.bar_mouse;
std::int16_t& bar_row = pulldown.bar_row;

int entries_shown(const PULLDOWN& p) { return std::clamp<int>(p.entries, 0, kPldnTitles); }

std::int16_t clamp_title(const PULLDOWN& p, int i) { return std::int16_t(std::clamp(i, 0, entries_shown(p) - 1)); }

// Leaving the bar puts its row back (unless the chosen function has put
// this screen aside meanwhile: the row then belongs to another screen) and
// returns the pointer to where it was when the bar opened.
void leave_bar(std::int16_t y, const PULLDOWN* p, bool fixed_at_open, const CELL* saved) {
  if (!fixed_at_open || g_pulldown == p) platform::screen().put_rect(1, y, 80, y, saved);
  mouse_forget();
  mousexy(mouse_status[0], mouse_status[1]);
}
}  // namespace

PULLDOWN_INIT* default_pi = &colour_pi;
PULLDOWN_INIT* mono_pi = &mono_colours_pi;

PulldownState pulldown;

void pulldown_state_reset() { pulldown = PulldownState{}; }

PULLDOWN* create_pulldown(const PULLDOWN_INIT* colours, std::int16_t entries, std::int16_t dflt,
                          const PLDN_ENTRY* ent) {
  PULLDOWN* p = new (std::nothrow) PULLDOWN;
  if (!p) return nullptr;
  const PULLDOWN_INIT& c = MONO_CARD ? *mono_pi : colours ? *colours : *default_pi;
  p->n_clr = c.n_clr;
  p->h_clr = c.h_clr;
  p->i_clr = c.i_clr;
  // Titles past the eighth would lie beyond the row: they are not kept.
  p->entries = std::int16_t(std::clamp<int>(entries, 0, kPldnTitles));
  p->dflt = dflt;
  if (ent) std::copy_n(ent, p->entries, p->ent);
  return p;
}

int pulldown_fix(PULLDOWN* p) {
  if (!p) return 0;
  if (pulldown_mc) delete_mouse_cmd(pulldown_mc);
  g_pulldown = p;
  pulldown_draw(1, *p);
  pulldown_mc = assign_mouse_cmd(1, 1, 80, 1, 2, pulldown_with_mouse, nullptr);
  first_lines_full = 1;
  return 0;
}

int pulldown_unfix() {
  if (pulldown_mc) delete_mouse_cmd(pulldown_mc);
  pulldown_mc = nullptr;
  g_pulldown = nullptr;
  first_lines_full = 0;
  win_fill_backg(1, 1, 80, 1);
  return 0;
}

int treat_pulldown(std::int16_t) { return g_pulldown ? do_pulldown(1, g_pulldown) : 0; }

int pulldown_with_mouse(std::int16_t col, std::int16_t, WIND*, std::int16_t) {
  if (!g_pulldown || entries_shown(*g_pulldown) == 0) return 0;
  int c = std::min<int>(col, 10 * entries_shown(*g_pulldown) - 1);
  if (c != 0) g_pulldown->dflt = std::int16_t(c / 10);
  return treat_pulldown();
}

int do_pulldown(std::int16_t y, PULLDOWN* p) {
  if (!p || entries_shown(*p) == 0) return kMenuCancel;
  cursor_mouse_xy(mouse_status, 0);
  std::array<CELL, 80> saved;
  platform::screen().get_rect(1, y, 80, y, saved.data());
  return pulldown_loop(y, p, saved.data());
}

int pulldown_loop(std::int16_t y, PULLDOWN* p, const CELL* saved) {
  const bool fixed = first_lines_full && p == g_pulldown && y == 1;
  std::int32_t r[4] = {};
  if (get_next_event(2, r, nullptr)) {
    // A recorded choice runs the entry of the title's menu without drawing.
    if (r[2] == 0) return replay_menu_choice(r[0] >= 0 && r[0] < p->entries ? p->ent[r[0]].m : nullptr, r);
    leave_bar(y, p, fixed, saved);
    return int(r[2]);
  }

  bar_row = y;
  std::int16_t current = clamp_title(*p, p->dflt), next = current, open = 0, pending = 0;
  bool reading = true, first = true;
  // A bar of its own is drawn once: the menus put back what they covered.
  if (!fixed) pulldown_draw(y, *p);
  for (;;) {
    std::int16_t at[2];
    mouse_position(at);
    mousexy(std::int16_t(std::max(1, 10 * next)), std::int16_t(std::clamp<int>(at[1], 1, 25)));
    if (!reading) {
      prnt_pldn_ent(*p, y, next, 'n');
      prnt_pldn_ent(*p, y, pending, 'h');
    } else if (next != current || first) {
      prnt_pldn_ent(*p, y, current, 'n');
      prnt_pldn_ent(*p, y, next, 'h');
    }
    first = false;
    current = next;
    int res = 0;
    const bool neighbour = !reading;
    if (reading) {
      res = pulldown_input(*p, current, &next, &open);
    } else {
      next = pending;
      open = 0;
      reading = true;
    }
    if (res != 0) {
      leave_bar(y, p, fixed, saved);
      record_event(2, 0, 0, res, 0, nullptr);
      return res;
    }
    if (!open && !neighbour) continue;

    if (SAVE_DEFAULT) p->dflt = next;
    prnt_pldn_ent(*p, y, current, 'n');
    prnt_pldn_ent(*p, y, next, 'h');
    MENU* m = p->ent[next].m;
    if (!m) continue;
    const int col = 10 * next < 80 - MENU_WIDTH ? 10 * next + 1 : 80 - MENU_WIDTH;
    const int row = y <= 8 ? y + 1 : y - m->entries - 2;
    last_pulldown_entry = next;
    const int mr = do_free_menu(std::int16_t(col), std::int16_t(row), m, 0);
    if (mr == kMenuChosen) {
      leave_bar(y, p, fixed, saved);
      return 0;
    }
    std::int16_t press[2];
    if (mr == kMenuCancel && menu_closing_press(press)) {
      // The menu was closed by a press off it: on a title that title's menu
      // opens next, anywhere else the bar is left too.
      if (press[1] != y) {
        leave_bar(y, p, fixed, saved);
        record_event(2, 0, 0, kMenuCancel, 0, nullptr);
        return kMenuCancel;
      }
      const std::int16_t t = clamp_title(*p, press[0] / 10);
      if (t != next) {
        pending = t;
        reading = false;
      }
    } else if (mr == kMenuLeft || mr == kMenuRight) {
      pending = std::int16_t(next_pldn_entry(*p, next, mr == kMenuLeft ? -1 : 1));
      reading = false;
    }
  }
}

int pulldown_input(PULLDOWN p, std::int16_t current, std::int16_t* new_title, std::int16_t* open) {
  if (usr_fnc) usr_fnc(0);
  *open = 0;
  *new_title = current;
  if (menu_wait(bar_mouse)) {
    const int col = bar_mouse[0], row = bar_mouse[1], b = bar_mouse[2];
    if ((b & 1) && is_mouse_press(0)) {
      // The terminal reports the pointer only with a press: a press on a
      // title opens it, a press off the bar leaves the bar.
      if (row != bar_row) return kMenuCancel;
      *new_title = clamp_title(p, col / 10);
      *open = 1;
      return 0;
    }
    if ((b & 2) && is_mouse_press(1)) return kMenuCancel;
    *new_title = clamp_title(p, col / 10);
    return 0;
  }
  const std::uint16_t code = platform::read_key();
  const int ascii = code & 0xFF, scan = code >> 8;
  int i;
  if (ascii == 27) return kMenuCancel;
  if (ascii == 13) {
    *open = 1;
    return 0;
  }
  if (ascii != 0) {
    i = initial_pldn_search(p, char(ascii));
    *open = 1;
  } else if (scan == kScanRight || scan == kScanLeft) {
    i = next_pldn_entry(p, current, scan == kScanRight ? 1 : -1);
  } else {
    i = key_pldn_search(p, std::int16_t(scan));
    *open = 1;
  }
  if (i == -1) {
    *open = 0;
    errorsound();
  } else {
    *new_title = std::int16_t(i);
  }
  return 0;
}

int prnt_pldn_ent(PULLDOWN p, std::int16_t row, std::int16_t index, char mode) {
  if (index < 0 || index >= entries_shown(p)) return 0;
  const PLDN_ENTRY& e = p.ent[index];
  const std::uint8_t attr = mode == 'n' ? p.n_clr : mode == 'h' ? p.h_clr : mode == 'd' ? p.d_clr : 0x0F;
  menu_put_item(std::int16_t(10 * index + 1), row, 9, e.title, e.initial, attr, mode == 'n' ? p.i_clr : -1);
  return 0;
}

int pulldown_draw(std::int16_t row, PULLDOWN p) {
  win_cls(1, row, 80, row, p.n_clr);
  for (std::int16_t i = 0; i < entries_shown(p); ++i) prnt_pldn_ent(p, row, i, 'n');
  return 0;
}

int initial_pldn_search(PULLDOWN p, char c) {
  for (int i = 0; i < entries_shown(p); ++i)
    if (initial_matches(p.ent[i].initial, c)) return i;
  return -1;
}

int key_pldn_search(PULLDOWN p, std::int16_t scan) {
  if (!scan) return -1;
  for (int i = 0; i < entries_shown(p); ++i)
    if (p.ent[i].key == scan) return i;
  return -1;
}

int next_pldn_entry(PULLDOWN p, std::int16_t current, std::int16_t direction) {
  const int n = entries_shown(p);
  if (n <= 0) return 0;
  return ((n + current + direction) % n + n) % n;
}

}  // namespace win
