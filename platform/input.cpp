// The keyboard buffer, the stand-in modifier latches and the mouse driver
// model over one input source.
#include "platform/input.h"

#include <algorithm>
#include <utility>

#include "platform/keys.h"
#include "platform/screen.h"

namespace platform {
namespace {

// Ctrl+] and Ctrl+\ reach the program on every terminal and through tmux,
// and no program of the suite gives them a meaning of their own.
constexpr StandIn kStandIns[] = {
    {29, 27, kShiftCtrl, "Ctrl+]", "holds Ctrl for the next key (legend, control menu); again: release"},
    {28, 43, kShiftAlt, "Ctrl+\\", "holds Alt for the next key (legend, legend menu); again: release"},
};

constexpr std::size_t kMaxQueued = 256;  // keys or mouse reports waiting

struct MouseDriver {
  int col = 40, row = 12;
  int buttons = 0;
  // The cell of the last report, and whether the program has moved the
  // pointer (mouse_set) since: a terminal cannot move the user's pointer.
  int reported_col = 40, reported_row = 12;
  bool moved_by_program = false;
  bool at_report = false;  // col, row is where the mouse last reported
  int presses[2] = {0, 0}, releases[2] = {0, 0};
  std::deque<MouseEvent> pending;
};

struct InputState {
  InputSource* src = nullptr;
  std::deque<InputEvent> incoming;
  // Keys in arrival order; a stand-in stays in the queue as a marker so that
  // it latches its modifier for the key typed after it, not before.
  std::deque<Key> keys;
  std::uint8_t latch = 0;
  std::uint8_t seen_held = 0;  // from Modifiers events
  std::uint8_t last_key_shift = 0;
  MouseDriver mouse;
  // Input was taken in since the last idle wait asked: its bytes have left
  // the terminal's descriptor, so a wait must not sleep on it.
  bool taken_in = false;
};

InputState& st() {
  static InputState s;
  return s;
}

const StandIn* stand_in_of(const Key& k) {
  for (const StandIn& s : kStandIns)
    if (s.ascii == k.ascii && s.scan == k.scan) return &s;
  return nullptr;
}

// Takes in what the source has and sorts it.
void pump() {
  InputState& s = st();
  if (!s.src) return;
  s.src->poll(s.incoming);
  if (!s.incoming.empty()) s.taken_in = true;
  for (const InputEvent& e : s.incoming) {
    switch (e.kind) {
      case InputEvent::KeyPress:
        if (s.keys.size() < kMaxQueued) s.keys.push_back(e.key);
        break;
      case InputEvent::Mouse:
        // Motion reports coalesce; a full queue drops only motion.
        if (e.mouse.action == MouseAction::Move && !s.mouse.pending.empty() &&
            s.mouse.pending.back().action == MouseAction::Move)
          s.mouse.pending.back() = e.mouse;
        else if (s.mouse.pending.size() < kMaxQueued || e.mouse.action != MouseAction::Move)
          s.mouse.pending.push_back(e.mouse);
        break;
      case InputEvent::Modifiers:
        s.seen_held = e.held;
        break;
    }
  }
  s.incoming.clear();
}

// Stand-ins at the head of the queue toggle their latch.
void settle() {
  InputState& s = st();
  while (!s.keys.empty()) {
    const StandIn* si = stand_in_of(s.keys.front());
    if (!si) break;
    s.latch ^= si->shift;
    s.keys.pop_front();
  }
}

void apply_mouse(const MouseEvent& e) {
  MouseDriver& m = st().mouse;
  // A terminal larger than the screen reports cells beyond it: a press
  // there is on nothing; motion and releases still count, at the edge.
  bool outside = e.col < 1 || e.col > kScreenCols || e.row < 1 || e.row > kScreenRows;
  if (outside && e.action == MouseAction::Press) return;
  const int col = std::clamp(e.col, 1, kScreenCols), row = std::clamp(e.row, 1, kScreenRows);
  // A release at the cell of the last report is a mouse that did not move:
  // the place the program gave the pointer meanwhile holds, as on a PC,
  // where the program moves the pointer itself (a menu that opens on its
  // default entry, the bar opened from the key line). Presses and motion
  // are always taken where they happened.
  const bool still = col == m.reported_col && row == m.reported_row;
  if (!(m.moved_by_program && still && e.action == MouseAction::Release)) {
    m.col = col;
    m.row = row;
    m.moved_by_program = false;
    m.at_report = true;
  }
  m.reported_col = col;
  m.reported_row = row;
  if (e.action == MouseAction::Move) {
    m.buttons = e.button & 3;
    return;
  }
  if (e.button < 0 || e.button > 1) return;  // the middle button is not reported
  int bit = 1 << e.button;
  if (e.action == MouseAction::Press) {
    m.buttons |= bit;
    ++m.presses[e.button];
  } else {
    m.buttons &= ~bit;
    ++m.releases[e.button];
  }
}

// The buttons held after a report.
int buttons_after(int buttons, const MouseEvent& e) {
  if (e.action == MouseAction::Move) return e.button & 3;
  if (e.button < 0 || e.button > 1) return buttons;
  return e.action == MouseAction::Press ? buttons | (1 << e.button) : buttons & ~(1 << e.button);
}

// Applies pending reports: either a run of motion, or one change of the
// buttons, so that every state the buttons went through is seen by at least
// one reading, at the place where it happened.
void mouse_catch_up() {
  MouseDriver& m = st().mouse;
  bool applied = false;
  while (!m.pending.empty()) {
    MouseEvent e = m.pending.front();
    bool change = buttons_after(m.buttons, e) != m.buttons;
    if (change && applied) break;
    m.pending.pop_front();
    apply_mouse(e);
    applied = true;
    if (change) break;
  }
}

}  // namespace

void set_input_source(InputSource* src) {
  InputState& s = st();
  s = InputState{};
  s.src = src;
}

InputSource* input_source() { return st().src; }

bool input_taken_in() { return std::exchange(st().taken_in, false); }

bool key_waiting() {
  if (st().src) st().src->key_look();
  pump();
  settle();
  return !st().keys.empty();
}

Key read_key_event() {
  InputState& s = st();
  pump();
  settle();
  if (s.keys.empty()) return Key{};
  Key k = s.keys.front();
  s.keys.pop_front();
  if (s.src) s.src->key_read();
  if (s.latch & kShiftCtrl) k = with_ctrl(k);
  else if (s.latch & kShiftAlt) k = with_alt(k);
  s.latch = 0;
  int held = s.src ? s.src->held_shift() : -1;
  k.shift |= std::uint8_t((held >= 0 ? held : 0) | s.seen_held);
  s.last_key_shift = k.shift & (kShiftCtrl | kShiftAlt);
  return k;
}

std::uint16_t read_key() { return read_key_event().code(); }

int last_key_shift() { return st().last_key_shift; }

int shift_state() {
  InputState& s = st();
  pump();
  settle();
  int held = s.src ? s.src->held_shift() : -1;
  return ((held >= 0 ? held : 0) | s.seen_held | s.latch) & (kShiftCtrl | kShiftAlt);
}

std::span<const StandIn> stand_ins() { return kStandIns; }

void release_latches() {
  pump();
  settle();
  st().latch = 0;
}

void with_stand_in_first(std::uint8_t shift, void (*fn)()) {
  InputState& s = st();
  pump();
  settle();
  auto at = std::find_if(s.keys.begin(), s.keys.end(), [&](const Key& k) {
    const StandIn* si = stand_in_of(k);
    return si && si->shift == shift;
  });
  if (at == s.keys.end() || (s.latch & shift)) {
    fn();
    return;
  }
  const Key stand_in = *at;
  std::deque<Key> before(s.keys.begin(), at);
  s.keys.erase(s.keys.begin(), at + 1);
  s.latch |= shift;
  fn();
  const bool untouched = (s.latch & shift) != 0;
  if (untouched) {
    s.latch = std::uint8_t(s.latch & ~shift);
    s.keys.push_front(stand_in);
  }
  s.keys.insert(s.keys.begin(), before.begin(), before.end());
  while (s.keys.size() > kMaxQueued) s.keys.pop_back();
}

std::deque<Key> take_keys() {
  InputState& s = st();
  pump();
  std::deque<Key> out;
  out.swap(s.keys);
  s.latch = 0;
  return out;
}

bool is_stand_in(const Key& k) { return stand_in_of(k) != nullptr; }

std::string stand_in_help() {
  std::string out = "Where the terminal cannot show a held Ctrl or Alt key (most terminals, tmux):\n";
  for (const StandIn& s : kStandIns) {
    std::string name = s.key_name;
    name.resize(std::max<std::size_t>(name.size(), 8), ' ');
    out += "  " + name + " " + s.what + "\n";
  }
  return out;
}

bool mouse_reset() {
  InputState& s = st();
  pump();
  s.mouse = MouseDriver{};
  return mouse_present();
}

bool mouse_present() { return st().src && st().src->has_mouse(); }

void mouse_read(int* col, int* row, int* buttons) {
  pump();
  mouse_catch_up();
  const MouseDriver& m = st().mouse;
  if (col) *col = m.col;
  if (row) *row = m.row;
  if (buttons) *buttons = m.buttons;
}

bool mouse_at_report() { return st().mouse.at_report; }

int mouse_presses(int button) {
  if (button < 0 || button > 1) return 0;
  int n = st().mouse.presses[button];
  st().mouse.presses[button] = 0;
  return n;
}

int mouse_releases(int button) {
  if (button < 0 || button > 1) return 0;
  int n = st().mouse.releases[button];
  st().mouse.releases[button] = 0;
  return n;
}

void mouse_set(int col, int row) {
  st().mouse.col = std::clamp(col, 1, kScreenCols);
  st().mouse.row = std::clamp(row, 1, kScreenRows);
  st().mouse.moved_by_program = true;
  st().mouse.at_report = false;
  if (st().src) st().src->mouse_moved(st().mouse.col, st().mouse.row);
}

// ---- Scripted source ----

void ScriptedInput::poll(std::deque<InputEvent>& out) {
  out.insert(out.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void ScriptedInput::key(Key k) { pending_.push_back(InputEvent::of(k)); }

void ScriptedInput::text(std::string_view s) {
  for (char c : s) key(char_key(std::uint8_t(c)));
}

void ScriptedInput::mouse(MouseAction a, int button, int col, int row) {
  pending_.push_back(InputEvent::of(MouseEvent{a, button, col, row}));
}

void ScriptedInput::click(int button, int col, int row) {
  mouse(MouseAction::Press, button, col, row);
  mouse(MouseAction::Release, button, col, row);
}

void ScriptedInput::modifiers(std::uint8_t held) { pending_.push_back(InputEvent::held_now(held)); }

}  // namespace platform
