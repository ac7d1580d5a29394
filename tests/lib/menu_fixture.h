// Menu and pulldown tests: entry functions that note what ran and the screen
// they ran on, and mouse steps played by the idle hook, one per wait.
#pragma once
#include <deque>
#include <utility>
#include <vector>

#include "fixture.h"

namespace wtest {

struct Ran {
  int menu, entry;
  Cells screen;  // the screen while the function ran
  friend bool operator==(const Ran& a, const Ran& b) { return a.menu == b.menu && a.entry == b.entry; }
};
extern std::vector<Ran> ran;

// One mouse step: position, buttons held, and a press counted with them.
struct MouseStep {
  int col, row, buttons = 0;
  int left_press = 0, right_press = 0;
};
extern std::deque<MouseStep> mouse_steps;
// Keys typed once every mouse step has been played.
extern std::vector<std::uint16_t> keys_after;
extern int idle_calls;
// Exactly that entry of that menu ran (menu -1: nothing ran).
void expect_ran(int menu, int entry);
extern int last_idle_shift;

class MenuTest : public LibTest {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Switches the scripted mouse on; the idle hook plays mouse_steps.
  static void with_mouse();
  // Entry functions of menus 0-3: they note (menu, entry).
  static win::MenuFn fn(int menu);
};

}  // namespace wtest
