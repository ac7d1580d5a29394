// Frames, fills, the error beep, and the modal popups and prompt. A popup
// that is asked for while another one waits (work done during the wait) is
// kept and shown right after the first one is answered.
#include "lib/wframe.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/wedit.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "platform/sound.h"
#include "platform/input.h"
#include "lib/wmouse.h"
#include "lib/wwind.h"
#include "platform/clock.h"

namespace win {
namespace {
// Upper limits for the fixed row and column arrays in win_draw_frame; larger frames are cut to
// fit.
constexpr int kFrameMaxW = 160, kFrameMaxH = 48, kTitleMax = 80;
char (&popup_buff)[kPopupBuf] = frames.popup_buff;
char (&popup_save_buff)[kPopupBuf] = frames.popup_save_buff;

platform::Screen& scr() { return platform::screen(); }

// An index outside the table falls back to style 0.
const FRAME& frame_style(int i) { return win_frame[(i >= 0 && i < 4) ? i : 0]; }

struct Rect {
  int x, y, x1, y1;
  // Both corners are inclusive: columns 10 to 12 and rows 5 to 6 make 6 cells. A reversed
  // rectangle can give a negative count, which save_rect turns into an empty copy.
  int cells() const { return (x1 - x + 1) * (y1 - y + 1); }
};

std::vector<CELL> save_rect(const Rect& r) {
  std::vector<CELL> v(std::size_t(std::max(r.cells(), 0)));
  if (!v.empty()) scr().get_rect(r.x, r.y, r.x1, r.y1, v.data());
  return v;
}

void put_rect(const Rect& r, const std::vector<CELL>& v) {
  if (!v.empty()) scr().put_rect(r.x, r.y, r.x1, r.y1, v.data());
}

// Waits for the answer to a popup: 'y'/'Y' is yes, any other key no; a
// left press answers with the number of left presses, a right press no.
std::int16_t popup_wait() {
  std::int16_t st[3];
  for (;;) {
    // Keys are looked at before the mouse. An extended key has a low byte of 0 and so counts as
    // no.
    if (platform::key_waiting()) {
      int c = platform::read_key() & 0xFF;
      return (c == 'y' || c == 'Y') ? 1 : 0;
    }
    if (MOUSE_ON) {
      cursor_mouse_xy(st, 1);
      if (int left = is_mouse_press(0)) return std::int16_t(left);
      if (is_mouse_press(1)) return 0;
    }
    wait_input();
  }
}

std::int16_t show_popup(std::int16_t kind) {
  const WIND_INIT& wi = kind == 1 ? error_wi : msg_wi;
  const char* title = kind == 1 ? "ERROR" : nullptr;
  // From here on a popup_msg call made during the wait keeps its text instead of opening a second
  // popup.
  msg_active = 1;
  int n = 0, w = 0, cur = 0;
  for (const char* s = popup_buff; *s; ++s) {
    if (*s == '\n') {
      ++n;
      // A line ended by a newline counts one cell more than its text, while the last line counts
      // only its characters.
      w = std::max(w, cur + 1);
      cur = 0;
    } else {
      ++cur;
    }
  }
  // At the widest, 76, x is 1 and x1 is 78, so the shadow ends exactly in column 80. The minimum
  // of 14 leaves room for the key hint: x is 32 and x1 is 47.
  w = std::clamp(std::max(w, cur), 14, 76);
  int x = (80 - w) / 2 - 1, x1 = x + w + 1;
  // n counts newlines, so a one-line text without one gets rows 10 to 12. An error popup is one
  // row taller.
  int y = (25 - n) / 2 - 2, y1 = y + n + 2;
  if (kind == 1) ++y1;

  // The pointer comes off before the screen is saved, as under a menu:
  // putting the screen back must not bring back a pointer cell.
  std::int16_t st[3];
  cursor_mouse_xy(st, 0);
  // The shadow is the popup's area moved two columns right and one row down; under spans both, so
  // one copy restores everything.
  Rect under{x, y, x1 + 2, y1 + 1}, shadow{x + 2, y + 1, x1 + 2, y1 + 1};
  // Taken before the shadow is painted, or the dark colours would come back when the popup closes.
  std::vector<CELL> saved = save_rect(under);
  std::vector<CELL> sh = save_rect(shadow);
  // Only the colours change, so the text beneath stays readable in the shadow.
  for (CELL& c : sh) c.attr = 0x08;
  put_rect(shadow, sh);

  // The frame colour is global, so it is swapped just for the opening and put back before other
  // windows can be drawn with it.
  std::int16_t keep = FRAME_ACTIVE_COLOR;
  FRAME_ACTIVE_COLOR = wi.f_clr;
  WIND* win = wopen(0, &wi, title, std::int16_t(x), std::int16_t(y), std::int16_t(x1), std::int16_t(y1));
  FRAME_ACTIVE_COLOR = keep;
  wprintf(win, 1, "%s", popup_buff);
  // Written on the bottom frame row, so it has to follow wopen, which would otherwise draw over
  // it.
  if (win) scr().write_text(x + 2, y1, "Hit any key", wi.n_clr);
  // On the terminal before the tone and the pause, not when the wait begins.
  present();
  errorsound();
  platform::wait_ms(600);

  std::int16_t answer = 0;
  std::int32_t r[4] = {};
  // An answer from the event history replaces the wait. With none, popup_no_input leaves the
  // answer at 0, which means no.
  if (get_next_event(4, r, nullptr))
    answer = std::int16_t(r[0]);
  else if (!popup_no_input)
    answer = popup_wait();

  // The window closes first; putting back the saved area afterwards also removes the shadow, which
  // lies outside the window.
  wclose(win);
  put_rect(under, saved);
  return answer;
}
}  // namespace

FRAME win_frame[4] = {
    {0xB3, 0xC4, 0xDA, 0xC0, 0xBF, 0xD9},
    {0xBA, 0xCD, 0xC9, 0xC8, 0xBB, 0xBC},
    {0xBA, 0xC4, 0xD6, 0xD3, 0xB7, 0xBD},
    {0xB3, 0xCD, 0xD5, 0xD4, 0xB8, 0xBE},
};
FrameState frames;

// Assigns in place, so the popup buffer references above stay bound to the live state.
void frame_state_reset() { frames = FrameState{}; }

WIND_INIT msg_wi{0x70, 0x74, 0x7F};
WIND_INIT error_wi{0x4F, 0x4F, 0x4F};
WIND_INIT prompt_colors{0x7F, 0xF1, 0x74};


int win_draw_frame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                   std::uint8_t attr, const char* title) {
  int W = std::min(right - left + 1, kFrameMaxW), H = std::min(bottom - top + 1, kFrameMaxH);
  // A frame needs two rows and two columns for its corners; anything smaller draws nothing.
  if (W < 2 || H < 2) return 0;
  // Recomputed because the size may have been cut, so the rectangles match the cells prepared for
  // them.
  right = std::int16_t(left + W - 1);
  bottom = std::int16_t(top + H - 1);
  const FRAME& f = frame_style(dframe);
  auto g = [&](std::int16_t glyph) { return CELL{std::uint8_t(glyph & 0xFF), attr}; };
  std::array<CELL, kFrameMaxW> row;
  std::fill_n(row.begin(), W, g(f.F_HOR));
  row[0] = g(f.F_LU);
  row[std::size_t(W - 1)] = g(f.F_RU);
  scr().put_rect(left, top, right, top, row.data());
  row[0] = g(f.F_LD);
  row[std::size_t(W - 1)] = g(f.F_RD);
  scr().put_rect(left, bottom, right, bottom, row.data());
  // With just two rows there are no side cells between the corners.
  if (H > 2) {
    std::array<CELL, kFrameMaxH> col;
    std::fill_n(col.begin(), H - 2, g(f.F_VER));
    scr().put_rect(left, top + 1, left, bottom - 1, col.data());
    scr().put_rect(right, top + 1, right, bottom - 1, col.data());
  }
  if (title && *title) {
    int n = int(std::min(std::strlen(title), std::size_t(kTitleMax)));
    // Drawn last, over the top edge. In a frame 20 wide a title of 5 characters starts 7 cells
    // from the left.
    scr().write_text(left + (W - n) / 2, top, std::string_view(title, std::size_t(n)), attr);
  }
  return 0;
}

int win_fill(std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1, std::uint8_t ch,
             std::uint8_t attr) {
  // One prepared row is reused for each line, so the width is limited to its 80 cells. A reversed
  // range in either direction draws nothing.
  int W = std::min(x1 - x + 1, 80);
  if (W <= 0) return 0;
  std::array<CELL, 80> row;
  row.fill(CELL{ch, attr});
  for (int r = y; r <= y1; ++r) scr().put_rect(x, r, x + W - 1, r, row.data());
  return 0;
}

int win_cls(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint8_t attr) {
  return win_fill(left, top, right, bottom, ' ', attr);
}

int win_fill_backg(std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1) {
  return win_fill(x, y, x1, y1, 0xB1, (MONO_CARD || force_mono_mode) ? 0x0F : 0x71);
}

int win_init(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, const char* title,
             std::uint8_t attr, std::int16_t frame, std::uint8_t frame_attr) {
  if (frame) {
    // With a frame only the inside is cleared, since win_draw_frame writes the border cells
    // itself.
    win_cls(std::int16_t(left + 1), std::int16_t(top + 1), std::int16_t(right - 1), std::int16_t(bottom - 1), attr);
    win_draw_frame(left, top, right, bottom, frame_attr, title);
  } else {
    win_cls(left, top, right, bottom, attr);
  }
  return 0;
}

int errorsound() {
  if (ERROR_SOUND) platform::tone_wait(500, 250);
  return 0;
}

std::int16_t popup_msg(std::int16_t kind, const char* fmt, ...) {
  // Formatted into a local buffer first, because popup_buff may belong to a popup on screen and
  // the arguments may point into popup_save_buff. Longer text is cut to fit.
  char text[kPopupBuf];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // There is one slot: a further popup during the same wait replaces the kept one. The caller gets
  // 0 at once, before the user has seen the message.
  if (msg_active) {
    msg_active = 2;
    save_type = kind;
    std::memcpy(popup_save_buff, text, sizeof text);
    return 0;
  }
  std::memcpy(popup_buff, text, sizeof text);
  std::int16_t answer = show_popup(kind);
  if (msg_active == 2) {
    // Must be cleared before the call, or the kept popup would be stored again instead of shown.
    // Its answer is dropped, since its caller has already returned.
    msg_active = 0;
    popup_msg(save_type, "%s", popup_save_buff);
  }
  msg_active = 0;
  record_event(4, answer, 0, 0, 0, nullptr);
  return answer;
}

int error_msg(const char* fmt, ...) {
  char text[400];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // Passed through "%s" so that a percent sign in the finished text is not read as a format.
  popup_msg(1, "%s", text);
  return 0;
}

std::int16_t wprompt_str(const char* question, char* value, std::int16_t len, std::int16_t same_line) {
  constexpr int kLineBreak = 70;
  // b counts line breaks, including one for each run of 70 characters, m is the longest line and
  // cur the current one.
  int b = 0, m = 0, cur = 0;
  for (const char* s = question; *s; ++s) {
    if (*s == '\n') {
      ++b;
      m = std::max(m, cur);
      cur = 0;
    } else if (++cur == kLineBreak) {
      ++b;
      m = std::max(m, cur);
      cur = 0;
    }
  }
  m = std::max(m, cur);
  int width, field_col;
  // Question and field share a row only if both fit: a question of 10 characters and len 12 give a
  // width of 24 and a field at column 14.
  if (same_line && b == 0 && m + len + 2 <= kLineBreak) {
    width = m + len + 2;
    field_col = int(std::strlen(question)) + 4;
  } else {
    // The field gets a row of its own below the question, so the window grows by one row.
    ++b;
    width = std::max(m, len + 6);
    field_col = 6;
  }
  int x = (80 - width) / 2 - 2, x1 = x + width + 1;
  int y = (25 - b) / 2 - 2, y1 = y + b + 4;
  WIND* w = wopen(1, &prompt_colors, nullptr, std::int16_t(x), std::int16_t(y), std::int16_t(x1), std::int16_t(y1));
  win_print_frame(w, 'n');
  // Question lines start at row 2 and the field sits at row b + 2: the same row for a shared line,
  // row 3 under a one-line question.
  int row = 2;
  for (const char* s = question; *s; ++row) {
    const char* e = std::strchr(s, '\n');
    int n = e ? int(e - s) : int(std::strlen(s));
    wxyprintf(w, 1, std::int16_t(row), 0x1070, "%.*s", n, s);
    s = e ? e + 1 : s + n;
  }
  // value is edited in place and keeps its old text on Escape. The result is wedit's own ending
  // code, so the caller can tell Escape (27) from Enter.
  std::int16_t r = wedit(w, std::int16_t(field_col), std::int16_t(b + 2), 0x1E, value, 0, len, 1);
  wclose(w);
  return r;
}

}  // namespace win
