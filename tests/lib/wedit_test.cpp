/*
 * Drives the one-line field editors wedit and ArgEdit with scripted keys and mouse presses, then
 * checks the return code, the edited buffer and the screen. The fixture opens one window per test,
 * and the cases place the field at the same spot in it, so the absolute screen and mouse
 * coordinates in the tests all follow from that window's corner. Input goes through the shared
 * script object, which has to be loaded before the editor is called because the call returns only
 * when the field ends.
 */
#include <string>

#include "fixture.h"

using namespace win;
using wtest::LibTest;
using wtest::script;

namespace {

class Edit : public LibTest {
 protected:
  void SetUp() override {
    LibTest::SetUp();
    // With the corner at column 10, row 5, a field at 2, 1 starts at screen column 12, row 6.
    w = wopen(1, nullptr, nullptr, 10, 5, 40, 8);
  }
  // Edits "abc" in a field of length 10 after the given keys.
  std::int16_t edit(std::initializer_list<std::uint16_t> keys, std::string& out, const char* start = "abc") {
    script.keys = keys;
    std::snprintf(buf, sizeof buf, "%s", start);
    std::int16_t r = wedit(w, 2, 1, 0x1E, buf, 0, 10, 1);
    out = buf;
    return r;
  }
  WIND* w = nullptr;
  char buf[64] = {};
};

TEST_F(Edit, KeysAndEndings) {
  // Enter carries its scan code in the high byte, so wedit returns 28 * 256 + 13 = 7181.
  const std::uint16_t enter = wtest::key('\r', 28), right = wtest::ext(kScanRight);
  struct Case {
    std::initializer_list<std::uint16_t> keys;
    // Enter and Tab return their key value and keep the edit, Esc returns 27 and restores the old
    // text, and Up or Down return 0 and keep it.
    std::int16_t result;
    const char* text;
    // Length 10 holds eight characters here: "abc" takes five more digits, and the sixth is
    // refused with one tone.
    int tones = 0;  // characters refused by a full field
  } cases[] = {
      {{wtest::key('x'), enter}, 28 * 256 + 13, "x"},
      {{right, wtest::key('x'), enter}, 28 * 256 + 13, "axbc"},
      {{wtest::key('x'), wtest::key('\t')}, 9, "x"},
      {{wtest::key('x'), wtest::key(27)}, 27, "abc"},
      {{wtest::ext(kScanEnd), wtest::key(' '), wtest::key(' '), enter}, 28 * 256 + 13, "abc"},
      {{wtest::ext(kScanEnd), wtest::key(8), wtest::ext(kScanDown)}, 0, "ab"},
      {{wtest::ext(kScanDel), wtest::ext(kScanUp)}, 0, "bc"},
      {{right, wtest::key('1'), wtest::key('2'), wtest::key('3'), wtest::key('4'), wtest::key('5'),
        wtest::key('6'), enter},
       28 * 256 + 13, "a12345bc", 1},  // full field: no more characters, and a beep
  };
  for (const auto& c : cases) {
    std::string out;
    script.tones = 0;
    EXPECT_EQ(edit(c.keys, out), c.result) << c.text;
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(script.tones, c.tones) << c.text;
  }
}

TEST_F(Edit, FieldAndCursorOnScreen) {
  script.keys = {wtest::ext(kScanRight), wtest::key('\r', 28)};
  std::snprintf(buf, sizeof buf, "abc");
  wedit(w, 2, 1, 0x1E, buf, 0, 10, 1);
  const auto& s = script.seen[1];  // after Right
  EXPECT_EQ(text(s, 6, 12, 19), "abc     ");
  // The snapshot is indexed from zero, so [5][11] is row 6, column 12.
  EXPECT_EQ(s[5][11].attr, 0x1E);
  EXPECT_EQ(platform::screen().cursor_col(), 13);
  EXPECT_EQ(platform::screen().cursor_row(), 6);
  EXPECT_EQ(attr(12, 6), w->h_clr);  // accepted text in colour code 2
  EXPECT_FALSE(platform::screen().cursor_visible());
}

TEST_F(Edit, MousePressInsideMovesOutsideCancels) {
  script.mouse = true;
  MOUSE_ON = mouse_init();
  // A press on the field's third cell comes first; the keys after it.
  script.col = 14;
  script.row = 6;
  script.buttons = 1;
  script.left_presses = 1;
  // The first poll only installs the second callback, so the keys arrive one poll later, after the
  // press.
  script.on_poll = [] {
    wtest::script.on_poll = [] { wtest::script.keys = {wtest::key('x'), wtest::key('\r', 28)}; };
  };
  std::snprintf(buf, sizeof buf, "abc");
  EXPECT_EQ(wedit(w, 2, 1, 0x1E, buf, 0, 10, 1), 28 * 256 + 13);
  EXPECT_STREQ(buf, "abxc");  // the press also disarmed the replacing first key

  script.col = 60;
  script.row = 20;
  script.left_presses = 1;
  EXPECT_EQ(wedit(w, 2, 1, 0x1E, buf, 0, 10, 1), 27);
  EXPECT_STREQ(buf, "abxc");
  MOUSE_ON = 0;
}

TEST_F(Edit, FormEditorEndings) {
  struct Case {
    std::uint16_t key;
    // Enter reports its character in rcx, while arrows and other extended keys report their scan
    // code in rcy. Left and Right end this field instead of moving within it.
    std::int16_t result, rcx, rcy, rct;
  } cases[] = {
      {wtest::key('\r', 28), 1, 13, 0, 2},        {wtest::ext(kScanLeft), 1, 0, 75, 2},
      {wtest::ext(kScanRight), 1, 0, 77, 2},      {wtest::ext(kScanUp), 1, 0, 72, 2},
      {wtest::ext(0x23), 1, 0, 0x23, 2},          {wtest::key('\t'), 0, 9, 0, 2},
      {wtest::key(27), 0, 27, 0, 2},
  };
  for (const auto& c : cases) {
    script.keys = {wtest::ext(0x21), wtest::key('x'), c.key};  // Alt+F steps right, then x
    std::snprintf(buf, sizeof buf, "abc");
    // No case expects -1, so a value ArgEdit failed to set would show.
    std::int16_t rcx = -1, rcy = -1, rct = -1;
    EXPECT_EQ(ArgEdit(w, 2, 1, 0x1E, buf, 0, 10, 1, &rcx, &rcy, &rct), c.result) << c.key;
    EXPECT_EQ(rcx, c.rcx);
    EXPECT_EQ(rcy, c.rcy);
    EXPECT_EQ(rct, c.rct);
    EXPECT_STREQ(buf, c.key == wtest::key(27) ? "abc" : "axbc");
  }
}

TEST_F(Edit, FormEditorMouseEndings) {
  script.mouse = true;
  MOUSE_ON = mouse_init();
  std::int16_t rcx, rcy, rct;
  script.col = 20, script.row = 7, script.buttons = 1, script.left_presses = 1;
  std::snprintf(buf, sizeof buf, "abc");
  EXPECT_EQ(ArgEdit(w, 2, 1, 0x1E, buf, 0, 10, 1, &rcx, &rcy, &rct), 1);
  // Mouse endings report the position relative to the window: column 20 gives 10, row 7 gives 2.
  EXPECT_EQ(rcx, 20 - 11 + 1);
  EXPECT_EQ(rcy, 2);
  EXPECT_EQ(rct, 3);
  script.col = 12, script.row = 6, script.buttons = 2, script.right_presses = 1;
  EXPECT_EQ(ArgEdit(w, 2, 1, 0x1E, buf, 0, 10, 1, &rcx, &rcy, &rct), 0);
  EXPECT_EQ(rct, 5);
  MOUSE_ON = 0;
}

}  // namespace
