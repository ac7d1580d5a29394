#include "fixture.h"

#include "platform/clock.h"

namespace wtest {

Script script;

namespace {
bool s_key_waiting() {
  if (script.on_poll) {
    auto f = script.on_poll;
    script.on_poll = nullptr;  // once: it may itself open a popup
    f();
  }
  return !script.keys.empty();
}
std::uint16_t s_read_key() {
  script.seen.push_back(LibTest::snapshot());
  std::uint16_t k = script.keys.front();
  script.keys.pop_front();
  return k;
}
int s_shift() { return script.shift; }
int s_no_shift() { return 0; }
bool s_mouse_reset() { return script.mouse; }
void s_mouse_read(int* c, int* r, int* b) {
  *c = script.col;
  *r = script.row;
  *b = script.buttons;
}
int s_presses(int button) {
  int& n = button ? script.right_presses : script.left_presses;
  int v = n;
  n = 0;
  return v;
}
int s_releases(int) {
  int v = script.left_releases;
  script.left_releases = 0;
  return v;
}
void s_mouse_set(int c, int r) {
  script.col = c;
  script.row = r;
}
void s_tone(int, int) { ++script.tones; }
void s_present() {}
bool s_colour() { return script.colour; }
}  // namespace

void LibTest::SetUp() {
  script = Script{};
  platform::use_manual_clock();
  win::devices = win::Devices{s_key_waiting, s_read_key,  s_shift, s_no_shift, s_mouse_reset, s_mouse_read,
                              s_presses,     s_releases,  s_mouse_set, s_tone, s_present,   s_colour};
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
  win::devices = win::platform_devices();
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
