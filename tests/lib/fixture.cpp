#include "fixture.h"

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace wtest {

Script script;

namespace {
// The script as the platform's input source: keys handed one at a time (the
// next once the last was read, so that script.keys holds what is still
// unread), the held modifiers, and the mouse fields turned into the reports
// a terminal would send.
class ScriptSource : public platform::InputSource {
 public:
  void key_look() override {
    if (script.on_poll) {
      auto f = script.on_poll;
      script.on_poll = nullptr;  // once: it may itself open a popup
      f();
    }
  }
  void poll(std::deque<platform::InputEvent>& out) override {
    if (!key_out_ && !script.keys.empty()) {
      const std::uint16_t k = script.keys.front();
      out.push_back(platform::InputEvent::of(platform::Key{std::uint8_t(k & 0xFF), std::uint8_t(k >> 8), 0}));
      key_out_ = true;
    }
    using platform::MouseAction;
    auto report = [&](MouseAction a, int button) {
      out.push_back(platform::InputEvent::of(platform::MouseEvent{a, button, script.col, script.row}));
    };
    // Counted presses and releases are reported as such, at the script's
    // cell, so that one reading takes the press; otherwise motion or a
    // change of the held buttons is reported as motion.
    bool counted = false;
    for (; script.left_presses > 0; --script.left_presses, counted = true) report(MouseAction::Press, 0);
    for (; script.right_presses > 0; --script.right_presses, counted = true) report(MouseAction::Press, 1);
    for (; script.left_releases > 0; --script.left_releases, counted = true, released_ = 1)
      report(MouseAction::Release, 0);
    // A click leaves the script's button set: it was let go all the same,
    // until the script lets go of it too.
    released_ &= script.buttons;
    const int want = script.buttons & ~released_;
    if (!counted && (script.col != col_ || script.row != row_ || want != buttons_)) report(MouseAction::Move, want);
    col_ = script.col;
    row_ = script.row;
    buttons_ = want;
  }
  void key_read() override {
    script.seen.push_back(LibTest::snapshot());
    if (!script.keys.empty()) script.keys.pop_front();
    key_out_ = false;
  }
  void mouse_moved(int col, int row) override {
    script.col = col_ = col;
    script.row = row_ = row;
  }
  int held_shift() override { return script.shift; }
  bool has_mouse() const override { return script.mouse; }
  void reset() { *this = ScriptSource{}; }

 private:
  bool key_out_ = false;
  int col_ = 1, row_ = 1, buttons_ = 0;  // the script's mouse as last reported
  int released_ = 0;                     // buttons a counted release let go
};
ScriptSource source;

class ScriptDisplay : public platform::Presenter {
 public:
  void present(platform::Screen&) override {}
  bool colour() const override { return script.colour; }
};
ScriptDisplay display;

class ScriptSpeaker : public platform::Speaker {
 public:
  void start(int) override { ++script.tones; }
  void stop() override {}
};
ScriptSpeaker speaker;
}  // namespace

void LibTest::SetUp() {
  script = Script{};
  platform::use_manual_clock();
  source.reset();
  platform::set_input_source(&source);
  win::set_presenter(&display);
  platform::set_speaker(&speaker);
  platform::screen().clear();
  win::win_lib_reset();
  win::win_lib_open();
}

// What must hold after every operation of the window core.
void expect_window_invariants() {
  int in_list_active = win::active ? 0 : 1;
  for (win::WIND* w = win::win_list; w; w = w->next) {
    int seen = 0;
    for (win::WIND* v = win::win_list; v; v = v->next) seen += v == w;
    EXPECT_EQ(seen, 1) << "window listed twice";
    if (w == win::active) in_list_active = 1;
    if (w->type == 0 || w->type == 2) {
      EXPECT_LE(w->vct_start, w->vct_curr - w->n_lines + 1);
      EXPECT_LE(w->vct_curr, w->vct_end);
      EXPECT_LT(w->n_lines, w->vct_len);
      EXPECT_GE(w->y, 0);
    }
    if (w->type == 3) {
      EXPECT_LE((w->n_lines + 1) * 264, win::buffer_size);
    }
  }
  EXPECT_EQ(in_list_active, 1) << "active window not in the stack";
}

void LibTest::TearDown() {
  expect_window_invariants();
  win::win_lib_reset();
  platform::set_input_source(nullptr);
  win::set_presenter(nullptr);
  platform::set_speaker(nullptr);
  platform::use_real_clock();
}

std::string LibTest::text(const Cells& s, int row, int c0, int c1) {
  std::string out;
  for (int c = c0; c <= c1; ++c) out += char(s[std::size_t(row - 1)][std::size_t(c - 1)].ch);
  return out;
}
std::string LibTest::text(int row, int c0, int c1) { return text(snapshot(), row, c0, c1); }
std::uint8_t LibTest::attr(int col, int row) { return platform::screen().at(col, row).attr; }
std::uint8_t LibTest::ch(int col, int row) { return platform::screen().at(col, row).ch; }
Cells LibTest::snapshot() { return platform::screen().cells(); }

}  // namespace wtest
