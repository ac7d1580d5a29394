// Keyboard and mouse as a PC program sees them: keys as (ASCII code, scan
// code) with the Ctrl/Alt shift state, and a mouse driver with position,
// buttons and press/release counters. Nothing here blocks: the functions
// below first take in whatever the input source has ready, then answer.
//
// Input comes from one source at a time: the terminal (platform/terminal.h)
// or a scripted source (tests). The stand-in keys for held modifiers are
// handled here, whatever the source, so they behave the same everywhere.
#pragma once
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Shift-state bits, as in the PC keyboard flags byte.
constexpr std::uint8_t kShiftShift = 0x02;
constexpr std::uint8_t kShiftCtrl = 0x04;
constexpr std::uint8_t kShiftAlt = 0x08;

// PC scan codes of the keys the programs name.
namespace scan {
constexpr std::uint8_t Esc = 1, Backspace = 14, Tab = 15, Enter = 28, Space = 57;
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr std::uint8_t F11 = 133, F12 = 134;
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81;
constexpr std::uint8_t Ins = 82, Del = 83;
}  // namespace scan

// One key press. ascii is 0 for extended keys (function keys, arrows, Alt
// combinations); ascii is a code page 437 code for typed characters.
struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  std::uint8_t shift = 0;  // kShift* bits that came with this key
  // The BIOS form: scan code in the high byte, ASCII code in the low byte.
  std::uint16_t code() const { return std::uint16_t(scan << 8 | ascii); }
  friend bool operator==(const Key&, const Key&) = default;
};

enum class MouseAction : std::uint8_t { Press, Release, Move };
// One mouse report in screen cells (1-based). button: 0 left, 1 right,
// 2 middle; for Move the bits of the buttons held (bit 0 left, bit 1 right).
struct MouseEvent {
  MouseAction action = MouseAction::Move;
  int button = 0;
  int col = 1, row = 1;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// What a source delivers: a key, a mouse report, or (Modifiers) a change of
// the held Ctrl/Alt state the source can see (kitty protocol key events).
struct InputEvent {
  enum Kind : std::uint8_t { KeyPress, Mouse, Modifiers } kind = KeyPress;
  Key key{};
  MouseEvent mouse{};
  std::uint8_t held = 0;  // Modifiers: the kShift* bits now held

  static InputEvent of(Key k) {
    InputEvent e;
    e.key = k;
    return e;
  }
  static InputEvent of(MouseEvent m) {
    InputEvent e;
    e.kind = Mouse;
    e.mouse = m;
    return e;
  }
  static InputEvent held_now(std::uint8_t bits) {
    InputEvent e;
    e.kind = Modifiers;
    e.held = bits;
    return e;
  }
};

// A source of input events, polled; never blocks.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends whatever input has arrived to out.
  virtual void poll(std::deque<InputEvent>& out) = 0;
  // The Ctrl/Alt bits held right now when the source can see them (Linux
  // console), else -1.
  virtual int held_shift() { return -1; }
  virtual bool has_mouse() const { return false; }
  // The program looks whether a key is waiting, and a key of this source
  // was read: a scripted source may act at these points (type the next key).
  virtual void key_look() {}
  virtual void key_read() {}
  // The program moved the mouse to a cell (mouse_set): a terminal's pointer
  // stays where it is, a scripted one follows.
  virtual void mouse_moved(int /*col*/, int /*row*/) {}
};

// Installs the source (nullptr: no input). Clears queued input and the
// stand-in latches, and resets the mouse driver.
void set_input_source(InputSource* src);
InputSource* input_source();
// True once after input was taken in from the source (by any reader: the
// key check, the mouse, the shift state). A loop checks the keys, then the
// mouse and the held modifiers, then sleeps: what those later readers took
// in must end the sleep, as it no longer wakes the terminal's descriptor.
bool input_taken_in();

// ---- Keyboard (BIOS-like) ----
bool key_waiting();
// The next key; {0,0,0} when none is waiting.
Key read_key_event();
// read_key_event().code(): the form the window library keeps.
std::uint16_t read_key();
// The shift bits of the key that read_key()/read_key_event() last returned
// (Ctrl or Alt typed with it). On a terminal a modifier is mostly seen only
// together with a key: a reader that asks the shift state after reading a
// key (Ctrl held -> Ctrl key) uses shift_state() | last_key_shift().
int last_key_shift();
// Ctrl/Alt held now (kShiftCtrl | kShiftAlt): what the source sees held
// (kitty keyboard protocol, Linux console) and the stand-in latches.
int shift_state();

// ---- Stand-ins for held modifiers ----
// Where a held Ctrl or Alt cannot be seen (most terminals, tmux), one key per
// modifier latches it: after the stand-in the modifier counts as held, and the
// next key is taken as typed with it (the latch then drops). The stand-in
// pressed again releases the latch without a key.
struct StandIn {
  std::uint8_t ascii, scan;  // the key that stands in
  std::uint8_t shift;        // the modifier it latches
  const char* key_name;      // as shown to the user
  const char* what;
};
std::span<const StandIn> stand_ins();
// Drops the latches (a program that acted on a latched modifier by itself,
// e.g. opened its menu, so that the next key is a plain one).
void release_latches();
// Lines for --help and the README, e.g. "  Ctrl+]   hold Ctrl ...".
std::string stand_in_help();
// A wait that leaves typed-ahead keys queued would never reach a stand-in
// typed behind them: when the stand-in of `shift` waits behind other keys,
// the keys before it are set aside, so that it latches, while fn runs (the
// control menu reads the keys typed after the stand-in), and are put back
// at the head of the queue afterwards; if fn left the latch untouched, the
// stand-in goes back behind them as well. Without such a stand-in fn runs
// as it is.
void with_stand_in_first(std::uint8_t shift, void (*fn)());
// Takes every key waiting (what the source has ready included), oldest
// first, and drops the latches: the keys are not the program's any more.
std::deque<Key> take_keys();
// Whether k is one of the stand-ins.
bool is_stand_in(const Key& k);

// ---- Mouse driver ----
// Resets counters and buttons; true when the source has a mouse.
bool mouse_reset();
bool mouse_present();
// Position in cells (1-based) and buttons held (bit 0 left, bit 1 right).
// Each change of the buttons stays visible for at least one reading, so a
// press and release that arrive together still show the button down once.
void mouse_read(int* col, int* row, int* buttons);
// Presses / releases of the button (0 left, 1 right) counted since the last
// query of the same kind for that button; the count is reset by the query.
int mouse_presses(int button);
int mouse_releases(int button);
// Moves the reported position (a terminal cannot move the real pointer: the
// position holds until the next mouse report).
void mouse_set(int col, int row);
// True when the position is one the mouse reported: not the start, nor a
// place the program has set since (the user's pointer is not there).
bool mouse_at_report();

// ---- Scripted source for tests ----
class ScriptedInput : public InputSource {
 public:
  void poll(std::deque<InputEvent>& out) override;
  int held_shift() override { return held_; }
  bool has_mouse() const override { return mouse_; }

  void key(Key k);
  void key(std::uint8_t ascii, std::uint8_t scan, std::uint8_t shift = 0) { key(Key{ascii, scan, shift}); }
  // Printable text as keys (ASCII with their scan codes).
  void text(std::string_view s);
  void mouse(MouseAction a, int button, int col, int row);
  // A click: press and release at one cell.
  void click(int button, int col, int row);
  void modifiers(std::uint8_t held);  // a Modifiers event
  // What held_shift() answers (-1: cannot tell).
  void set_held(int held) { held_ = held; }
  void set_mouse(bool present) { mouse_ = present; }
  bool empty() const { return pending_.empty(); }

 private:
  std::deque<InputEvent> pending_;
  int held_ = -1;
  bool mouse_ = true;
};

}  // namespace platform
