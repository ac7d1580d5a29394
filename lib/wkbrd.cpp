// Global key bindings and their legend line. Each of the three legends is
// kept ready as a row of cells and put on the screen in one copy when the
// held modifier changes.
#include "lib/wkbrd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/wcmd.h"
#include "lib/wframe.h"
#include "lib/whistory.h"
#include "lib/winit.h"
#include "lib/wio.h"
#include "platform/input.h"
#include "lib/wmouse.h"
#include "lib/wwind.h"

namespace win {

// Turns keys, mouse presses and replayed events into actions, and keeps the key legend in step
// with the held modifier. A turn of handle_input first serves a pending replay event, then a key,
// then a mouse press. A key passes through the keyboard window move, the snapshot key and the
// bindings before the active window gets it. All of these share the state in kbrd, which other
// code reaches through references bound to its members. Changing a binding only rebuilds legend
// rows in memory; draw_cmds puts one on the screen.
KbrdState kbrd;
// Scan codes of the letter keys a-z.
const std::int16_t ALTMAP[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Assigns into the existing object, so the references bound to its members, such as F_KEYS and
// move_dx, stay valid.
void kbrd_reset() { kbrd = KbrdState{}; }

namespace {
std::int16_t& move_dx = kbrd.move_dx;
std::int16_t& move_dy = kbrd.move_dy;

constexpr int kItemMax = 15;
constexpr int kLastCell = 78;   // legend items never go past column 79
constexpr int kItemsUpTo = 70;  // no item starts after column 71

// The binding of an input type (4 Ctrl, 8 Alt: letter; 16: F-key scan
// code), or null. The letter z has no binding of its own.
KBRD_CMD* binding_of(std::int16_t type, std::int16_t letter_or_scan) {
  // Scan code 60 (F2) gives F_KEYS[1]. Anything outside the tables falls through to null, which
  // callers take as "no binding".
  if (type == kCmdExt && letter_or_scan >= kScanF1 && letter_or_scan <= kScanF10)
    return &F_KEYS[letter_or_scan - kScanF1];
  if ((type == kCmdCtrl || type == kCmdAlt) && letter_or_scan >= 'a' && letter_or_scan < 'a' + kLetterKeys)
    return type == kCmdCtrl ? &CNTRL_KEYS[letter_or_scan - 'a'] : &ALT_KEYS[letter_or_scan - 'a'];
  return nullptr;
}

// One legend item at cell p: key_len key characters, then the name.
int draw_item(CELL* line, int p, const char* text, int key_len) {
  int k = 0;
  for (; text[k] && k < kItemMax && p + k <= kLastCell; ++k)
    line[p + k] = CELL{std::uint8_t(text[k]), k < key_len ? KEY_COLOR : KEY_NAME_COLOR};
  int end = p + k;
  // The returned cell is the blank after the item, or 79 when the item ran to the last allowed
  // cell; then no blank is written.
  if (end <= kLastCell) line[end] = CELL{' ', KEY_NAME_COLOR};
  return end;
}

using DrawFn = int (*)(std::int16_t, std::int16_t, const KBRD_CMD*);

// Cell i is column i + 1, and cell 0 stays blank. Each item starts one past the end of the
// previous one: "F1-Help" fills cells 1-7, draw returns 8, and the next item starts at 9. Deleted
// bindings (type 3) take no room, and bindings that no longer fit are left out.
void build_line(CELL* line, const KBRD_CMD* table, int n, DrawFn draw) {
  std::fill_n(line, 80, CELL{' ', KEY_COLOR});
  int p = 0;
  for (int i = 0; i < n; ++i) {
    if (table[i].type == 3) continue;
    p = draw(std::int16_t(p + 1), std::int16_t(i), &table[i]);
    if (p > kItemsUpTo) break;
  }
}

// An Alt scan code that is no letter becomes 0, for which binding_of returns null, so such a key
// is recorded as usual.
bool stops_recording(const CMD& k) {
  const KBRD_CMD* b = k.type == kCmdAlt ? binding_of(kCmdAlt, std::int16_t(alt_char(k.val))) : nullptr;
  return b && b->type == 2 && b->func == record_end;
}

// The snapshot key takes a picture of the screen as it is, before anything
// else sees the key: it works on every screen, whatever is bound.
bool snapshot_key(const CMD& k) {
  if (k.type != kCmdAlt || alt_char(k.val) != kSnapshotKey) return false;
  char base[64];
  if (snap_picture(base, sizeof base) == 0)
    popup_msg(0, "SCREEN SAVED IN %s.txt AND %s.html", base, base);
  else
    error_msg("CANNOT SAVE THE SCREEN IN %s.txt (%s)", base, std::strerror(errno));
  // The key counts as taken even when saving failed, so it does not go on to a binding or a
  // window.
  return true;
}

int draw_letter_item(CELL* line, char prefix, std::int16_t pos, std::int16_t index, const KBRD_CMD* b) {
  char text[32];
  std::snprintf(text, sizeof text, "%c-%c %.19s", prefix, 'a' + index, b->name);
  return draw_item(line, pos, text, 3);
}
}  // namespace

int kbrd_init() {
  for (KBRD_CMD* t : {F_KEYS, CNTRL_KEYS, ALT_KEYS}) {
    int n = t == F_KEYS ? kFKeys : kLetterKeys;
    std::fill_n(t, n, KBRD_CMD{});
  }
  return 0;
}

// Returns 0 and changes nothing when the key has no slot. The name is copied and cut to fit, but
// the window is kept as a bare pointer, so it must outlive the binding.
int assign_kbrd_cmd(std::int16_t in_type, std::int16_t in_val, const char* name, std::int16_t type, KbrdFn func,
                    WIND* w) {
  KBRD_CMD* b = binding_of(in_type, in_val);
  if (!b) return 0;
  b->type = type;
  b->func = func;
  b->wind = w;
  std::snprintf(b->name, sizeof b->name, "%s", name ? name : "");
  if (SHOW_KEYS) {
    update_f_cmd();
    update_cntrl_cmd();
    update_alt_cmd();
  }
  return 1;
}

// Type 3 keeps the key out of the legend and makes do_kbrd_cmd return 0, so the key passes on to
// the active window.
int delete_kbrd_cmd(std::int16_t in_type, std::int16_t in_val) {
  assign_kbrd_cmd(in_type, in_val, "", 3, nullptr, nullptr);
  return 0;
}

int do_kbrd_cmd(const CMD* k) {
  std::int16_t key = k->type == kCmdAlt ? std::int16_t(alt_char(k->val)) : k->val;
  KBRD_CMD* b = (k->type == kCmdAlt || k->type == kCmdCtrl || k->type == kCmdExt) ? binding_of(k->type, key) : nullptr;
  if (!b) return 0;
  if (b->type == 1) {
    wactive(b->wind);
    return 1;
  }
  if (b->type == 2) {
    // A type 2 binding without a function still takes the key.
    if (b->func) b->func(0);
    return 1;
  }
  return 0;
}

int draw_f_cmd(std::int16_t pos, std::int16_t index, const KBRD_CMD* b) {
  char text[32];
  if (b->name[0])
    std::snprintf(text, sizeof text, "F%d-%.19s", index + 1, b->name);
  else
    std::snprintf(text, sizeof text, "F%d-       ", index + 1);
  // "F10-" has four key characters, the other labels three.
  return draw_item(FLINE, pos, text, index == 9 ? 4 : 3);
}

int draw_cntrl_cmd(std::int16_t pos, std::int16_t index, const KBRD_CMD* b) {
  return draw_letter_item(CNTRLLINE, 'C', pos, index, b);
}

int draw_alt_cmd(std::int16_t pos, std::int16_t index, const KBRD_CMD* b) {
  return draw_letter_item(ALTLINE, 'A', pos, index, b);
}

int update_f_cmd() {
  build_line(FLINE, F_KEYS, kFKeys, draw_f_cmd);
  return 0;
}
int update_cntrl_cmd() {
  build_line(CNTRLLINE, CNTRL_KEYS, kLetterKeys, draw_cntrl_cmd);
  return 0;
}
int update_alt_cmd() {
  build_line(ALTLINE, ALT_KEYS, kLetterKeys, draw_alt_cmd);
  return 0;
}

int draw_cmds(std::int16_t kind) {
  // handle_input calls this every turn, so the row is copied only when the kind differs from the
  // one last shown.
  if (kind == OldType) return 0;
  const CELL* line = kind == kCmdCtrl ? CNTRLLINE : kind == kCmdAlt ? ALTLINE : kind == kCmdExt ? FLINE : nullptr;
  if (line) platform::screen().put_rect(1, KEYS_LINE, 80, KEYS_LINE, line);
  OldType = kind;
  return 0;
}

char alt_char(std::int16_t scan) {
  for (int i = 0; i < 26; ++i)
    if (ALTMAP[i] == scan) return char('a' + i);
  return 0;
}

// The inverse of alt_char, accepting either case: 'Q' becomes 'q' and gives ALTMAP[16], 0x10.
// Other characters give 0.
std::int16_t alt_val(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
  return (letter >= 'a' && letter <= 'z') ? ALTMAP[letter - 'a'] : 0;
}

// F-keys go to 0-9, Alt keys to 10-34 and Ctrl keys to 35-59; kbrd_copy_in must use the same
// order.
void kbrd_copy_out(KBRD_CMD out[kBindings]) {
  std::copy_n(F_KEYS, kFKeys, out);
  std::copy_n(ALT_KEYS, kLetterKeys, out + kFKeys);
  std::copy_n(CNTRL_KEYS, kLetterKeys, out + kFKeys + kLetterKeys);
}

// Restores the bindings only; the legend rows keep their old text until the update functions run.
void kbrd_copy_in(const KBRD_CMD in[kBindings]) {
  std::copy_n(in, kFKeys, F_KEYS);
  std::copy_n(in + kFKeys, kLetterKeys, ALT_KEYS);
  std::copy_n(in + kFKeys + kLetterKeys, kLetterKeys, CNTRL_KEYS);
}

int get_kbrd_input(CMD* k) {
  std::uint16_t code = platform::read_key();
  int ascii = code & 0xFF, scan = code >> 8;
  int shift = platform::shift_state() | platform::last_key_shift();
  // Ctrl wins when both modifiers are held. Control codes become letters: 0x2E03 with Ctrl has
  // ASCII 3, and 3 + 96 is 99, 'c'.
  if (shift & kShiftCtrl) *k = CMD{std::int16_t(ascii + 96), kCmdCtrl};
  else if (shift & kShiftAlt) *k = CMD{std::int16_t(scan), kCmdAlt};
  else if (ascii != 0) *k = CMD{std::int16_t(ascii), kCmdChar};
  else *k = CMD{std::int16_t(scan), kCmdExt};
  return 0;
}

// Alt+M starts the move and a second Alt+M commits the summed offset; a plain character cancels it
// with offset 0. Arrow keys change the offset while x_base and y_base stay the reference for the
// limits: with y_base 5, Up stops at move_dy -2, which is row 3. Other extended keys are swallowed
// during the move.
int kbrd_move_win(const CMD* k) {
  WIND* w = active;
  if (!w) return 0;
  if (k->type == kCmdAlt && alt_char(k->val) == 'm') {
    if (!kbrd_move_win_active) {
      kbrd_move_win_active = 1;
      move_dx = move_dy = 0;
      win_move(w, 0, 0, 1);
    } else {
      kbrd_move_win_active = 0;
      win_move(w, move_dx, move_dy, 0);
    }
    return 1;
  }
  if (!kbrd_move_win_active) return 0;
  if (k->type == kCmdExt) {
    switch (k->val) {
      case kScanUp: if (w->y_base + move_dy > 3) --move_dy; break;
      case kScanDown: if (w->y_base + w->n_lines + move_dy < 24) ++move_dy; break;
      case kScanLeft: if (w->x_base + move_dx > 2) --move_dx; break;
      case kScanRight: if (w->x_base + w->l_len + move_dx < 80) ++move_dx; break;
      default: break;
    }
    win_move(w, move_dx, move_dy, 1);
    return 1;
  }
  if (k->type == kCmdChar) {
    kbrd_move_win_active = 0;
    win_move(w, 0, 0, 0);
    return 1;
  }
  return 0;
}

int handle_input() {
  std::int32_t r[4] = {};
  if (get_next_event(5, r, nullptr)) {
    exec_handle_input_event(r);
    present();
    return 1;
  }
  cursor_mouse_xy(mouse_stat, 1);
  std::int16_t s = std::int16_t(platform::shift_state());
  if (SHOW_KEYS) draw_cmds((s & kShiftCtrl) ? kCmdCtrl : (s & kShiftAlt) ? kCmdAlt : kCmdExt);
  if (usr_fnc) usr_fnc(s);
  if (platform::key_waiting()) {
    CMD k;
    get_kbrd_input(&k);
    // Keys taken by the window move return here, before record_event, so they are not recorded as
    // keys.
    if (kbrd_move_win(&k)) return 1;
    // The key that stops a recording is not part of it.
    if (!stops_recording(k)) record_event(5, 2, k.val, k.type, 0, nullptr);
    if (snapshot_key(k) || do_kbrd_cmd(&k)) {
      present();
      return 1;
    }
    if (active)
      wcmd(active, k);
    else if (usr_kbrd_fnc)
      usr_kbrd_fnc(&k);
  } else {
    std::int16_t right;
    if ((mouse_stat[2] & 1) && is_mouse_press(0))
      right = 0;
    else if ((mouse_stat[2] & 2) && is_mouse_press(1))
      right = 1;
    else
      right = -1;
    if (right < 0) {
      present();
      return 0;
    }
    // Recorded before it is acted on, so that events the command itself records, such as a menu
    // choice, follow it in the history.
    record_event(5, 1, mouse_stat[0], mouse_stat[1], right, nullptr);
    do_mouse_cmd(mouse_stat[0], mouse_stat[1], right);
  }
  present();
  return 1;
}

// Events hold a kind in r[0] and its values after it, as handle_input records them: kind 1 is
// column, row and button, kind 2 is key value and type.
int exec_handle_input_event(const std::int32_t r[4]) {
  switch (r[0]) {
    case 1:
      do_mouse_cmd(std::int16_t(r[1]), std::int16_t(r[2]), std::int16_t(r[3]));
      break;
    case 2: {
      CMD k{std::int16_t(r[1]), std::int16_t(r[2])};
      if (!snapshot_key(k) && !do_kbrd_cmd(&k)) wcmd(active, k);
      break;
    }
    case 3: {
      // r[3] packs a point on the window's frame as row * 256 + column: 1290 is column 10, row 5.
      WIND* w = win_on_frame(std::int16_t(r[3] % 256), std::int16_t(r[3] / 256));
      if (!w) {
        // The replay ends here: the popup must not take the next event as its answer.
        stop_play();
        error_msg("history execution stoped: bad position of window to move");
      } else {
        win_move(w, std::int16_t(r[1]), std::int16_t(r[2]), 0);
      }
      break;
    }
    case 4:
      if (usr_fnc) usr_fnc(std::int16_t(r[1]));
      break;
    default:
      break;
  }
  return 0;
}

// Returns 0 for a key, which is discarded, or a right press. A left press gives row * 100 +
// column, so column 12 of row 5 is 512. It reads the mouse into its own array, leaving mouse_stat
// alone.
int wait_for_key(std::int16_t display) {
  std::int16_t st[3];
  for (;;) {
    if (platform::key_waiting()) {
      platform::read_key();
      return 0;
    }
    if (cursor_mouse_xy(st, display)) {
      if ((st[2] & 1) && is_mouse_press(0)) return st[1] * 100 + st[0];
      if ((st[2] & 2) && is_mouse_press(1)) return 0;
      // After a mouse change the loop looks again at once; it sleeps only when neither key nor
      // mouse had news.
      continue;
    }
    wait_input();
  }
}

}  // namespace win
