// Terminal input to PC keys, with no curses in sight: the PC key tables
// (scan codes of characters, the Ctrl/Alt/Shift forms of each key) and the
// decoder that turns the terminal's characters, escape sequences (ESC-prefixed
// Alt, CSI/SS3 function keys, kitty CSI-u key events, SGR mouse reports) and
// the function keys curses already decoded into InputEvents.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/glyphs.h"
#include "platform/input.h"

namespace platform {

// Function keys as the terminal reader names them.
enum class TermKey : std::uint8_t {
  None,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, Ins, Del, PgUp, PgDn,
  Enter, Tab, BackTab, Backspace, Esc,
};

// Terminal modifier bits (the xterm parameter minus one).
constexpr std::uint8_t kModShift = 1, kModAlt = 2, kModCtrl = 4;

// The PC key of one typed character (code page 437 code; control codes
// 0-31 and 127 are the keys that send them: Enter, Tab, Esc, Backspace,
// Ctrl+letter ...).
Key char_key(std::uint8_t c);
// The PC key of a function key with terminal modifiers.
Key term_key(TermKey k, std::uint8_t mods);
// A key with Ctrl / Alt / Shift added, as a PC keyboard reports it.
Key with_ctrl(Key k);
Key with_alt(Key k);
Key with_shift(Key k);
// Applies terminal modifier bits to a key (Ctrl before Alt, as the BIOS).
Key with_mods(Key k, std::uint8_t mods);

class KeyDecoder {
 public:
  // One character from the terminal (a Unicode code point, or a byte).
  void feed_char(char32_t c, std::deque<InputEvent>& out);
  // A function key curses decoded, with terminal modifier bits.
  void feed_key(TermKey k, std::uint8_t mods, std::deque<InputEvent>& out);
  // Raw UTF-8 bytes: decoded and fed character by character.
  void feed_bytes(std::string_view bytes, std::deque<InputEvent>& out);
  // Nothing more at hand: a lone ESC is the Esc key, an unfinished
  // sequence gives its characters as keys.
  void flush(std::deque<InputEvent>& out);
  // Inside an escape sequence (the rest may still come).
  bool in_sequence() const { return state_ != State::Ground; }

  // Replies of the terminal to the start-up queries.
  bool kitty_reply() const { return kitty_reply_; }
  bool attributes_reply() const { return da_reply_; }
  // Sequences that made no sense (dropped), for diagnostics.
  unsigned bad_sequences() const { return bad_; }
  // The Ctrl/Alt bits held as the kitty key events tell.
  std::uint8_t held() const { return held_(); }

 private:
  enum class State : std::uint8_t { Ground, Esc, Csi, Ss3, X10, Skip };
  void emit_key(Key k, std::deque<InputEvent>& out);
  void emit_held_change(std::uint8_t before, std::deque<InputEvent>& out);
  void csi(char final, std::deque<InputEvent>& out);
  void kitty_key(std::deque<InputEvent>& out);
  void sgr_mouse(char final, std::deque<InputEvent>& out);
  void x10_mouse(std::deque<InputEvent>& out);
  void mouse_report(int b, int x, int y, bool release, std::deque<InputEvent>& out);
  void abandon(std::deque<InputEvent>& out);
  void sync_mods(std::uint8_t mods, std::deque<InputEvent>& out);
  std::uint8_t held_() const;

  State state_ = State::Ground;
  bool meta_ = false;  // a second ESC: the next key has Alt
  std::string seq_;    // parameter and intermediate bytes of a CSI / SS3
  std::string utf8_;   // an unfinished UTF-8 character (feed_bytes)
  unsigned utf8_need_ = 0;
  bool kitty_reply_ = false, da_reply_ = false;
  unsigned bad_ = 0;
  // Held Ctrl and Alt, left and right, from kitty modifier key events.
  bool ctrl_l_ = false, ctrl_r_ = false, alt_l_ = false, alt_r_ = false;
};

}  // namespace platform
