#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"

using platform::Key;
using platform::MouseAction;
using platform::ScriptedInput;

namespace {

// The source is a member, so each test gets an empty queue, and it is unhooked before it is
// destroyed so that the input layer keeps no pointer to it.
class Input : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_input_source(&src); }
  void TearDown() override { platform::set_input_source(nullptr); }
  ScriptedInput src;
};

// These are the control codes of Ctrl-] (29, scan code 27) and Ctrl-backslash (28, scan code 43).
const Key kCtrlStandIn{29, 27, platform::kShiftCtrl};
const Key kAltStandIn{28, 43, platform::kShiftCtrl};

}  // namespace

// read_key packs the scan code into the high byte and the character into the low one: 'a' is 0x61
// on scan code 0x1E, hence 0x1E61. An empty queue gives 0 at once.
TEST_F(Input, KeysComeInOrderAndNeverBlock) {
  EXPECT_FALSE(platform::key_waiting());
  EXPECT_EQ(platform::read_key(), 0);
  src.text("ab");
  src.key(0, platform::scan::F1);
  ASSERT_TRUE(platform::key_waiting());
  EXPECT_EQ(platform::read_key(), 0x1E61);
  EXPECT_EQ(platform::read_key(), 0x3062);
  EXPECT_EQ(platform::read_key(), 0x3B00);
  EXPECT_FALSE(platform::key_waiting());
}

TEST_F(Input, KeyTypedWithCtrlReportsItsShift) {
  src.key(1, 30, platform::kShiftCtrl);
  Key k = platform::read_key_event();
  EXPECT_EQ(k, (Key{1, 30, platform::kShiftCtrl}));
  EXPECT_EQ(platform::last_key_shift(), platform::kShiftCtrl);
  EXPECT_EQ(platform::shift_state(), 0);  // nothing is held any more
  src.text("x");
  platform::read_key();
  EXPECT_EQ(platform::last_key_shift(), 0);
}

// The latch turns the 'a' into Ctrl-A, character 1 on the same scan code, and is used up by it, so
// the 'b' stays plain.
TEST_F(Input, CtrlStandInLatchesForTheNextKeyOnly) {
  src.key(kCtrlStandIn);
  EXPECT_EQ(platform::shift_state(), platform::kShiftCtrl);
  EXPECT_FALSE(platform::key_waiting());  // the stand-in is no key itself
  src.text("ab");
  EXPECT_EQ(platform::read_key_event(), (Key{1, 30, platform::kShiftCtrl}));
  EXPECT_EQ(platform::shift_state(), 0);
  EXPECT_EQ(platform::read_key_event(), (Key{'b', 48, 0}));
}

TEST_F(Input, StandInPressedTwiceReleases) {
  src.key(kCtrlStandIn);
  EXPECT_EQ(platform::shift_state(), platform::kShiftCtrl);
  src.key(kCtrlStandIn);
  EXPECT_EQ(platform::shift_state(), 0);
  EXPECT_FALSE(platform::key_waiting());
}

TEST_F(Input, ReleasedLatchLeavesTheNextKeyPlain) {
  src.key(kAltStandIn);
  EXPECT_EQ(platform::shift_state(), platform::kShiftAlt);
  platform::release_latches();
  EXPECT_EQ(platform::shift_state(), 0);
  src.text("f");
  EXPECT_EQ(platform::read_key_event(), (Key{'f', 33, 0}));
}

// The latch waits its turn in the queue: it shows in the shift state only after the 'x' before it
// has been read.
TEST_F(Input, StandInAppliesToTheKeyAfterItNotBefore) {
  src.text("x");
  src.key(kAltStandIn);
  src.text("f");
  EXPECT_EQ(platform::read_key_event(), (Key{'x', 45, 0}));
  EXPECT_EQ(platform::shift_state(), platform::kShiftAlt);
  EXPECT_EQ(platform::read_key_event(), (Key{0, 33, platform::kShiftAlt}));
  EXPECT_EQ(platform::shift_state(), 0);
}

TEST_F(Input, HeldModifiersFromTheSource) {
  src.modifiers(platform::kShiftAlt);
  EXPECT_EQ(platform::shift_state(), platform::kShiftAlt);
  src.modifiers(0);
  src.set_held(platform::kShiftCtrl);  // a console that can tell
  EXPECT_EQ(platform::shift_state(), platform::kShiftCtrl);
  src.text("a");
  EXPECT_EQ(platform::read_key_event().shift, platform::kShiftCtrl);
}

TEST_F(Input, StandInHelpNamesEveryStandIn) {
  std::string help = platform::stand_in_help();
  for (const platform::StandIn& s : platform::stand_ins()) EXPECT_NE(help.find(s.key_name), std::string::npos);
  EXPECT_EQ(platform::stand_ins().size(), 2u);
}

// A press and a release queued together are shown by two reads, the first stopping at the press.
// Were both taken in at once, a polling program would never see the button down.
TEST_F(Input, ClickArrivingWholeStillShowsTheButtonDown) {
  ASSERT_TRUE(platform::mouse_reset());
  src.click(0, 10, 5);
  int col, row, buttons;
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(platform::mouse_presses(0), 1);
  EXPECT_EQ(platform::mouse_presses(0), 0);  // the query resets the count
  EXPECT_EQ(platform::mouse_releases(0), 0);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(platform::mouse_releases(0), 1);
}

// Button 1 has the value 2 in the mask. The first read takes the press, the second both motions,
// ending at column 9, and the third the release.
TEST_F(Input, DragMovesWithTheButtonHeldAndCountsPerButton) {
  platform::mouse_reset();
  src.mouse(MouseAction::Press, 1, 3, 3);
  src.mouse(MouseAction::Move, 2, 4, 3);
  src.mouse(MouseAction::Move, 2, 9, 4);
  src.mouse(MouseAction::Release, 1, 9, 4);
  int col, row, buttons;
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(buttons, 2);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(buttons, 2);
  EXPECT_EQ(col, 9);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(platform::mouse_presses(1), 1);
  EXPECT_EQ(platform::mouse_releases(1), 1);
  EXPECT_EQ(platform::mouse_presses(0), 0);
}

// Positions are held to columns 1-80 and rows 1-25. Motion to 120,40 stops at 80,25, but a press
// at column 81 is neither shown nor counted.
TEST_F(Input, PositionsStayOnTheScreen) {
  src.mouse(MouseAction::Move, 0, 120, 40);
  int col, row, buttons;
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(col, 80);
  EXPECT_EQ(row, 25);
  src.mouse(MouseAction::Press, 0, 81, 3);  // beyond the screen: on nothing
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(platform::mouse_presses(0), 0);
  platform::mouse_set(0, 12);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 12);
}

// The program moves the pointer (a menu onto its default entry); the
// terminal's pointer stays put, so the release of the press that opened the
// menu must not take the pointer back, while a press or motion does.
TEST_F(Input, ThePlaceTheProgramGaveThePointerHoldsUntilTheMouseMoves) {
  int col, row, buttons;
  src.mouse(MouseAction::Press, 0, 52, 25);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(col, 52);
  platform::mouse_set(10, 25);
  src.mouse(MouseAction::Release, 0, 52, 25);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(col, 10) << "a release where the mouse was took the pointer back";
  src.mouse(MouseAction::Press, 0, 52, 25);  // pressed again without moving
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(col, 52);
  src.mouse(MouseAction::Release, 0, 52, 25);
  platform::mouse_read(&col, &row, &buttons);
  platform::mouse_set(4, 6);
  src.mouse(MouseAction::Move, 1, 53, 25);
  platform::mouse_read(&col, &row, &buttons);
  EXPECT_EQ(col, 53);
  EXPECT_EQ(row, 25);
}

TEST_F(Input, NoMouseWithoutOne) {
  src.set_mouse(false);
  EXPECT_FALSE(platform::mouse_reset());
  EXPECT_FALSE(platform::mouse_present());
}

// The clock moves 250 ms between the two polls, the length of the first tone, while tone_wait
// itself uses up its 100 ms. With sound off neither call reaches the speaker, so the record holds
// two starts and two stops.
TEST(Sound, TonesReachTheSpeakerUnlessSoundIsOff) {
  platform::use_manual_clock();
  platform::RecordingSpeaker rec;
  platform::set_speaker(&rec);
  platform::tone(500, 250);
  platform::tone_poll();
  platform::advance_ms(250);
  platform::tone_poll();
  std::int64_t t0 = platform::now_ms();
  platform::tone_wait(800, 100);
  EXPECT_EQ(platform::now_ms() - t0, 100);
  platform::sound_enable(false);
  platform::tone(500, 250);
  platform::tone_wait(500, 250);
  platform::sound_enable(true);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"start 500", "stop", "start 800", "stop"}));
  // The speaker is a global pointer to a local object, so it is taken back before the test ends.
  platform::set_speaker(nullptr);
  platform::use_real_clock();
}
