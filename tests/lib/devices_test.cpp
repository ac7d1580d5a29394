// The library on the platform's own input driver and a presenter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/win.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace {

// Keeps what it was shown and runs a hook after each present.
class Recorder : public platform::Presenter {
 public:
  void present(platform::Screen& s) override {
    shown = s.cells();
    ++presents;
    // Runs after the cells are copied, so input queued by the hook cannot affect the screen just
    // recorded.
    if (after) after();
  }
  bool colour() const override { return true; }
  std::array<std::array<platform::Cell, 80>, 25> shown{};
  int presents = 0;
  std::function<void()> after;
};

class PlatformDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    platform::set_input_source(&in);
    win::set_presenter(&rec);
    platform::screen().clear();
    win::win_lib_open();
  }
  void TearDown() override {
    while (win::win_list) win::wclose(win::win_list);
    while (win::MOUSE_CMD_LIST) win::delete_mouse_cmd(win::MOUSE_CMD_LIST);
    win::kbrd_init();
    win::MOUSE_ON = 0;
    win::set_presenter(nullptr);
    platform::set_input_source(nullptr);
    platform::use_real_clock();
  }
  platform::ScriptedInput in;
  Recorder rec;
};

TEST_F(PlatformDevices, PopupIsPresentedSoundsTheToneAndIsAnsweredByAKey) {
  platform::RecordingSpeaker speaker;
  platform::set_speaker(&speaker);
  // The answer is queued from the first present, so the popup is on screen before its key exists.
  // Clearing the hook first keeps later presents from typing another y.
  rec.after = [this] {
    rec.after = nullptr;
    in.text("y");
  };
  EXPECT_EQ(win::popup_msg(0, "Proceed?"), 1);
  ASSERT_GE(rec.presents, 1);
  // Gives x = 32 and y = 10, the 1-based cell of the frame's top left corner. The recorded array
  // is 0-based, so the corner is at [9][31] and the text begins one row down and one column right,
  // at [10][32].
  int x = (80 - 14) / 2 - 1, y = 25 / 2 - 2;
  EXPECT_EQ(rec.shown[std::size_t(y - 1)][std::size_t(x - 1)].ch, 0xC9);
  EXPECT_EQ(rec.shown[std::size_t(y - 1)][std::size_t(x - 1)].attr, 0x7F);
  EXPECT_EQ(rec.shown[std::size_t(y)][std::size_t(x)].ch, 'P');
  EXPECT_EQ(rec.shown[std::size_t(y)][std::size_t(x)].attr, 0x70);
  EXPECT_EQ(speaker.calls, (std::vector<std::string>{"start 500", "stop"}));
  platform::set_speaker(nullptr);
}

int ctrl_calls = 0;
int on_ctrl(std::int16_t) { return ++ctrl_calls; }

TEST_F(PlatformDevices, CtrlKeyRunsItsBindingAndAClickActivatesAWindow) {
  win::assign_kbrd_cmd(win::kCmdCtrl, 'b', "BOARD", 2, on_ctrl, nullptr);
  // Character 2 is the control code of Ctrl-B, while the binding is registered under the plain
  // letter.
  in.key(2, 0x30, platform::kShiftCtrl);
  EXPECT_EQ(win::handle_input(), 1) << "an input was taken";
  EXPECT_EQ(ctrl_calls, 1);
  EXPECT_EQ(win::handle_input(), 0);

  win::MOUSE_ON = std::int16_t(win::mouse_init());
  ASSERT_EQ(win::MOUSE_ON, 1);
  win::WIND* a = win::wopen(0, nullptr, "A", 5, 3, 30, 12);
  win::wopen(0, nullptr, "B", 40, 3, 70, 12);
  // Column 10 of row 3 lies on a's top edge and outside B, which was opened last.
  in.click(0, 10, 3);  // a's frame: pressed and released at once
  win::handle_input();
  win::handle_input();
  EXPECT_EQ(win::active, a);
  // The left edge 5 plus one for the frame, as at opening.
  EXPECT_EQ(a->x_base, 6);  // no drag
}

}  // namespace
