// The field editor. A field of length L shows and holds L - 2 characters,
// kept padded with blanks while editing. Typing at the start of a field that
// has not been moved in replaces the old value (the first-key rule).
#include "lib/wedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "lib/wkbrd.h"
#include "lib/wmouse.h"
#include "lib/wwind.h"

namespace win {

EditState editing;

void edit_state_reset() { editing = EditState{}; }

namespace {
constexpr int kEsc = 27, kTab = 9, kEnter = 13, kBackspace = 8;
constexpr std::int16_t kScanAltH = 0x23, kScanAltF = 0x21, kScanAltB = 0x30;

// How an edit ended: the result and, for forms, where the user went next.
struct Ending {
  std::int16_t result, rcx, rcy, rct;
  bool accept;  // the edited text is taken; else the old text stays
};

struct Field {
  WIND* w;
  std::int16_t col, row;
  std::uint8_t attr;
  int n;  // characters held
  char* buf;
  int c = 0;
  bool armed = true;

  // A character that does not fit is refused with a short beep, so that a
  // line cut at the field's end does not go unnoticed.
  static void refuse() {
    if (ERROR_SOUND) platform::tone_wait(880, 30);
  }
  void draw() { edit_draw(w, col, row, attr, buf, std::int16_t(c), std::int16_t(n + 1)); }
  void insert(char ch) {
    if (c >= n) return refuse();
    if (armed && c == 0) {
      std::fill_n(buf, n, ' ');
      armed = false;
    }
    if (buf[n - 1] != ' ') return refuse();  // a full field takes no more
    std::memmove(buf + c + 1, buf + c, std::size_t(n - c - 1));
    buf[c] = ch;
    if (c < n) ++c;
  }
  void erase_at(int i) {
    if (i < 0 || i >= n) return;
    std::memmove(buf + i, buf + i + 1, std::size_t(n - i - 1));
    buf[n - 1] = ' ';
  }
  int end_pos() const {
    int e = n;
    while (e > 0 && buf[e - 1] == ' ') --e;
    return e;
  }
  // Keys both editors share; false when the key is not one of them.
  bool edit_key(int ascii, int scan) {
    if (ascii == kBackspace) {
      if (c > 0) erase_at(--c);
      return true;
    }
    if (ascii >= 32 && ascii != 127) {
      insert(char(ascii));
      return true;
    }
    if (ascii != 0) return false;
    switch (scan) {
      case kScanHome: c = 0; break;
      case kScanEnd: c = end_pos(); break;
      case kScanLeft: if (c > 0) --c; break;
      case kScanRight: if (c < n) ++c; break;
      case kScanDel: erase_at(c); break;
      default: return false;
    }
    armed = false;
    return true;
  }
  // Screen cell of the field's first character.
  int screen_col() const { return (w ? w->x_base : 1) + col - 1; }
  int screen_row() const { return (w ? w->y_base : 1) + row - 1; }
};

struct Input {
  bool key = false;
  int ascii = 0, scan = 0;
  int press = -1;  // 0 left, 1 right, -1 none
  std::int16_t mcol = 0, mrow = 0;
};

// Waits for a key or a change of the mouse, running the idle hook.
Input wait_edit_input() {
  std::int16_t st[3];
  for (;;) {
    if (usr_fnc) usr_fnc(0);
    Input in;
    if (kbrd.dialogue_over && kbrd.dialogue_over()) {
      in.key = true;
      in.ascii = 27;
      in.scan = 1;
      return in;
    }
    if (platform::key_waiting()) {
      std::uint16_t k = platform::read_key();
      in.key = true;
      in.ascii = k & 0xFF;
      in.scan = k >> 8;
      return in;
    }
    if (cursor_mouse_xy(st, 1)) {
      in.mcol = st[0];
      in.mrow = st[1];
      if ((st[2] & 1) && is_mouse_press(0)) in.press = 0;
      else if ((st[2] & 2) && is_mouse_press(1)) in.press = 1;
      return in;
    }
    wait_input();
  }
}

// Runs one edit. form: the form editor's keys and endings.
Ending run_edit(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, char* text, std::int16_t pos,
                std::int16_t len, bool form, char* work) {
  Field f{w, col, row, attr, std::clamp(len - 2, 0, kLineMax - 1), work};
  std::snprintf(work, kLineMax, "%-*.*s", f.n, f.n, text);
  f.c = std::clamp(int(pos), 0, f.n);
  bool redraw = true;
  for (;;) {
    if (redraw) f.draw();
    Input in = wait_edit_input();
    redraw = true;
    if (!in.key) {
      if (in.press < 0) {
        redraw = false;  // the mouse only moved
        continue;
      }
      int off = in.mcol - f.screen_col();
      std::int16_t rx = std::int16_t(in.mcol - (w ? w->x_base : 1) + 1);
      std::int16_t ry = std::int16_t(in.mrow - (w ? w->y_base : 1) + 1);
      if (in.press == 0 && in.mrow == f.screen_row() && off >= 0 && off <= f.n) {
        f.c = off;
        f.armed = false;
        continue;
      }
      if (!form) return Ending{kEsc, 0, 0, 0, false};
      if (in.press == 0) return Ending{1, rx, ry, 3, true};
      return Ending{0, rx, ry, 5, false};
    }
    const int a = in.ascii, s = in.scan;
    if (a == kEsc) return form ? Ending{0, kEsc, 0, 2, false} : Ending{kEsc, 0, 0, 0, false};
    if (a == kTab) return form ? Ending{0, kTab, 0, 2, true} : Ending{kTab, 0, 0, 0, true};
    if (a == kEnter)
      return form ? Ending{1, kEnter, 0, 2, true} : Ending{std::int16_t(s * 256 + kEnter), 0, 0, 0, true};
    if (a == 0 && (s == kScanUp || s == kScanDown)) return form ? Ending{1, 0, std::int16_t(s), 2, true} : Ending{0, 0, 0, 0, true};
    if (form && a == 0) {
      if (s == kScanLeft || s == kScanRight || s == kScanAltH) return Ending{1, 0, std::int16_t(s), 2, true};
      if (s == kScanAltF || s == kScanAltB) {
        f.edit_key(0, s == kScanAltF ? kScanRight : kScanLeft);
        continue;
      }
    }
    f.edit_key(a, s);
  }
}

// Bytes of a field's text buffer: what it holds and the terminating zero.
std::size_t field_bytes(std::int16_t len) { return std::size_t(std::clamp(len - 2, 0, kLineMax - 1) + 1); }

// Shows how a field ended, hides the cursor, copies an accepted text back
// and records the ending.
std::int16_t finish(WIND* w, std::int16_t col, std::int16_t row, char* text, std::int16_t len, const Ending& e,
                    char* work) {
  int n = std::clamp(len - 2, 0, kLineMax - 1);
  if (e.accept) {
    int end = n;
    while (end > 0 && work[end - 1] == ' ') --end;
    std::memcpy(text, work, std::size_t(end));
    text[end] = 0;
  }
  wxyprintf(w, col, row, 2, "%-*.*s", n, n, text);
  hide_cursor();
  record_event(1, e.result, e.rcx, e.rcy, e.rct, text);
  return e.result;
}
}  // namespace

int edit_draw(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, const char* text, std::int16_t pos,
              std::int16_t len1) {
  int n = std::max(len1 - 1, 0);
  wxyprintf(w, col, row, std::int16_t(attr | 0x1000), "%-*.*s", n, n, text);
  if (w) platform::screen().set_cursor(w->x_base + col - 1 + pos, w->y_base + row - 1);
  show_cursor();
  return 0;
}

std::int16_t wedit(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, char* text, std::int16_t pos,
                   std::int16_t len, std::int16_t /*insert*/) {
  std::int32_t r[4] = {};
  if (get_next_event(1, r, text, field_bytes(len))) return std::int16_t(r[0]);
  Ending e = run_edit(w, col, row, attr, text, pos, len, false, line);
  return finish(w, col, row, text, len, e, line);
}

std::int16_t ArgEdit(WIND* w, std::int16_t col, std::int16_t row, std::uint8_t attr, char* text, std::int16_t pos,
                     std::int16_t len, std::int16_t /*insert*/, std::int16_t* rcx, std::int16_t* rcy,
                     std::int16_t* rct) {
  std::int32_t r[4] = {};
  if (get_next_event(1, r, text, field_bytes(len))) {
    *rcx = std::int16_t(r[1]);
    *rcy = std::int16_t(r[2]);
    *rct = std::int16_t(r[3]);
    return std::int16_t(r[0]);
  }
  char work[kLineMax];
  Ending e = run_edit(w, col, row, attr, text, pos, len, true, work);
  *rcx = e.rcx;
  *rcy = e.rcy;
  *rct = e.rct;
  return finish(w, col, row, text, len, e, work);
}

}  // namespace win
