// Popup menus. A menu saves the screen under itself, highlights one entry at
// a time, and ends on a choice, a cancel, or (from the pulldown bar) a step
// left or right out of it; the chosen entry runs once the screen is back.
#include "lib/wmenu.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "platform/input.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"
#include "lib/wpldn.h"

namespace win {
namespace {
MENU_INIT colour_mi{0x70, 0x0F, 0x72, 0x74, 0x7F};
MENU_INIT mono_colours_mi{0x0A, 0x70, 0x0A, 0x07, 0x07};

std::int16_t (&menu_mouse)[3] = menus.menu_mouse;
std::int16_t (&menu_press_out)[2] = menus.press_out;

platform::Screen& scr() { return platform::screen(); }

char other_case(char c) {
  unsigned char u = std::uint8_t(c);
  return char(std::isupper(u) ? std::tolower(u) : std::toupper(u));
}

// Menus built by hand must keep to the limits create_menu enforces: the
// entries exist and the saved rectangle fits its buffer.
bool menu_fits(const MENU& m) {
  return m.entries >= 1 && m.entries <= kMenuEntries && m.width >= 2 && m.width <= kMenuMaxWidth;
}

// The rectangle saved under a menu: one row more than its frame.
void under_menu(std::int16_t x, std::int16_t y, const MENU& m, std::int16_t t, int r[4]) {
  r[0] = x;
  r[1] = y;
  r[2] = x + m.width;
  r[3] = y + m.entries + t + 2;
}

void save_under(std::int16_t x, std::int16_t y, const MENU& m, std::int16_t t, CELL* saved) {
  int r[4];
  under_menu(x, y, m, t, r);
  scr().get_rect(r[0], r[1], r[2], r[3], saved);
}

int open_menu(std::int16_t x, std::int16_t y, MENU* m, std::int16_t t, std::int16_t free_flag) {
  if (!m || !menu_fits(*m)) return kMenuCancel;
  // A menu of its own takes its recorded ending; a menu of the bar is
  // replayed by the bar, which holds its ending.
  std::int32_t r[4] = {};
  if (!free_flag && get_next_event(2, r, nullptr)) return replay_menu_choice(m, r);
  t = t ? 1 : 0;
  m->dflt = std::int16_t(std::clamp<int>(m->dflt, 0, m->entries - 1));
  // The pointer comes off before the screen is saved, so that putting the
  // screen back leaves no stale pointer cell; it stays off while the menu is open.
  cursor_mouse_xy(menu_mouse, 0);
  std::array<CELL, kMenuSaveCells> saved;
  save_under(x, y, *m, t, saved.data());
  mousexy(std::int16_t(x + 4), std::int16_t(y + t + m->dflt + 1));
  return menu_loop(x, y, m, saved.data(), t, free_flag);
}
}  // namespace

MENU_INIT* default_mi = &colour_mi;
MENU_INIT* mono_mi = &mono_colours_mi;
MenuState menus;

void menu_state_reset() { menus = MenuState{}; }

bool menu_closing_press(std::int16_t cell[2]) {
  cell[0] = menu_press_out[0];
  cell[1] = menu_press_out[1];
  return menu_press_out[0] != 0;
}

int replay_menu_choice(MENU* m, const std::int32_t r[4]) {
  if (r[2] != 0) return int(r[2]);
  const std::int32_t i = r[1];
  if (!m || i < 0 || i >= m->entries || !m->ent[i].enable) {
    // The replay ends here, so that the popup does not take the next event.
    stop_play();
    error_msg("history execution stopped: no such menu entry");
    return kMenuCancel;
  }
  if (SAVE_DEFAULT) m->dflt = std::int16_t(i);
  if (m->ent[i].fun) m->ent[i].fun(std::int16_t(i));
  return kMenuChosen;
}

int strfind(char c, const char* text) {
  if (!text) return -1;
  const char* p = std::strchr(text, c);
  return (p && c) ? int(p - text) : -1;
}

void menu_put_item(std::int16_t col, std::int16_t row, int n, const char* title, char initial, std::uint8_t attr,
                   int hot_attr) {
  std::array<CELL, 80> cells;
  n = std::clamp(n, 0, 80);
  std::fill_n(cells.begin(), n, CELL{' ', attr});
  int len = title ? int(std::min(std::strlen(title), std::size_t(n))) : 0;
  for (int i = 0; i < len; ++i) cells[std::size_t(i)].ch = std::uint8_t(title[i]);
  if (hot_attr >= 0 && title && initial) {
    // The hot letter as typed in the table, else in the other case.
    int at = strfind(initial, title);
    if (at < 0) at = strfind(other_case(initial), title);
    if (at >= 0 && at < len) cells[std::size_t(at)].attr = std::uint8_t(hot_attr);
  }
  if (n > 0) scr().put_rect(col, row, col + n - 1, row, cells.data());
}

MENU* create_menu(const MENU_INIT* colours, const char* name, std::int16_t entries, std::int16_t dflt,
                  const ENTRY* ent, std::int16_t width) {
  MENU* m = new (std::nothrow) MENU;
  if (!m) return nullptr;
  const MENU_INIT& c = MONO_CARD ? *mono_mi : colours ? *colours : *default_mi;
  m->n_clr = c.n_clr;
  m->h_clr = c.h_clr;
  m->t_clr = c.t_clr;
  m->i_clr = c.i_clr;
  m->d_clr = c.d_clr;
  std::snprintf(m->name, sizeof m->name, "%s", name ? name : "");
  m->entries = std::int16_t(std::clamp<int>(entries, 0, kMenuEntries));
  m->dflt = dflt;
  m->width = std::int16_t(std::clamp<int>(width, 2, kMenuMaxWidth));
  if (ent) std::copy_n(ent, m->entries, m->ent);
  return m;
}

int do_menu(std::int16_t x, std::int16_t y, MENU* m, std::int16_t t) { return open_menu(x, y, m, t, 0); }

int do_free_menu(std::int16_t x, std::int16_t y, MENU* m, std::int16_t t) { return open_menu(x, y, m, t, 1); }

int menu_loop(std::int16_t x, std::int16_t y, MENU* m, CELL* saved, std::int16_t t, std::int16_t free_flag) {
  std::int16_t current = m->dflt, next = m->dflt, run = 0;
  menu_press_out[0] = menu_press_out[1] = 0;
  menu_draw(x, y, *m, t);
  bool first = true;
  int r;
  do {
    if (next != current || first) {
      print_entry(*m, x, y, current, 'n', t);
      print_entry(*m, x, y, next, 'h', t);
      first = false;
    }
    current = next;
    r = menu_input(*m, current, &next, &run, t, x, y);
    if (!free_flag && (r == kMenuLeft || r == kMenuRight)) r = 0;
  } while (r == 0 && !run);
  undisplay_menu(x, y, *m, t, saved);
  // The title names the bar's menu that this is; a menu of its own has none.
  const std::int16_t title = free_flag ? last_pulldown_entry : 0;
  if (run && r == 0) {
    if (SAVE_DEFAULT) m->dflt = next;
    record_event(2, title, next, 0, 0, nullptr);
    if (m->ent[next].fun) m->ent[next].fun(next);
  } else if (!free_flag) {
    // Cancelled or released: a replay must end this menu the same way.
    record_event(2, 0, 0, r, 0, nullptr);
  }
  return r;
}

int menu_input(MENU m, std::int16_t current, std::int16_t* new_entry, std::int16_t* run, std::int16_t t,
               std::int16_t x, std::int16_t y) {
  if (usr_fnc) usr_fnc(0);
  *run = 0;
  *new_entry = current;
  bool mouse = false;
  if (menu_choose_with_cntrl) {
    for (;;) {
      std::int16_t s = std::int16_t(platform::shift_state());
      if (!(s & kShiftCtrl)) return kMenuReleased;
      if (usr_fnc) usr_fnc(s);
      if (platform::key_waiting()) break;
      wait_input();
    }
  } else {
    mouse = menu_wait(menu_mouse);
  }

  const int first_row = y + t + 1;
  if (mouse) {
    const int col = menu_mouse[0], row = menu_mouse[1], b = menu_mouse[2];
    if ((b & 1) && is_mouse_press(0)) {
      // The terminal reports the pointer only with a press, so the press
      // chooses the entry under it; a press off the menu closes it.
      const int i = row - first_row;
      if (col >= x && col <= x + m.width && i >= 0 && i < m.entries) {
        if (m.ent[i].enable) {
          *new_entry = std::int16_t(i);
          *run = 1;
        }
        return 0;
      }
      if (col >= x && col <= x + m.width && row >= y && row <= y + m.entries + t + 1) return 0;
      menu_press_out[0] = std::int16_t(col);
      menu_press_out[1] = std::int16_t(row);
      return kMenuCancel;
    }
    if ((b & 2) && is_mouse_press(1)) return kMenuCancel;
    const int i = std::clamp(row - y - 1 - t, 0, m.entries - 1);
    if (m.ent[i].enable) {
      *new_entry = std::int16_t(i);
    } else {
      *new_entry = std::int16_t(next_entry(m, current, i > current ? 1 : -1));
      mousexy(std::int16_t(col), std::int16_t(first_row + *new_entry));
    }
    if (col < x - 2) return kMenuLeft;
    if (col > x + m.width) return kMenuRight;
    return 0;
  }

  const std::uint16_t code = platform::read_key();
  const int ascii = code & 0xFF, scan = code >> 8;
  int i;
  if (ascii == 27) return kMenuCancel;
  if (ascii == 13) {
    if (current >= 0 && current < m.entries && m.ent[current].enable) *run = 1;
    return 0;
  }
  if (ascii != 0) {
    int c = ascii;
    if (menu_choose_with_cntrl && ((platform::shift_state() | platform::last_key_shift()) & kShiftCtrl) && c >= 1 &&
        c <= 26)
      c += 96;
    i = initial_search(m, char(c));
    *run = 1;
  } else {
    switch (scan) {
      case kScanDown: i = next_entry(m, current, 1); break;
      case kScanUp: i = next_entry(m, current, -1); break;
      case kScanRight: return kMenuRight;
      case kScanLeft: return kMenuLeft;
      default:
        i = key_search(m, std::int16_t(scan));
        *run = 1;
        break;
    }
  }
  if (i == -1) {
    *run = 0;
  } else {
    *new_entry = std::int16_t(i);
  }
  return 0;
}

int menu_draw(std::int16_t x, std::int16_t y, MENU m, std::int16_t t) {
  win_draw_frame(x, y, std::int16_t(x + m.width), std::int16_t(y + m.entries + t + 1), m.n_clr, m.name);
  if (t) menu_put_item(std::int16_t(x + 1), std::int16_t(y + 1), m.width - 1, m.name, 0, m.t_clr, -1);
  for (std::int16_t i = 0; i < m.entries; ++i) print_entry(m, x, y, i, 'n', t);
  return 0;
}

int print_entry(MENU m, std::int16_t x, std::int16_t y, std::int16_t index, char mode, std::int16_t t) {
  if (index < 0 || index >= m.entries || index >= kMenuEntries) return 0;
  const ENTRY& e = m.ent[index];
  std::uint8_t attr = mode == 'd' ? m.d_clr : mode == 'h' ? m.h_clr : mode == 'n' ? m.n_clr : 0x0F;
  if (!e.enable) attr = m.d_clr;
  const int hot = (mode == 'n' && e.enable) ? m.i_clr : -1;
  menu_put_item(std::int16_t(x + 1), std::int16_t(y + t + 1 + index), m.width - 1, e.title, e.initial, attr, hot);
  return 0;
}

bool initial_matches(char initial, char c) { return c && (initial == c || initial == other_case(c)); }

bool menu_wait(std::int16_t state[3]) {
  for (;;) {
    if (platform::key_waiting()) return false;
    if (cursor_mouse_xy(state, 0)) return true;
    if (usr_fnc) usr_fnc(0);
    wait_input();
  }
}

int initial_search(MENU m, char c) {
  for (int i = 0; i < m.entries && i < kMenuEntries; ++i)
    if (m.ent[i].enable && initial_matches(m.ent[i].initial, c)) return i;
  return -1;
}

int key_search(MENU m, std::int16_t scan) {
  if (!scan) return -1;
  for (int i = 0; i < m.entries && i < kMenuEntries; ++i)
    if (m.ent[i].enable && m.ent[i].key == scan) return i;
  return -1;
}

// A menu with no enabled entry keeps its highlight where it is.
int next_entry(MENU m, std::int16_t current, std::int16_t direction) {
  const int n = m.entries;
  if (n <= 0) return current;
  int i = current;
  for (int step = 0; step < n; ++step) {
    i = ((i + direction) % n + n) % n;
    if (m.ent[i].enable) return i;
  }
  return current;
}

int display_menu(std::int16_t x, std::int16_t y, MENU m, std::int16_t t, CELL* saved, std::int16_t highlight) {
  if (!menu_fits(m)) return 0;
  t = t ? 1 : 0;
  save_under(x, y, m, t, saved);
  menu_draw(x, y, m, t);
  if (highlight) print_entry(m, x, y, m.dflt, 'h', t);
  return 0;
}

int undisplay_menu(std::int16_t x, std::int16_t y, MENU m, std::int16_t t, const CELL* saved) {
  if (!menu_fits(m)) return 0;
  int r[4];
  under_menu(x, y, m, t ? 1 : 0, r);
  scr().put_rect(r[0], r[1], r[2], r[3], saved);
  return 0;
}

}  // namespace win
