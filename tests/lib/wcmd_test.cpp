/*
 * Drives the window library's input loop with scripted keys, shift states and mouse reports, then
 * checks windows, callbacks and screen cells. The fixture's type and click_turn fill the shared
 * script and call handle_input, which passes the input on to bound commands, the active window,
 * mouse areas or the user hooks. Hooks and mode flags are globals, so TearDown clears them before
 * the base class cleans up. Tests that use the mouse call with_mouse before their first turn. The
 * line-reading and key-waiting calls are tested directly, with their input queued beforehand.
 */
#include <string>
#include <vector>

#include "fixture.h"

using namespace win;
using wtest::LibTest;
using wtest::script;

namespace {

class Dispatch : public LibTest {
 protected:
  // A failed test may stop in the middle of a move, so the move flags are cleared here as well as
  // the hooks.
  void TearDown() override {
    usr_fnc = nullptr;
    usr_kbrd_fnc = nullptr;
    first_lines_full = 0;
    kbrd_move_win_active = 0;
    floating_frame = 0;
    LibTest::TearDown();
  }
  // One turn per scripted key.
  void type(std::initializer_list<std::uint16_t> keys, int shift = 0) {
    // The shift state stays held for the whole list and is dropped afterwards, so later turns
    // start unshifted.
    script.shift = shift;
    for (auto k : keys) {
      script.keys.push_back(k);
      handle_input();
    }
    script.shift = 0;
  }
  void click_turn(int col, int row, int button = 0) {
    script.col = col;
    script.row = row;
    // Button 0 gives mask 1 (left) and button 1 gives mask 2 (right). Only a left click queues its
    // release together with the press.
    script.buttons = 1 << button;
    (button ? script.right_presses : script.left_presses) = 1;
    script.left_releases = button ? 0 : 1;
    handle_input();
    script.buttons = 0;
    handle_input();  // the turn that sees the release
  }
  void with_mouse() {
    script.mouse = true;
    MOUSE_ON = mouse_init();
  }
};

std::vector<CMD> seen_keys;
int record_key(CMD* k) {
  // The command is copied, so it can be compared after the turn is over.
  seen_keys.push_back(*k);
  return 0;
}
int calls = 0;
int count(std::int16_t) { return ++calls; }

// Control characters come back as letters by adding 96: 10 + 96 = 106 is 'j' and 1 + 96 = 97 is
// 'a'. Alt keeps the scan code instead, and the last case shows Ctrl winning when both are held.
TEST_F(Dispatch, KeysAreEncodedByShiftState) {
  struct Case {
    std::uint16_t key;
    int shift;
    CMD cmd;
  } cases[] = {
      {wtest::key('a', 0x1E), 0, {'a', kCmdChar}},
      {wtest::ext(kScanF1), 0, {59, kCmdExt}},
      {wtest::key('\n', 28), kShiftCtrl, {'j', kCmdCtrl}},        // Ctrl+Enter
      {wtest::ext(kScanUp), kShiftCtrl, {96, kCmdCtrl}},          // Ctrl+arrow
      {wtest::ext(0x2D), kShiftAlt, {0x2D, kCmdAlt}},             // Alt+X
      {wtest::key(1, 0x1E), kShiftCtrl | kShiftAlt, {'a', kCmdCtrl}},
  };
  usr_kbrd_fnc = record_key;
  for (const auto& c : cases) {
    seen_keys.clear();
    type({c.key}, c.shift);
    // ASSERT rather than EXPECT, because the next lines index element 0.
    ASSERT_EQ(seen_keys.size(), 1u);
    EXPECT_EQ(seen_keys[0].val, c.cmd.val) << c.key;
    EXPECT_EQ(seen_keys[0].type, c.cmd.type) << c.key;
  }
}

TEST_F(Dispatch, HeldCtrlSwitchesTheLegendAndBack) {
  assign_kbrd_cmd(kCmdExt, kScanF1, "HELP", 2, count, nullptr);
  assign_kbrd_cmd(kCmdCtrl, 'b', "BOARD", 2, count, nullptr);
  assign_kbrd_cmd(kCmdAlt, 'x', "EXIT", 2, count, nullptr);
  // A turn without a key is enough to draw the legend, which follows the shift state alone.
  handle_input();
  EXPECT_EQ(text(25, 1, 8), " F1-HELP");
  script.shift = kShiftCtrl;
  handle_input();
  EXPECT_EQ(text(25, 1, 10), " C-b BOARD");
  script.shift = kShiftAlt;
  handle_input();
  EXPECT_EQ(text(25, 1, 9), " A-x EXIT");
  script.shift = 0;
  handle_input();
  EXPECT_EQ(text(25, 1, 8), " F1-HELP");
  calls = 0;
  // Character 2 with Ctrl is 'b' (2 + 96 = 98), so this runs the BOARD command; F1 then makes the
  // second call.
  type({wtest::key(2, 0x30)}, kShiftCtrl);
  type({wtest::ext(kScanF1)});
  EXPECT_EQ(calls, 2);
}

TEST_F(Dispatch, UnboundKeysGoToActiveWindowOrKeyboardHook) {
  usr_kbrd_fnc = record_key;
  seen_keys.clear();
  type({wtest::key('q')});
  EXPECT_EQ(seen_keys.size(), 1u);
  WIND* a = wopen(0, nullptr, "A", 5, 3, 30, 12);
  WIND* b = wopen(0, nullptr, "B", 40, 3, 70, 12);
  WIND* c = wopen(0, nullptr, "C", 10, 14, 60, 20);
  type({wtest::key('q')});
  // Still 1: with a window active the key goes there and the hook no longer sees it.
  EXPECT_EQ(seen_keys.size(), 1u);
  std::vector<WIND*> order;
  for (int i = 0; i < 3; ++i) {
    type({wtest::ext(kScanF6)});
    order.push_back(active);
  }
  // c was opened last and is active, so the first F6 wraps round to the oldest window, a.
  EXPECT_EQ(order, (std::vector<WIND*>{a, b, c}));
}

int hook_calls = 0;
int window_hook(WIND*, CMD) { return ++hook_calls; }

TEST_F(Dispatch, WindowHookAfterBuiltInKeysAndFormWindowsTakeAllButF6) {
  WIND* a = wopen(0, nullptr, nullptr, 5, 3, 30, 12);
  WIND* w = wopen(0, nullptr, nullptr, 40, 3, 70, 12);
  w->fnc = window_hook;
  hook_calls = 0;
  type({wtest::key('q'), wtest::ext(kScanUp)});
  // This window leaves Up to its hook too, so both keys count.
  EXPECT_EQ(hook_calls, 2);
  STRUCT_ITEM no_items[1] = {};
  STRUCT_DESC form{};
  form.items = no_items;
  form.wind = w;
  // Attaching a description turns w into a form window. Its item array is a single zeroed entry,
  // just enough for a valid pointer.
  w->strct = &form;
  type({wtest::key('q')});
  EXPECT_EQ(hook_calls, 2);  // handed to the form code only
  type({wtest::ext(kScanF6)});
  EXPECT_EQ(active, a);
}

TEST_F(Dispatch, TextWindowScrollKeys) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 10);  // 4 rows
  for (int i = 0; i < 10; ++i) wprintf(w, 1, "L%d\n", i);
  std::int16_t newest = w->vct_curr;
  type({wtest::ext(kScanPgUp)});
  // A page is one row less than the window's 4, so one line stays in view: up 3, up 1, then down 3
  // leaves newest - 1.
  EXPECT_EQ(w->vct_curr, newest - 3);
  type({wtest::ext(kScanUp)});
  EXPECT_EQ(w->vct_curr, newest - 4);
  type({wtest::ext(kScanPgDn)});
  EXPECT_EQ(w->vct_curr, newest - 1);
}

// The first Alt+M starts the mode, arrows shift only a single-line outline, and the second Alt+M
// moves the window to it. Two downs and one right take the corner from (10, 5) to (11, 7).
TEST_F(Dispatch, KeyboardMoveWithOutlineFrame) {
  WIND* w = wopen(0, nullptr, "MOVE", 10, 5, 30, 10);
  wtest::Cells before = snapshot();
  type({wtest::ext(0x32)}, kShiftAlt);  // Alt+M
  EXPECT_EQ(kbrd_move_win_active, 1);
  EXPECT_EQ(ch(10, 5), 0xDA);
  EXPECT_EQ(attr(10, 5), 0x1A);
  type({wtest::ext(kScanDown), wtest::ext(kScanDown), wtest::ext(kScanRight)});
  // One outline only: the first one's cells are back.
  EXPECT_EQ(snapshot()[4][9], before[4][9]);
  EXPECT_EQ(ch(11, 7), 0xDA);
  EXPECT_EQ(attr(11, 7), 0x1A);
  // x_base and y_base name the first interior cell, one right of and below the frame corner, hence
  // 6 for a frame at row 5.
  EXPECT_EQ(w->y_base, 6);  // the window has not moved yet
  type({wtest::ext(0x32)}, kShiftAlt);
  EXPECT_EQ(kbrd_move_win_active, 0);
  EXPECT_EQ(w->x_base, 12);
  EXPECT_EQ(w->y_base, 8);
  EXPECT_EQ(ch(11, 7), 0xC9);
  EXPECT_EQ(attr(11, 7), 0x1F);
  EXPECT_EQ(ch(10, 5), 0xB1);
  // The window's mouse area must follow the move: left column 10 + 1, bottom row 10 + 2.
  EXPECT_EQ(w->mc->x, 11);
  EXPECT_EQ(w->mc->y1, 12);
  // A character key ends the mode without moving.
  type({wtest::ext(0x32)}, kShiftAlt);
  type({wtest::ext(kScanUp), wtest::key('\r', 28)});
  EXPECT_EQ(w->y_base, 8);
  EXPECT_EQ(kbrd_move_win_active, 0);
}

TEST_F(Dispatch, MovesStopAtTheLegendAndBelowAFixedBar) {
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 10);
  win_move(w, 0, 100, 0);
  // y_base + n_lines is the bottom frame row (6 + 4 = 10 before the move). Row 25 belongs to the
  // legend, so the window stops at 24.
  EXPECT_EQ(w->y_base + w->n_lines, 24);  // bottom frame row
  // With the first line taken by a bar, the top frame may rise no further than row 2.
  first_lines_full = 1;
  win_move(w, 0, -100, 0);
  EXPECT_EQ(w->y_base - 1, 2);
  first_lines_full = 0;
  win_move(w, -100, 0, 0);
  EXPECT_EQ(w->x_base - 1, 1);
  win_move(w, 100, 0, 0);
  EXPECT_EQ(w->x_base + w->l_len, 80);
}

TEST_F(Dispatch, PressOnLowerFrameActivatesAndDrags) {
  with_mouse();
  WIND* a = wopen(0, nullptr, "A", 5, 3, 30, 12);
  WIND* b = wopen(0, nullptr, "B", 20, 8, 60, 20);
  // Hold the button on a's top frame, move 3 right and 2 down, release.
  usr_fnc = [](std::int16_t) {
    static int step = 0;
    if (wtest::script.buttons == 1) {
      if (++step == 2) {
        wtest::script.col += 3;
        wtest::script.row += 2;
      } else if (step == 3) {
        wtest::script.buttons = 0;
        wtest::script.left_releases = 1;
        step = 0;
      }
    }
    return 0;
  };
  script.col = 10;
  script.row = 3;
  script.buttons = 1;
  script.left_presses = 1;
  // A single turn covers the whole drag: the call returns only after the release, with the window
  // already moved. a's interior goes from (6, 4) to (9, 6).
  handle_input();
  EXPECT_EQ(active, a);
  EXPECT_EQ(a->x_base, 9);
  EXPECT_EQ(a->y_base, 6);
  EXPECT_EQ(floating_frame, 0);
  // Activation also puts the window at the head of win_list.
  EXPECT_EQ(win_list, a);
  (void)b;
}

// The hit test respects stacking: a frame cell covered by a higher window does not count. A hit
// has a side effect, since it activates the window found.
TEST_F(Dispatch, FrameHits) {
  with_mouse();
  WIND* a = wopen(0, nullptr, "A", 5, 3, 30, 12);
  WIND* b = wopen(0, nullptr, "B", 20, 8, 60, 20);
  EXPECT_EQ(win_on_frame(25, 12), nullptr);  // a's bottom frame under b's interior
  EXPECT_EQ(active, b);
  EXPECT_EQ(win_on_frame(5, 5), a);
  EXPECT_EQ(active, a);
  EXPECT_EQ(win_on_frame(2, 2), nullptr);
}

int refreshed = -1;
int on_refresh(std::int16_t v) { return refreshed = v; }

TEST_F(Dispatch, ScrollBarPressesAndKeys) {
  with_mouse();
  WIND* s = wopen(3, nullptr, nullptr, 10, 3, 50, 14, 0, 20, on_refresh);
  ASSERT_NE(s, nullptr);
  // A press on the vertical bar's last arrow steps the value instead of dragging.
  click_turn(50, s->ybar.y + s->ybar.length + 2);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(s->yscroll, 1);
  // The bar lies on the frame, where a press would otherwise start a drag; an unchanged x_base
  // shows that none happened.
  EXPECT_EQ(s->x_base, 11);
  // A press on the track's last cell goes to the maximum.
  click_turn(50, s->ybar.y + s->ybar.length + 1);
  EXPECT_EQ(s->yscroll, 20);
  // The horizontal bar's right arrow moves the view.
  click_turn(s->xbar.x + s->xbar.length + 2, 14);
  EXPECT_EQ(s->xscroll, 1);
  type({wtest::ext(kScanRight), wtest::ext(kScanUp)});
  EXPECT_EQ(s->xscroll, 2);
  // The callback receives the new value: Up steps from 20 to 19.
  EXPECT_EQ(refreshed, 19);
}

TEST_F(Dispatch, MouseAreasNewestFirstAndButtonMasks) {
  with_mouse();
  // Static because the callbacks below capture nothing. They record 10 or 20 for the area plus 1
  // for the right button.
  static std::vector<int> hits;
  hits.clear();
  MOUSE_CMD* older = assign_mouse_cmd(1, 1, 80, 25, 2, [](std::int16_t, std::int16_t, WIND*, std::int16_t r) {
    hits.push_back(10 + r);
    return 0;
  }, nullptr);
  // A mask of both buttons, 1 + 2; the newer area keeps its default.
  older->button = 3;
  MOUSE_CMD* newer = assign_mouse_cmd(1, 1, 10, 10, 2, [](std::int16_t, std::int16_t, WIND*, std::int16_t r) {
    hits.push_back(20 + r);
    return 0;
  }, nullptr);
  click_turn(5, 5);
  click_turn(5, 5, 1);  // right: the newer area takes only the left button
  click_turn(50, 20);
  EXPECT_EQ(hits, (std::vector<int>{20, 11, 10}));
  // 0 means that an area took the press, 1 that none did, as after both are deleted.
  EXPECT_EQ(do_mouse_cmd(5, 5, 1), 0);
  delete_mouse_cmd(newer);
  delete_mouse_cmd(older);
  EXPECT_EQ(do_mouse_cmd(5, 5, 0), 1);
}

TEST_F(Dispatch, PointerIsDrawnAndRedrawnAfterPaintOver) {
  with_mouse();
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 30, 10);
  script.col = 15;
  script.row = 7;
  handle_input();
  // The pointer is no glyph of its own: it shows as the cell's attribute reversed, and moving on
  // restores the old one.
  EXPECT_EQ(attr(15, 7), reverse_color(w->n_clr));
  wrefresh_all();  // paints over the pointer
  EXPECT_EQ(attr(15, 7), w->n_clr);
  handle_input();
  EXPECT_EQ(attr(15, 7), reverse_color(w->n_clr));
  script.col = 16;
  handle_input();
  EXPECT_EQ(attr(15, 7), w->n_clr);
  EXPECT_EQ(attr(16, 7), reverse_color(w->n_clr));
  // The colours swap but the bright bit stays with the foreground: 0x1E has background 1 and
  // foreground 6 + 8, giving background 6 and foreground 1 + 8.
  EXPECT_EQ(reverse_color(0x1E), 0x69);  // yellow on blue: light blue on brown
}

// A terminal cannot move the user's pointer: the library draws its pointer
// only where the mouse reported, not at the start nor where the program put
// it (a menu's default entry), where it would be a stray cursor.
TEST_F(Dispatch, PointerIsDrawnOnlyWhereTheMouseReported) {
  with_mouse();
  WIND* w = wopen(0, nullptr, nullptr, 10, 5, 50, 15);
  mousexy(40, 12);  // as at the library's start
  handle_input();
  EXPECT_EQ(attr(40, 12), w->n_clr) << "a pointer where no mouse was";
  script.col = 15;
  script.row = 7;
  handle_input();
  EXPECT_EQ(attr(15, 7), reverse_color(w->n_clr));
  mousexy(20, 9);
  handle_input();
  EXPECT_EQ(attr(20, 9), w->n_clr) << "a pointer where the program put it";
  EXPECT_EQ(attr(15, 7), w->n_clr) << "the old pointer stayed";
  // Only the column is set here; the row is still the 9 given to mousexy.
  script.col = 25;
  handle_input();
  EXPECT_EQ(attr(25, 9), reverse_color(w->n_clr));
}

TEST_F(Dispatch, ReplayedMoveOfAMissingWindowShowsThePopup) {
  // Kind 3 is a window move. The last value packs the frame corner as row * 256 + column, here row
  // 20, column 70, where no window is open.
  const std::int32_t r[4] = {3, 1, 1, (20 << 8) + 70};
  // Queued first because the popup waits for a key before the call can return.
  script.keys.push_back(wtest::key(' '));
  exec_handle_input_event(r);
  ASSERT_EQ(script.seen.size(), 1u);
  std::string all;
  for (int row = 1; row <= 25; ++row) all += text(script.seen[0], row);
  EXPECT_NE(all.find("history execution stoped: bad position of window to move"), std::string::npos);
}

TEST_F(Dispatch, WaitForKeyAnswers) {
  with_mouse();
  script.keys.push_back(wtest::key('k'));
  EXPECT_EQ(wait_for_key(1), 0);
  script.col = 33;
  script.row = 12;
  script.buttons = 1;
  script.left_presses = 1;
  // A press is returned as row * 100 + column: 12 * 100 + 33.
  EXPECT_EQ(wait_for_key(1), 1233);
}

std::string last_line;
void on_line(char* l) { last_line = l; }

TEST_F(Dispatch, CommandWindowLineInput) {
  WIND* w = wopen(2, nullptr, nullptr, 10, 5, 40, 10, "> ", on_line);
  type({wtest::key('a'), wtest::key('b'), wtest::key('x'), wtest::key(8), wtest::key('c')});
  EXPECT_EQ(text(6, 11, 15), "> abc");
  // Backspace stops at the prompt, so surplus ones leave "> " and the cursor mark intact.
  type({wtest::key(8), wtest::key(8), wtest::key(8), wtest::key(8)});  // more than typed
  EXPECT_EQ(text(6, 11, 13), "> _");
  type({wtest::key('o'), wtest::key('k'), wtest::key('\r', 28)});
  EXPECT_EQ(last_line, "ok");
  EXPECT_EQ(text(7, 11, 13), "> _");
  for (int i = 0; i < 100; ++i) type({wtest::key('z')});
  type({wtest::key('\r', 28)});
  // Characters beyond kCommandMax are dropped, and Enter still delivers the line.
  EXPECT_EQ(last_line, std::string(kCommandMax, 'z'));
  wdisable(w);
  type({wtest::key('q'), wtest::key('\r', 28)});
  // A disabled window takes no input, so the last delivered line stands.
  EXPECT_EQ(last_line, std::string(kCommandMax, 'z'));
  EXPECT_EQ(wenable(nullptr), 1);
}

TEST_F(Dispatch, WgetstrReadsALine) {
  WIND* w = wopen(2, nullptr, nullptr, 10, 5, 40, 10, "> ", nullptr);
  // All keys are queued at once because wgetstr reads until Enter by itself. Up adds nothing to
  // the line, and the backspace removes the x.
  script.keys = {wtest::key('h'), wtest::ext(kScanUp), wtest::key('x'), wtest::key(8), wtest::key('i'),
                 wtest::key('\r', 28)};
  char buf[80];
  EXPECT_EQ(wgetstr(w, buf), 1);
  EXPECT_STREQ(buf, "hi");
  EXPECT_EQ(text(6, 11, 14), "> hi");
  EXPECT_EQ(wgetstr(nullptr, buf), 0);
}

}  // namespace
