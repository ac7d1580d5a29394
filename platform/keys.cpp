// PC key tables and the terminal sequence decoder.
#include "platform/keys.h"

#include <array>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// Scan codes of the letter keys a-z (PC keyboard, scan code set 1).
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct CharScan {
  char ch;
  std::uint8_t scan;
};
// Scan codes of the other printable characters (US layout; a shifted
// character has the scan code of its key).
constexpr CharScan kCharScan[] = {
    {'1', 2},  {'!', 2},   {'2', 3},  {'@', 3},  {'3', 4},  {'#', 4},  {'4', 5},  {'$', 5},  {'5', 6},
    {'%', 6},  {'6', 7},   {'^', 7},  {'7', 8},  {'&', 8},  {'8', 9},  {'*', 9},  {'9', 10}, {'(', 10},
    {'0', 11}, {')', 11},  {'-', 12}, {'_', 12}, {'=', 13}, {'+', 13}, {'[', 26}, {'{', 26}, {']', 27},
    {'}', 27}, {';', 39},  {':', 39}, {'\'', 40}, {'"', 40}, {'`', 41}, {'~', 41}, {'\\', 43}, {'|', 43},
    {',', 51}, {'<', 51},  {'.', 52}, {'>', 52}, {'/', 53}, {'?', 53}, {' ', 57},
};

// Control codes that are not Ctrl+letter, and the keys that send them (the
// terminal sends DEL, sometimes BS, for Backspace; LF is Ctrl+Enter).
struct ControlKey {
  std::uint8_t code;
  Key key;
};
constexpr ControlKey kControlKeys[] = {
    {0, {0, 3, kShiftCtrl}},     {8, {8, scan::Backspace}},  {127, {8, scan::Backspace}},
    {9, {9, scan::Tab}},         {10, {10, scan::Enter, kShiftCtrl}}, {13, {13, scan::Enter}},
    {27, {27, scan::Esc}},       {28, {28, 43, kShiftCtrl}}, {29, {29, 27, kShiftCtrl}},
    {30, {30, 7, kShiftCtrl}},   {31, {31, 12, kShiftCtrl}},
};

// Shifted characters of the US layout, for kitty key events that carry
// neither the text nor the shifted key.
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";

constexpr std::array<std::uint8_t, 128> make_scan_table() {
  std::array<std::uint8_t, 128> t{};
  for (int i = 0; i < 26; ++i) {
    t[std::size_t('a' + i)] = kLetterScan[i];
    t[std::size_t('A' + i)] = kLetterScan[i];
  }
  for (const CharScan& c : kCharScan) t[std::uint8_t(c.ch)] = c.scan;
  return t;
}
constexpr std::array<std::uint8_t, 128> kScanOf = make_scan_table();

// How a key changes with Shift, Ctrl and Alt. 0 in a column: the general
// rule (Ctrl: letters become codes 1-26; Alt: ASCII 0 with the key's scan
// code, the digit row 120-131; Shift: no change).
struct Combo {
  std::uint8_t scan;
  std::uint8_t shift_scan;
  std::uint8_t ctrl_ascii, ctrl_scan;
  std::uint8_t alt_scan;
};
constexpr Combo kCombos[] = {
    {scan::F1, 84, 0, 94, 104},      {scan::F2, 85, 0, 95, 105},     {scan::F3, 86, 0, 96, 106},
    {scan::F4, 87, 0, 97, 107},      {scan::F5, 88, 0, 98, 108},     {scan::F6, 89, 0, 99, 109},
    {scan::F7, 90, 0, 100, 110},     {scan::F8, 91, 0, 101, 111},    {scan::F9, 92, 0, 102, 112},
    {scan::F10, 93, 0, 103, 113},    {scan::F11, 135, 0, 137, 139},  {scan::F12, 136, 0, 138, 140},
    {scan::Home, 0, 0, 119, 151},    {scan::Up, 0, 0, 141, 152},     {scan::PgUp, 0, 0, 132, 153},
    {scan::Left, 0, 0, 115, 155},    {scan::Right, 0, 0, 116, 157},  {scan::End, 0, 0, 117, 159},
    {scan::Down, 0, 0, 145, 160},    {scan::PgDn, 0, 0, 118, 161},   {scan::Ins, 0, 0, 146, 162},
    {scan::Del, 0, 0, 147, 163},     {scan::Tab, scan::Tab, 0, 148, 165},
    {scan::Enter, 0, 10, 28, 0},     {scan::Backspace, 0, 127, 14, 0}, {scan::Esc, 0, 27, 1, 0},
    {26, 0, 27, 26, 0} /* [ */,      {27, 0, 29, 27, 0} /* ] */,     {43, 0, 28, 43, 0} /* \ */,
    {7, 0, 30, 7, 0} /* 6 ^ */,      {12, 0, 31, 12, 0} /* - _ */,   {3, 0, 0, 3, 0} /* 2 @ */,
};

const Combo* combo_of(std::uint8_t sc) {
  for (const Combo& c : kCombos)
    if (c.scan == sc) return &c;
  return nullptr;
}

struct TermKeyPc {
  TermKey key;
  Key pc;
};
constexpr TermKeyPc kTermKeys[] = {
    {TermKey::F1, {0, scan::F1}},        {TermKey::F2, {0, scan::F2}},      {TermKey::F3, {0, scan::F3}},
    {TermKey::F4, {0, scan::F4}},        {TermKey::F5, {0, scan::F5}},      {TermKey::F6, {0, scan::F6}},
    {TermKey::F7, {0, scan::F7}},        {TermKey::F8, {0, scan::F8}},      {TermKey::F9, {0, scan::F9}},
    {TermKey::F10, {0, scan::F10}},      {TermKey::F11, {0, scan::F11}},    {TermKey::F12, {0, scan::F12}},
    {TermKey::Up, {0, scan::Up}},        {TermKey::Down, {0, scan::Down}},  {TermKey::Left, {0, scan::Left}},
    {TermKey::Right, {0, scan::Right}},  {TermKey::Home, {0, scan::Home}},  {TermKey::End, {0, scan::End}},
    {TermKey::Ins, {0, scan::Ins}},      {TermKey::Del, {0, scan::Del}},    {TermKey::PgUp, {0, scan::PgUp}},
    {TermKey::PgDn, {0, scan::PgDn}},    {TermKey::Enter, {13, scan::Enter}}, {TermKey::Tab, {9, scan::Tab}},
    {TermKey::BackTab, {0, scan::Tab, kShiftShift}}, {TermKey::Backspace, {8, scan::Backspace}},
    {TermKey::Esc, {27, scan::Esc}},
};

// Final bytes of CSI / SS3 function-key sequences.
struct FinalKey {
  char final;
  TermKey key;
};
constexpr FinalKey kCsiFinals[] = {
    {'A', TermKey::Up},  {'B', TermKey::Down}, {'C', TermKey::Right}, {'D', TermKey::Left},
    {'H', TermKey::Home}, {'F', TermKey::End}, {'P', TermKey::F1},    {'Q', TermKey::F2},
    {'R', TermKey::F3},  {'S', TermKey::F4},   {'Z', TermKey::BackTab}, {'M', TermKey::Enter},
};
// CSI n ~ (vt220 style; kitty uses the same numbers).
struct TildeKey {
  int n;
  TermKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, TermKey::Home},  {2, TermKey::Ins},  {3, TermKey::Del},  {4, TermKey::End},   {5, TermKey::PgUp},
    {6, TermKey::PgDn},  {7, TermKey::Home}, {8, TermKey::End},  {11, TermKey::F1},   {12, TermKey::F2},
    {13, TermKey::F3},   {14, TermKey::F4},  {15, TermKey::F5},  {17, TermKey::F6},   {18, TermKey::F7},
    {19, TermKey::F8},   {20, TermKey::F9},  {21, TermKey::F10}, {23, TermKey::F11},  {24, TermKey::F12},
};
// SS3 keypad characters (application keypad mode).
constexpr std::string_view kSs3Keypad = "jklmnopqrstuvwxyX";
constexpr std::string_view kSs3Chars = "*+,-./0123456789=";

// Kitty key codes (private-use area) that matter here.
constexpr int kKittyLeftCtrl = 57442, kKittyRightCtrl = 57448;
constexpr int kKittyLeftAlt = 57443, kKittyRightAlt = 57449;
constexpr int kKittyPrivateFirst = 57344, kKittyPrivateLast = 63743;
struct KittyKey {
  int code;
  TermKey key;  // None: a character
  char ch;
};
constexpr KittyKey kKittyKeys[] = {
    {13, TermKey::Enter, 0},      {9, TermKey::Tab, 0},        {27, TermKey::Esc, 0},
    {127, TermKey::Backspace, 0}, {8, TermKey::Backspace, 0},  {57399, TermKey::None, '0'},
    {57400, TermKey::None, '1'},  {57401, TermKey::None, '2'}, {57402, TermKey::None, '3'},
    {57403, TermKey::None, '4'},  {57404, TermKey::None, '5'}, {57405, TermKey::None, '6'},
    {57406, TermKey::None, '7'},  {57407, TermKey::None, '8'}, {57408, TermKey::None, '9'},
    {57409, TermKey::None, '.'},  {57410, TermKey::None, '/'}, {57411, TermKey::None, '*'},
    {57412, TermKey::None, '-'},  {57413, TermKey::None, '+'}, {57414, TermKey::Enter, 0},
    {57415, TermKey::None, '='},  {57417, TermKey::Left, 0},   {57418, TermKey::Right, 0},
    {57419, TermKey::Up, 0},      {57420, TermKey::Down, 0},   {57421, TermKey::PgUp, 0},
    {57422, TermKey::PgDn, 0},    {57423, TermKey::Home, 0},   {57424, TermKey::End, 0},
    {57425, TermKey::Ins, 0},     {57426, TermKey::Del, 0},
};

// Terminal mouse buttons are 0 left, 1 middle, 2 right (3: none); the
// driver's are 0 left, 1 right, 2 middle, held as bits 0, 1, 2.
constexpr int kPcButton[3] = {0, 2, 1};
constexpr int kHeldBit[4] = {1, 4, 2, 0};

// The key of a character from the terminal (Unicode).
Key key_of_char(char32_t c) {
  if (c < 0x80) return char_key(std::uint8_t(c));
  int cp = unicode_to_cp437(c);
  return char_key(cp < 0 ? std::uint8_t('?') : std::uint8_t(cp));
}

// Parameters of a CSI sequence: fields split at ';', sub-fields at ':'.
struct Params {
  std::vector<std::vector<int>> f;  // -1: empty
  explicit Params(std::string_view s) {
    f.emplace_back();
    int v = -1;
    for (char c : s) {
      if (c >= '0' && c <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
        if (v > 1'000'000) v = 1'000'000;
      } else if (c == ':' || c == ';') {
        f.back().push_back(v);
        v = -1;
        if (c == ';') f.emplace_back();
      }
    }
    f.back().push_back(v);
  }
  int get(std::size_t i, std::size_t j, int dflt) const {
    if (i >= f.size() || j >= f[i].size() || f[i][j] < 0) return dflt;
    return f[i][j];
  }
  // Terminal modifier bits of field i (the parameter minus one).
  std::uint8_t mods(std::size_t i) const {
    int m = get(i, 0, 1) - 1;
    return std::uint8_t(m < 0 ? 0 : m & (kModShift | kModAlt | kModCtrl));
  }
  bool release(std::size_t i) const { return get(i, 1, 1) == 3; }
};

}  // namespace

Key char_key(std::uint8_t c) {
  for (const ControlKey& k : kControlKeys)
    if (k.code == c) return k.key;
  if (c < 27) return Key{c, kLetterScan[c - 1], kShiftCtrl};
  if (c < 0x80) return Key{c, kScanOf[c], 0};
  return Key{c, 0, 0};
}

Key term_key(TermKey k, std::uint8_t mods) {
  for (const TermKeyPc& t : kTermKeys)
    if (t.key == k) return with_mods(t.pc, mods);
  return Key{};
}

Key with_ctrl(Key k) {
  k.shift |= kShiftCtrl;
  if ((k.ascii >= 'a' && k.ascii <= 'z') || (k.ascii >= 'A' && k.ascii <= 'Z')) {
    k.ascii &= 0x1F;
    return k;
  }
  if (const Combo* c = combo_of(k.scan); c && c->ctrl_scan) {
    k.ascii = c->ctrl_ascii;
    k.scan = c->ctrl_scan;
  }
  return k;
}

Key with_alt(Key k) {
  k.shift |= kShiftAlt;
  if (k.scan == 0) return k;  // a character no key makes: Alt cannot change it
  const Combo* c = combo_of(k.scan);
  if (c && c->alt_scan) k.scan = c->alt_scan;
  else if (k.ascii && k.scan >= 2 && k.scan <= 13) k.scan = std::uint8_t(k.scan + 118);  // digit row
  k.ascii = 0;
  return k;
}

Key with_shift(Key k) {
  k.shift |= kShiftShift;
  if (k.ascii == 0 || k.scan == scan::Tab)
    if (const Combo* c = combo_of(k.scan); c && c->shift_scan) {
      k.ascii = 0;
      k.scan = c->shift_scan;
    }
  return k;
}

Key with_mods(Key k, std::uint8_t mods) {
  if (mods & kModCtrl) {
    k = with_ctrl(k);
    if (mods & kModAlt) k.shift |= kShiftAlt;
    return k;
  }
  if (mods & kModAlt) return with_alt(k);
  if (mods & kModShift) return with_shift(k);
  return k;
}

// ---- Decoder ----

void KeyDecoder::emit_key(Key k, std::deque<InputEvent>& out) { out.push_back(InputEvent::of(k)); }

void KeyDecoder::emit_held_change(std::uint8_t before, std::deque<InputEvent>& out) {
  if (held_() != before) out.push_back(InputEvent::held_now(held_()));
}

std::uint8_t KeyDecoder::held_() const {
  return std::uint8_t(((ctrl_l_ || ctrl_r_) ? kShiftCtrl : 0) | ((alt_l_ || alt_r_) ? kShiftAlt : 0));
}

void KeyDecoder::feed_char(char32_t c, std::deque<InputEvent>& out) {
  switch (state_) {
    case State::Ground:
      if (c == 27) {
        state_ = State::Esc;
        meta_ = false;
      } else {
        emit_key(key_of_char(c), out);
      }
      return;
    case State::Esc:
      if (c == '[' || c == 'O') {
        state_ = c == '[' ? State::Csi : State::Ss3;
        seq_.clear();
      } else if (c == 27) {
        // ESC ESC is two Esc presses typed quickly, unless a sequence
        // follows (ESC before a function key's sequence is Alt). A third
        // ESC settles the first two as Escs and starts afresh, so Esc Esc
        // and a function key read together stay three keys.
        if (meta_) {
          emit_key(char_key(27), out);
          emit_key(char_key(27), out);
        }
        meta_ = !meta_;
      } else {
        if (meta_) emit_key(char_key(27), out);
        state_ = State::Ground;
        meta_ = false;
        emit_key(with_alt(key_of_char(c)), out);
      }
      return;
    case State::Skip:
      if (c >= 0x20 && c <= 0x3F) return;
      state_ = State::Ground;
      if (c < 0x40 || c > 0x7E) feed_char(c, out);
      return;
    case State::X10:
      // CSI M and three bytes: button + 32, column + 32, row + 32.
      seq_ += char(c > 0xFF ? 0xFF : c);
      if (seq_.size() == 3) {
        state_ = State::Ground;
        x10_mouse(out);
      }
      return;
    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && c == 'M' && seq_.empty()) {
        if (meta_) emit_key(char_key(27), out);  // Esc, then a click
        meta_ = false;
        state_ = State::X10;
        return;
      }
      if (c >= 0x20 && c <= 0x3F) {
        seq_ += char(c);
        if (seq_.size() > 64) {  // no terminal sends this: noise, skipped to its end
          ++bad_;
          state_ = State::Skip;
          seq_.clear();
          meta_ = false;
        }
      } else if (c >= 0x40 && c <= 0x7E) {
        State was = state_;
        state_ = State::Ground;
        if (was == State::Csi) {
          csi(char(c), out);
        } else {
          // SS3: cursor and function keys, or the application keypad.
          Params p(seq_);
          std::uint8_t mods = std::uint8_t(p.mods(p.f.size() - 1) | (meta_ ? kModAlt : 0));
          std::size_t kp = kSs3Keypad.find(char(c));
          if (kp != std::string_view::npos) {
            emit_key(with_mods(char_key(std::uint8_t(kSs3Chars[kp])), mods), out);
          } else {
            bool found = false;
            for (const FinalKey& f : kCsiFinals)
              if (f.final == char(c)) {
                emit_key(term_key(f.key, mods), out);
                found = true;
              }
            if (!found) ++bad_;
          }
        }
        meta_ = false;
      } else {
        abandon(out);
        feed_char(c, out);
      }
      return;
  }
}

void KeyDecoder::abandon(std::deque<InputEvent>& out) {
  // What looked like a sequence was typed: ESC + '[' is Alt+[, the rest keys.
  if (meta_) emit_key(char_key(27), out);
  emit_key(with_alt(char_key(state_ == State::Ss3 ? 'O' : '[')), out);
  std::string rest;
  rest.swap(seq_);
  state_ = State::Ground;
  meta_ = false;
  for (char ch : rest) emit_key(char_key(std::uint8_t(ch)), out);
}

void KeyDecoder::flush(std::deque<InputEvent>& out) {
  if (state_ == State::Esc) {
    if (meta_) emit_key(char_key(27), out);
    emit_key(char_key(27), out);
    state_ = State::Ground;
    meta_ = false;
  } else if (state_ == State::Skip || state_ == State::X10) {
    if (state_ == State::X10) ++bad_;  // a mouse report cut short
    state_ = State::Ground;
    seq_.clear();
  } else if (state_ != State::Ground) {
    abandon(out);
  }
  if (utf8_need_) {
    utf8_.clear();
    utf8_need_ = 0;
    emit_key(char_key('?'), out);
  }
}

void KeyDecoder::feed_key(TermKey k, std::uint8_t mods, std::deque<InputEvent>& out) {
  if (state_ == State::Esc) {
    // Curses took the key's own ESC: one ESC before it is Alt, two are
    // Esc presses (as in feed_char).
    if (meta_) {
      emit_key(char_key(27), out);
      emit_key(char_key(27), out);
    } else {
      mods |= kModAlt;
    }
    state_ = State::Ground;
    meta_ = false;
  } else if (state_ != State::Ground) {
    abandon(out);
  }
  emit_key(term_key(k, mods), out);
}

void KeyDecoder::feed_bytes(std::string_view bytes, std::deque<InputEvent>& out) {
  for (unsigned char b : bytes) {
    if (utf8_need_) {
      if ((b & 0xC0) == 0x80) {
        utf8_ += char(b);
        if (--utf8_need_ == 0) {
          char32_t u = char32_t(std::uint8_t(utf8_[0]) & (0x3F >> (utf8_.size() - 1)));
          for (std::size_t i = 1; i < utf8_.size(); ++i) u = (u << 6) | (std::uint8_t(utf8_[i]) & 0x3F);
          utf8_.clear();
          feed_char(u, out);
        }
        continue;
      }
      // A broken character: count it as one unknown character.
      utf8_.clear();
      utf8_need_ = 0;
      feed_char(U'?', out);
    }
    if (b < 0x80) {
      feed_char(b, out);
    } else if (b >= 0xC2 && b <= 0xF4) {
      utf8_ = char(b);
      utf8_need_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    } else {
      feed_char(U'?', out);
    }
  }
}

void KeyDecoder::sync_mods(std::uint8_t mods, std::deque<InputEvent>& out) {
  // A key event tells which modifiers are down; a release of Ctrl or Alt
  // that never came (focus moved away) is caught up here. Never sets.
  std::uint8_t before = held_();
  if (!(mods & kModCtrl)) ctrl_l_ = ctrl_r_ = false;
  if (!(mods & kModAlt)) alt_l_ = alt_r_ = false;
  emit_held_change(before, out);
}

void KeyDecoder::sgr_mouse(char final, std::deque<InputEvent>& out) {
  Params p(std::string_view(seq_).substr(1));
  mouse_report(p.get(0, 0, -1), p.get(1, 0, -1), p.get(2, 0, -1), final == 'm', out);
}

void KeyDecoder::x10_mouse(std::deque<InputEvent>& out) {
  int b = std::uint8_t(seq_[0]) - 32, x = std::uint8_t(seq_[1]) - 32, y = std::uint8_t(seq_[2]) - 32;
  seq_.clear();
  mouse_report(b, x, y, false, out);
}

void KeyDecoder::mouse_report(int b, int x, int y, bool release, std::deque<InputEvent>& out) {
  if (b < 0 || x < 1 || y < 1) {
    ++bad_;
    return;
  }
  if (b & (64 | 128)) return;  // wheel and extra buttons: not a PC mouse's
  MouseEvent m;
  m.col = x;
  m.row = y;
  int btn = b & 3;
  if (b & 32) {
    m.action = MouseAction::Move;
    m.button = kHeldBit[btn];
  } else if (btn == 3) {
    // The old encoding's release does not say which button: the left one.
    m.action = MouseAction::Release;
    m.button = 0;
  } else {
    m.action = release ? MouseAction::Release : MouseAction::Press;
    m.button = kPcButton[btn];
  }
  out.push_back(InputEvent::of(m));
}

void KeyDecoder::csi(char final, std::deque<InputEvent>& out) {
  char marker = seq_.empty() ? 0 : seq_[0];
  // Alt comes with keys only: an ESC read together with a mouse report or
  // a terminal reply is an Esc press of its own (Esc and a quick click).
  if (marker == '<' || marker == '?') {
    if (meta_) emit_key(char_key(27), out);
    meta_ = false;
  }
  if (marker == '<' && (final == 'M' || final == 'm')) return sgr_mouse(final, out);
  if (marker == '?' && final == 'u') {
    kitty_reply_ = true;
    return;
  }
  if (marker == '?' && final == 'c') {
    da_reply_ = true;
    return;
  }
  if (marker == '<' || marker == '=' || marker == '>' || marker == '?') {
    ++bad_;
    return;
  }
  Params p(seq_);
  std::uint8_t alt = meta_ ? kModAlt : 0;
  meta_ = false;
  if (final == 'u') return kitty_key(out);
  if (final == 'I' || final == 'O') return;  // focus reports
  if (final == '~') {
    int n = p.get(0, 0, -1);
    if (n == 27) {  // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
      int code = p.get(2, 0, -1);
      if (code <= 0 || code > 0x10FFFF) {
        ++bad_;
        return;
      }
      emit_key(with_mods(key_of_char(char32_t(code)), std::uint8_t(p.mods(1) | alt)), out);
      return;
    }
    if (n == 200 || n == 201) return;  // bracketed paste markers
    for (const TildeKey& t : kTildeKeys)
      if (t.n == n) {
        std::uint8_t mods = p.mods(1);
        sync_mods(mods, out);
        if (!p.release(1)) emit_key(term_key(t.key, std::uint8_t(mods | alt)), out);
        return;
      }
    ++bad_;
    return;
  }
  for (const FinalKey& f : kCsiFinals)
    if (f.final == final && final != 'M') {
      std::uint8_t mods = p.mods(1);
      sync_mods(mods, out);
      if (!p.release(1)) emit_key(term_key(f.key, std::uint8_t(mods | alt)), out);
      return;
    }
  ++bad_;
}

void KeyDecoder::kitty_key(std::deque<InputEvent>& out) {
  Params p(seq_);
  int code = p.get(0, 0, -1);
  std::uint8_t mods = p.mods(1);
  bool release = p.release(1);
  if (code <= 0 || code > 0x10FFFF) {
    ++bad_;
    return;
  }
  if (code == kKittyLeftCtrl || code == kKittyRightCtrl || code == kKittyLeftAlt || code == kKittyRightAlt) {
    std::uint8_t before = held_();
    bool down = !release;
    if (code == kKittyLeftCtrl) ctrl_l_ = down;
    if (code == kKittyRightCtrl) ctrl_r_ = down;
    if (code == kKittyLeftAlt) alt_l_ = down;
    if (code == kKittyRightAlt) alt_r_ = down;
    emit_held_change(before, out);
    return;
  }
  sync_mods(mods, out);
  if (release) return;
  for (const KittyKey& k : kKittyKeys)
    if (k.code == code) {
      if (k.key != TermKey::None) {
        if (k.key == TermKey::Tab && (mods & kModShift) && !(mods & (kModCtrl | kModAlt)))
          emit_key(term_key(TermKey::BackTab, 0), out);
        else
          emit_key(term_key(k.key, mods), out);
      } else {
        emit_key(with_mods(char_key(std::uint8_t(k.ch)), std::uint8_t(mods & ~kModShift)), out);
      }
      return;
    }
  if (code >= kKittyPrivateFirst && code <= kKittyPrivateLast) return;  // lock, media, other modifiers
  if (mods & (kModCtrl | kModAlt)) {
    emit_key(with_mods(key_of_char(char32_t(code)), std::uint8_t(mods & ~kModShift)), out);
    return;
  }
  // A typed character: the text the terminal sent with it, else the shifted
  // key, else the US layout's shifted character.
  char32_t ch = char32_t(code);
  if (int t = p.get(2, 0, -1); t > 0 && t <= 0x10FFFF) {
    ch = char32_t(t);
  } else if (mods & kModShift) {
    if (int s = p.get(0, 1, -1); s > 0 && s <= 0x10FFFF) {
      ch = char32_t(s);
    } else if (ch >= 'a' && ch <= 'z') {
      ch -= 32;
    } else if (std::size_t i = ch < 0x80 ? kUnshifted.find(char(ch)) : std::string_view::npos;
               i != std::string_view::npos) {
      ch = char32_t(kShifted[i]);
    }
  }
  emit_key(key_of_char(ch), out);
}

}  // namespace platform
