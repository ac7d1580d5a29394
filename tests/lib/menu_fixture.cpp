/*
 * Records which menu entries ran and feeds scripted input through the library's idle hook. Each
 * idle call plays one queued mouse step into the shared script; once none are left, the next call
 * releases the pending keys.
 */
#include "menu_fixture.h"

namespace wtest {

std::vector<Ran> ran;
std::deque<MouseStep> mouse_steps;
std::vector<std::uint16_t> keys_after;
int idle_calls = 0;
int last_idle_shift = 0;

namespace {
template <int M>
int note(std::int16_t entry) {
  ran.push_back(Ran{M, entry, LibTest::snapshot()});
  return 0;
}

int idle(std::int16_t shift) {
  ++idle_calls;
  last_idle_shift = shift;
  if (mouse_steps.empty()) {
    // Clearing after the append makes later idle calls add nothing.
    script.keys.insert(script.keys.end(), keys_after.begin(), keys_after.end());
    keys_after.clear();
    return 0;
  }
  MouseStep s = mouse_steps.front();
  mouse_steps.pop_front();
  script.col = s.col;
  script.row = s.row;
  script.buttons = s.buttons;
  script.left_presses += s.left_press;
  script.right_presses += s.right_press;
  return 0;
}
}  // namespace

void expect_ran(int menu, int entry) {
  if (menu < 0) {
    EXPECT_TRUE(ran.empty());
    return;
  }
  ASSERT_EQ(ran.size(), 1u);
  // Equality ignores the screen, so an empty one will do.
  EXPECT_EQ(ran[0], (Ran{menu, entry, {}}));
}

win::MenuFn MenuTest::fn(int menu) {
  static const win::MenuFn fns[] = {note<0>, note<1>, note<2>, note<3>};
  return fns[menu];
}

void MenuTest::with_mouse() {
  script.mouse = true;
  win::MOUSE_ON = 1;
}

void MenuTest::SetUp() {
  // Must come first: it replaces the whole script, so with_mouse works only after it.
  LibTest::SetUp();
  ran.clear();
  mouse_steps.clear();
  keys_after.clear();
  idle_calls = 0;
  last_idle_shift = -1;
  win::usr_fnc = idle;
}

void MenuTest::TearDown() { LibTest::TearDown(); }

}  // namespace wtest
