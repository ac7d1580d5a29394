/*
 * Checks popups and prompts, which block until they are answered and then give the screen back.
 * Answers are queued in the script before the call, and the box is examined afterwards in
 * script.seen, the snapshots taken when keys were read. Expected positions are worked out from the
 * 80 by 25 screen and the text's size. Further tests cover answers, nested popups, sound, and the
 * order of drawing and tone.
 */
#include <string>

#include "fixture.h"
#include "platform/screen.h"
#include "platform/sound.h"

using namespace win;
using wtest::LibTest;
using wtest::script;

namespace {

class Popup : public LibTest {};

// The popup's frame rectangle as it was on the screen when its key was read:
// the double-line corners found in the snapshot.
struct Box {
  int x = 0, y = 0, x1 = 0, y1 = 0;
};
// Scans the whole snapshot and keeps the last match of each corner, so other double-line windows
// would confuse it. Without a match the coordinates stay 0.
Box find_box(const wtest::Cells& s) {
  Box b;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      // Screen coordinates start at 1, snapshot indices at 0.
      std::uint8_t g = s[std::size_t(r - 1)][std::size_t(c - 1)].ch;
      if (g == 0xC9) b.x = c, b.y = r;
      if (g == 0xBC) b.x1 = c, b.y1 = r;
    }
  return b;
}

// Short text is widened to 14 columns and long text cut to 76. In the last case 30 letters and a
// line break give 31.
TEST_F(Popup, WidthIsClampedTo14And76) {
  struct Case {
    std::string text;
    int interior;
  } cases[] = {{"Hi", 14}, {std::string(100, 'x'), 76}, {std::string(30, 'y') + "\n", 31}};
  for (const auto& c : cases) {
    // Cleared for each case so that index 0 is this case's popup.
    script.seen.clear();
    script.keys.push_back(wtest::key('n'));
    popup_msg(0, "%s", c.text.c_str());
    ASSERT_EQ(script.seen.size(), 1u);
    Box b = find_box(script.seen[0]);
    EXPECT_EQ(b.x1 - b.x - 1, c.interior) << c.text;
  }
}

TEST_F(Popup, ErrorPopupIsOneRowTallerWithTitleAndColours) {
  script.keys = {wtest::key('n'), wtest::key('n')};
  popup_msg(0, "Something");
  error_msg("Something");
  ASSERT_EQ(script.seen.size(), 2u);
  Box m = find_box(script.seen[0]), e = find_box(script.seen[1]);
  EXPECT_EQ(e.y1 - e.y, m.y1 - m.y + 1);
  // Centred: (80 - 14) / 2 - 1 = 32, and the row is 12 - 2 = 10.
  EXPECT_EQ(m.x, (80 - 14) / 2 - 1);
  EXPECT_EQ(m.y, 25 / 2 - 2);
  const auto& s = script.seen[1];
  // The title is centred over the full width, 14 columns plus two for the frame: (16 - 5) / 2 = 5.
  EXPECT_EQ(text(s, e.y, e.x, e.x1).find("ERROR"), std::size_t((16 - 5) / 2));
  EXPECT_EQ(s[std::size_t(e.y - 1)][std::size_t(e.x - 1)].attr, 0x4F);  // frame in the popup's colour
  EXPECT_EQ(text(s, e.y1, e.x + 2, e.x + 12), "Hit any key");
  EXPECT_EQ(text(s, e.y + 1, e.x + 1, e.x + 9), "Something");
  // Shadow: two columns right, one row below, characters kept, attribute 0x08.
  EXPECT_EQ(s[std::size_t(e.y)][std::size_t(e.x1)].attr, 0x08);
  EXPECT_EQ(s[std::size_t(e.y)][std::size_t(e.x1)].ch, 0xB1);
  // The row below the box; the shadow is checked two columns in from the left edge.
  EXPECT_EQ(s[std::size_t(e.y1)][std::size_t(e.x + 1)].attr, 0x08);
  EXPECT_EQ(script.tones, 2);
}

// popup_msg returns 1 for y or Y, 2 for the left button and 0 for the other answers, so a caller
// can tell a key from a click.
TEST_F(Popup, AnswerIsYesOnlyForYAndLeftButton) {
  struct Case {
    std::uint16_t key;
    std::int16_t answer;
  } cases[] = {{wtest::key('y'), 1}, {wtest::key('Y'), 1}, {wtest::key('n'), 0}, {wtest::key('\r', 28), 0},
               {wtest::ext(59), 0}};
  for (const auto& c : cases) {
    script.keys.push_back(c.key);
    EXPECT_EQ(popup_msg(0, "Sure?"), c.answer) << c.key;
    // The popup takes its one key and leaves nothing for the next reader.
    EXPECT_TRUE(script.keys.empty());
  }
  script.mouse = true;
  MOUSE_ON = mouse_init();
  script.left_presses = 2;
  EXPECT_EQ(popup_msg(0, "Sure?"), 2);
  script.right_presses = 1;
  EXPECT_EQ(popup_msg(0, "Sure?"), 0);
  MOUSE_ON = 0;
}

TEST_F(Popup, ScreenUnderPopupIsRestoredExactly) {
  WIND* w = wopen(0, nullptr, "under", 20, 8, 60, 16);
  wprintf(w, 1, "text under the popup\n");
  wtest::Cells before = snapshot();
  script.keys.push_back(wtest::key(' '));
  popup_msg(0, "Line one\nLine two");
  // The comparison covers characters and attributes of every cell, shadow included.
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(active, w);
}

TEST_F(Popup, PopupDuringAWaitIsDeferredAndShownAfterwards) {
  std::int16_t inner = -1;
  // Calls popup_msg from within the first popup's wait. The inner call returns 0 at once, and its
  // text is shown after the first is answered, which uses the second queued key.
  script.on_poll = [&] { inner = popup_msg(1, "second"); };
  script.keys = {wtest::key('y'), wtest::key('y')};
  EXPECT_EQ(popup_msg(0, "first"), 1);
  EXPECT_EQ(inner, 0);
  ASSERT_EQ(script.seen.size(), 2u);
  Box b = find_box(script.seen[1]);
  EXPECT_NE(text(script.seen[1], b.y + 1).find("second"), std::string::npos);
  EXPECT_EQ(msg_active, 0);
}

TEST_F(Popup, NoInputModeDoesNotWait) {
  popup_no_input = 1;
  // No key is queued: the call must return 0 without reading any.
  EXPECT_EQ(popup_msg(0, "quiet"), 0);
  EXPECT_TRUE(script.seen.empty());
}

TEST_F(Popup, SoundOffMeansNoTone) {
  ERROR_SOUND = 0;
  script.keys.push_back(wtest::key(' '));
  popup_msg(0, "x");
  ERROR_SOUND = 1;
  EXPECT_EQ(script.tones, 0);
}

// The popup reaches the terminal before its tone and 600 ms pause, not
// almost a second after the action that caused it.
TEST_F(Popup, IsShownBeforeItsToneAndPause) {
  struct Display : platform::Presenter {
    bool popup = false;
    void present(platform::Screen& s) override {
      std::string row;
      // The flag stays set once the text has been seen, so later frames need no scan.
      for (int r = 1; r <= 25 && !popup; ++r) {
        row.clear();
        for (int c = 1; c <= 80; ++c) row += char(s.at(c, r).ch);
        popup = row.find("Hit any key") != std::string::npos;
      }
    }
    bool colour() const override { return true; }
  } display;
  struct Ear : platform::Speaker {
    const Display* display = nullptr;
    bool popup_at_tone = false;
    // Samples the flag at the moment the tone starts, which fixes the order of the two events.
    void start(int) override { popup_at_tone = display->popup; }
    void stop() override {}
  } ear;
  ear.display = &display;
  set_presenter(&display);
  platform::set_speaker(&ear);
  script.keys.push_back(wtest::key(' '));
  error_msg("broken");
  EXPECT_TRUE(ear.popup_at_tone);
}

class Prompt : public LibTest {};

// The interior is 20 for the question, 10 for the field and 2 more: 32 columns. That puts the
// frame corner at x = 22, y = 10.
TEST_F(Prompt, SameLineFieldGeometry) {
  char value[16] = "";
  script.keys = {wtest::key('x'), wtest::key('\r', 28)};
  std::int16_t r = wprompt_str("12345678901234567890", value, 10, 1);
  EXPECT_EQ(r, 28 * 256 + 13);
  EXPECT_STREQ(value, "x");
  const auto& s = script.seen[0];
  // Interior 32 columns wide, centred; single-line frame in 0x74.
  int x = (80 - 32) / 2 - 2, y = 25 / 2 - 2;
  EXPECT_EQ(s[std::size_t(y - 1)][std::size_t(x - 1)].ch, 0xDA);
  EXPECT_EQ(s[std::size_t(y - 1)][std::size_t(x - 1)].attr, 0x74);
  EXPECT_EQ(s[std::size_t(y - 1)][std::size_t(x + 32)].ch, 0xBF);
  EXPECT_EQ(text(s, y + 2, x + 1, x + 20), "12345678901234567890");
  EXPECT_EQ(s[std::size_t(y + 1)][std::size_t(x)].attr, 0x70);
  // The field: interior columns 24..31, yellow on blue.
  for (int c = 24; c <= 31; ++c) EXPECT_EQ(s[std::size_t(y + 1)][std::size_t(x + c - 1)].attr, 0x1E) << c;
  EXPECT_NE(s[std::size_t(y + 1)][std::size_t(x + 31)].attr, 0x1E);
}

// With a line break in the question the field gets its own row. Here x = 30 and y = 9, so the two
// lines are on rows 11 and 12 and the field on row 13, starting at column 36.
TEST_F(Prompt, FieldOnOwnRowForLongQuestions) {
  char value[16] = "abc";
  script.keys = {wtest::key(27)};
  // Esc returns 27 and leaves the caller's value as it was.
  EXPECT_EQ(wprompt_str("Line one\nLine two", value, 10, 1), 27);
  EXPECT_STREQ(value, "abc");
  const auto& s = script.seen[0];
  int width = 16, b = 2;  // max(8, 10 + 6); one break plus the field's row
  int x = (80 - width) / 2 - 2, y = (25 - b) / 2 - 2;
  EXPECT_EQ(s[std::size_t(y - 1)][std::size_t(x - 1)].ch, 0xDA);
  EXPECT_EQ(s[std::size_t(y + b + 3)][std::size_t(x + width)].ch, 0xD9);
  EXPECT_EQ(text(s, y + 2, x + 1, x + 8), "Line one");
  EXPECT_EQ(text(s, y + 3, x + 1, x + 8), "Line two");
  EXPECT_EQ(text(s, y + b + 2, x + 6, x + 13), "abc     ");
  EXPECT_EQ(s[std::size_t(y + b + 1)][std::size_t(x + 5)].attr, 0x1E);
}

}  // namespace
