/*
 * Drives a pull-down menu bar with scripted keys and mouse steps, then checks the screens,
 * colours, beeps and the entry that ran. The fixture owns eight two-entry menus and a bar over the
 * first three, which a test may replace with a wider one. The bar is either fixed on row 1 and run
 * by treat_pulldown or a mouse press, or shown on a chosen row by do_pulldown. Input has to be
 * queued first, because those calls return only once the bar is left; script.seen and ran are read
 * afterwards.
 */
#include <memory>

#include "menu_fixture.h"

using namespace win;
using wtest::ext;
using wtest::key;
using wtest::MenuTest;
using wtest::MouseStep;
using wtest::Ran;
using wtest::ran;
using wtest::script;

namespace {

// The low byte is the character and the high byte the scan code, so Enter is 13 + 28 * 256 =
// 0x1C0D.
constexpr std::uint16_t kEnter = 13 | (28 << 8), kEsc = 27 | (1 << 8);
constexpr std::int16_t kScanF3 = kScanF1 + 2;

class Pulldown : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Menus 4 to 7 get the same functions as 0 to 3, so what ran cannot tell menu 5 from menu 1.
    for (int i = 0; i < 8; ++i) {
      const ENTRY ent[] = {{"One", 'O', 0, 1, fn(i % 4)}, {"Two", 'T', 0, 1, fn(i % 4)}};
      menus[std::size_t(i)].reset(create_menu(nullptr, "", 2, 0, ent, 20));
    }
    // VIEW has its hot letter in the other case than its title, which the drawing and key tests
    // rely on.
    const PLDN_ENTRY titles[] = {
        {"FILE", 'F', 0, menus[0].get()},
        {"EDIT", 'E', kScanF3, menus[1].get()},
        {"VIEW", 'v', 0, menus[2].get()},
    };
    bar.reset(create_pulldown(nullptr, 3, 0, titles));
  }
  // A bar of n titles "T0".."T7" over the same menus.
  void wide_bar(int n) {
    static const char* names[] = {"T0", "T1", "T2", "T3", "T4", "T5", "T6", "T7"};
    PLDN_ENTRY t[8];
    for (int i = 0; i < 8; ++i) t[i] = PLDN_ENTRY{names[i], char('0' + i), 0, menus[std::size_t(i)].get()};
    // Call this before pulldown_fix: reset deletes the old bar, and g_pulldown would go on
    // pointing at it.
    bar.reset(create_pulldown(nullptr, std::int16_t(n), 0, t));
  }
  // Leaves the bar fixed, so a test can queue more keys and call treat_pulldown again.
  int open_fixed(std::initializer_list<std::uint16_t> keys) {
    pulldown_fix(bar.get());
    script.keys.assign(keys);
    return treat_pulldown();
  }
  // Positions count from 1: column 31 of row 1 is cell [0][30]. If screen i was not captured, at()
  // throws.
  static platform::Cell seen_at(std::size_t i, int col, int row) {
    return script.seen.at(i)[std::size_t(row - 1)][std::size_t(col - 1)];
  }
  // Declared before bar and so destroyed after it, since the bar's titles point to these menus.
  std::unique_ptr<MENU> menus[8];
  std::unique_ptr<PULLDOWN> bar;
};

TEST_F(Pulldown, FixDrawsRowOneAndTakesPressesThereUnfixGivesTheRowBack) {
  pulldown_fix(bar.get());
  EXPECT_EQ(text(1, 1, 30), "FILE      EDIT      VIEW      ");
  EXPECT_EQ(attr(1, 1), 0x74);   // F
  EXPECT_EQ(attr(2, 1), 0x70);
  EXPECT_EQ(attr(21, 1), 0x74);  // the hot letter found in the other case
  EXPECT_EQ(attr(80, 1), 0x70);
  EXPECT_EQ(first_lines_full, 1);
  EXPECT_EQ(g_pulldown, bar.get());
  ASSERT_NE(pulldown_mc, nullptr);
  EXPECT_EQ(MOUSE_CMD_LIST, pulldown_mc);
  EXPECT_EQ(pulldown_mc->y1, 1);
  EXPECT_EQ(pulldown_mc->x1, 80);

  pulldown_fix(bar.get());
  EXPECT_EQ(MOUSE_CMD_LIST->next, nullptr) << "fixing again keeps one area";
  pulldown_unfix();
  EXPECT_EQ(first_lines_full, 0);
  EXPECT_EQ(g_pulldown, nullptr);
  EXPECT_EQ(MOUSE_CMD_LIST, nullptr);
  EXPECT_EQ(ch(1, 1), 0xB1);
}

struct BarCase {
  const char* what;
  std::vector<std::uint16_t> keys;
  int result;
  int menu, entry;  // menu -1: nothing ran
  int beeps;
};

TEST_F(Pulldown, KeysWalkOpenStepAndChoose) {
  // Result 0 goes with an entry that ran, 27 with a bar left by Esc. For example, Enter opens
  // title 0, Left wraps to title 2, Down and Enter choose its entry 1.
  const BarCase cases[] = {
      {"Enter opens the highlighted title, Enter chooses", {kEnter, kEnter}, 0, 0, 0, 0},
      {"Right, Enter, Down, Enter", {ext(kScanRight), kEnter, ext(kScanDown), kEnter}, 0, 1, 1, 0},
      {"Left on the first title wraps to the last", {ext(kScanLeft), kEnter, kEnter}, 0, 2, 0, 0},
      {"hot letter opens its menu", {key('e'), kEnter}, 0, 1, 0, 0},
      {"hot letter in the other case", {key('V'), key('t')}, 0, 2, 1, 0},
      {"title key opens its menu", {ext(kScanF3), key('t')}, 0, 1, 1, 0},
      {"Right in an open menu opens the neighbour's", {kEnter, ext(kScanRight), kEnter}, 0, 1, 0, 0},
      {"Right in the last menu opens the first", {key('v'), ext(kScanRight), kEnter}, 0, 0, 0, 0},
      {"Left in the first menu opens the last", {kEnter, ext(kScanLeft), ext(kScanDown), kEnter}, 0, 2, 1, 0},
      {"Esc closes the menu, a second Esc the bar", {kEnter, kEsc, kEsc}, 27, -1, 0, 0},
      {"the bar stays open after a cancelled menu", {kEnter, kEsc, ext(kScanRight), kEnter, kEnter}, 0, 1, 0, 0},
      {"Down opens nothing and beeps", {ext(kScanDown), kEsc}, 27, -1, 0, 1},
      {"unknown letter beeps", {key('z'), kEsc}, 27, -1, 0, 1},
  };
  pulldown_fix(bar.get());
  const wtest::Cells before = snapshot();
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    script.tones = 0;
    // A choice can move the defaults of the bar and its menus, so both go back to 0 or a case
    // would start where the last one ended.
    bar->dflt = 0;
    for (auto& m : menus) m->dflt = 0;
    script.keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(treat_pulldown(), c.result);
    // A key left over would mean the bar closed too early, and would leak into the next case.
    EXPECT_TRUE(script.keys.empty());
    wtest::expect_ran(c.menu, c.entry);
    EXPECT_EQ(script.tones, c.beeps);
    EXPECT_EQ(snapshot(), before) << "bar and screen as they were";
  }
}

TEST_F(Pulldown, EntryRunsWithTheMenuGoneAndTheBarStillOpen) {
  EXPECT_EQ(open_fixed({ext(kScanRight), kEnter, kEnter}), 0);
  ASSERT_EQ(ran.size(), 1u);
  // This screen was captured as the entry ran and is indexed from 0: s[1][10] is row 2, column 11,
  // where the menu's corner had been.
  const wtest::Cells& s = ran[0].screen;
  EXPECT_EQ(s[1][10].ch, 0xB1) << "the menu under EDIT is gone";
  EXPECT_EQ(s[0][10].attr, 0x0F) << "EDIT still highlighted";
  EXPECT_EQ(attr(11, 1), 0x74) << "after the bar: EDIT drawn normally again";
}

TEST_F(Pulldown, DefaultTitleFollowsTheLastMenuOnlyWithSaveDefault) {
  open_fixed({ext(kScanRight), kEnter, kEnter});
  EXPECT_EQ(bar->dflt, 1);
  ran.clear();
  // No Right is needed this time: the bar opens on title 1, its saved default.
  script.keys.assign({kEnter, kEnter});
  treat_pulldown();
  EXPECT_EQ(ran.at(0), (Ran{1, 0, {}}));

  SAVE_DEFAULT = 0;
  bar->dflt = 0;
  ran.clear();
  script.keys.assign({ext(kScanRight), ext(kScanRight), kEnter, ext(kScanDown), kEnter});
  treat_pulldown();
  EXPECT_EQ(ran.at(0), (Ran{2, 1, {}}));
  EXPECT_EQ(bar->dflt, 0);
  EXPECT_EQ(menus[2]->dflt, 0);
}

TEST_F(Pulldown, WhereMenusOpen) {
  struct Case {
    const char* what;
    int titles, menu_width, bar_row;
    std::vector<std::uint16_t> keys;
    int col, top;  // the menu frame's top-left corner
  };
  // Titles are 10 columns apart, and a menu starts under its title unless that passes 80 -
  // MENU_WIDTH: title 7 starts at 71, so its menu moves to 60. Two entries and a frame take 4
  // rows, hence rows 16 to 19 above a bar on row 20.
  const Case cases[] = {
      {"below a bar on row 1", 3, 20, 1, {kEnter}, 1, 2},
      {"the second title", 3, 20, 1, {ext(kScanRight), kEnter}, 11, 2},
      {"the last of 8 titles at 80 - MENU_WIDTH", 8, 20, 1, {ext(kScanLeft), kEnter}, 60, 2},
      {"the fifth title with MENU_WIDTH 40", 8, 40, 1, {key('4')}, 40, 2},
      {"above a bar on row 20, ending on row 19", 3, 20, 20, {kEnter}, 1, 16},
      {"below a bar on row 8", 3, 20, 8, {kEnter}, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wide_bar(c.titles);
    MENU_WIDTH = std::int16_t(c.menu_width);
    const wtest::Cells before = snapshot();
    script.seen.clear();
    script.keys.assign(c.keys.begin(), c.keys.end());
    // The first Esc closes the menu, the second the bar.
    script.keys.push_back(kEsc);
    script.keys.push_back(kEsc);
    EXPECT_EQ(do_pulldown(std::int16_t(c.bar_row), bar.get()), 27);
    // One screen is captured for each key read, so the last two belong to the Esc keys, and the
    // first of these still shows the menu. With Enter, Esc, Esc that is index 1 of 3.
    const std::size_t in_menu = script.seen.size() - 2;
    EXPECT_EQ(seen_at(in_menu, c.col, c.top).ch, 0xDA);
    EXPECT_EQ(seen_at(in_menu, c.col, c.top + 3).ch, 0xC0);
    EXPECT_EQ(text(script.seen[in_menu], c.bar_row, 1, 2), "T0") << "the bar is drawn on its row";
    EXPECT_EQ(snapshot(), before) << "the row under the bar comes back";
  }
}

TEST_F(Pulldown, PressOnTheRowOpensTheBarWithThatTitleHighlighted) {
  wide_bar(5);
  pulldown_fix(bar.get());
  script.keys.assign({kEsc});
  // Column 35 falls in title 3, which covers columns 31 to 40. Column 75 below would be title 7,
  // but this bar ends at title 4.
  EXPECT_EQ(do_mouse_cmd(35, 1, 0), 0);
  EXPECT_EQ(bar->dflt, 3);
  EXPECT_EQ(seen_at(0, 31, 1).attr, 0x0F);
  EXPECT_EQ(seen_at(0, 2, 1).attr, 0x74);  // hot letter of T0
  // Past the last title: the last one.
  script.keys.assign({kEsc});
  do_mouse_cmd(75, 1, 0);
  EXPECT_EQ(bar->dflt, 4);
}

// The keys are used up first, then the steps, then keys_after. A step gives column, row, buttons
// held, left presses and right presses; omitted values are 0.
struct BarMouseCase {
  const char* what;
  std::vector<std::uint16_t> keys;
  std::vector<MouseStep> steps;
  std::vector<std::uint16_t> keys_after;
  int result;
  int menu, entry;
};

TEST_F(Pulldown, MouseOpensChoosesAndLeaves) {
  with_mouse();
  // In the first case column 25 is in VIEW, whose menu has its frame on rows 2 and 5 and its
  // entries on rows 3 and 4, so the press at (23,4) chooses entry 1.
  const BarMouseCase cases[] = {
      {"press a title, then an entry", {}, {{25, 1, 1, 1}, {23, 4, 1, 1}}, {}, 0, 2, 1},
      {"in an open menu, a press on another title opens it", {kEnter}, {{5, 5}, {15, 1, 1, 1}}, {kEnter}, 0, 1, 0},
      {"a press on the same title closes its menu", {kEnter}, {{5, 5}, {3, 1, 1, 1}}, {kEsc}, 27, -1, 0},
      {"a press off the bar and the menu leaves both", {kEnter}, {{5, 5}, {50, 20, 1, 1}}, {}, 27, -1, 0},
      {"a press off the open bar leaves it", {}, {{50, 20, 1, 1}}, {}, 27, -1, 0},
      {"a right press leaves the bar", {}, {{15, 1, 2, 0, 1}}, {}, 27, -1, 0},
      {"moving along the row moves the highlight", {}, {{15, 1}}, {kEnter, kEnter}, 0, 1, 0},
  };
  pulldown_fix(bar.get());
  const wtest::Cells before = snapshot();
  for (const BarMouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    bar->dflt = 0;
    for (auto& m : menus) m->dflt = 0;
    script.buttons = 0;
    script.col = 40;
    script.row = 12;
    // Column, row and buttons match the scripted pointer, so no movement is left over from the
    // previous case.
    mstat[0] = 40, mstat[1] = 12, mstat[2] = 0;
    script.keys.assign(c.keys.begin(), c.keys.end());
    wtest::mouse_steps.assign(c.steps.begin(), c.steps.end());
    wtest::keys_after = c.keys_after;
    EXPECT_EQ(treat_pulldown(), c.result);
    EXPECT_TRUE(wtest::mouse_steps.empty());
    EXPECT_TRUE(script.keys.empty());
    wtest::expect_ran(c.menu, c.entry);
    EXPECT_EQ(script.col, 40) << "the pointer goes back where it was";
    EXPECT_EQ(script.row, 12);
    EXPECT_EQ(snapshot(), before);
  }
}

TEST(PulldownCreate, ColoursAndTheEightTitlesThatFit) {
  PLDN_ENTRY t[10] = {};
  for (PLDN_ENTRY& e : t) e = PLDN_ENTRY{"X", 'x', 0, nullptr};
  MONO_CARD = 0;
  // Ten titles are offered, but at 10 columns each only 8 fit in 80.
  std::unique_ptr<PULLDOWN> a(create_pulldown(nullptr, 10, 2, t));
  EXPECT_EQ(a->entries, 8);
  EXPECT_EQ(a->dflt, 2);
  EXPECT_EQ(a->n_clr, 0x70);
  EXPECT_EQ(a->h_clr, 0x0F);
  EXPECT_EQ(a->i_clr, 0x74);
  PULLDOWN_INIT mine{1, 2, 3};
  // With MONO_CARD set, the colours passed in are not used. There is no fixture here, so the test
  // puts the flag back itself.
  MONO_CARD = 1;
  std::unique_ptr<PULLDOWN> b(create_pulldown(&mine, 1, 0, t));
  MONO_CARD = 0;
  EXPECT_EQ(b->n_clr, 0x0A);
  EXPECT_EQ(b->h_clr, 0x70);
  EXPECT_EQ(b->i_clr, 0x07);
  // Stepping wraps at the 8 titles kept, not at the 10 offered.
  EXPECT_EQ(next_pldn_entry(*a, 7, 1), 0);
  EXPECT_EQ(next_pldn_entry(*a, 0, -1), 7);
}

}  // namespace
