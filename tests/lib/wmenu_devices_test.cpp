// The Ctrl-held menu on the platform's own input driver: on a terminal the
// stand-in key holds Ctrl, so the menu chooses by the next letter and closes
// when the stand-in is pressed again.
#include <gtest/gtest.h>

#include "lib/win.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace {

platform::ScriptedInput* input = nullptr;
int chosen = -1;
int hook_calls = 0;

int choose(std::int16_t entry) {
  chosen = entry;
  return 0;
}

class CtrlHeldMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    input = &in;
    platform::set_input_source(&in);
    platform::screen().clear();
    win::win_lib_open();
    const win::ENTRY ent[] = {{" ABORT", 'A', 0, 1, choose}, {" RESET", 'R', 0, 1, choose}, {" ", ' ', 0, 1, choose}};
    menu = win::create_menu(nullptr, " CONTROL ", 3, 2, ent, 25);
    chosen = -1;
    hook_calls = 0;
    win::menu_choose_with_cntrl = 1;
    // Ctrl+], as the program's Ctrl watcher saw it before opening the menu.
    in.key(29, 27);
    ASSERT_TRUE(platform::shift_state() & platform::kShiftCtrl);
  }
  void TearDown() override {
    win::menu_choose_with_cntrl = 0;
    win::usr_fnc = nullptr;
    delete menu;
    platform::release_latches();
    platform::set_input_source(nullptr);
    platform::use_real_clock();
  }
  platform::ScriptedInput in;
  win::MENU* menu = nullptr;
};

TEST_F(CtrlHeldMenu, NextLetterChoosesItsEntry) {
  in.text("r");
  EXPECT_EQ(win::do_menu(15, 6, menu, 0), 0);
  EXPECT_EQ(chosen, 1);
}

TEST_F(CtrlHeldMenu, StandInAgainReleasesCtrlAndClosesWithNothingRun) {
  win::usr_fnc = [](std::int16_t) {
    if (++hook_calls == 3) input->key(29, 27);
    return 0;
  };
  EXPECT_EQ(win::do_menu(15, 6, menu, 0), -1);
  EXPECT_EQ(chosen, -1);
  EXPECT_GE(hook_calls, 3);
}

}  // namespace
