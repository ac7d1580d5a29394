/*
 * Runs menus on scripted keys and mouse steps, then checks what was drawn, which entry ran and
 * what the call returned. The result is 0 after a choice, 27 after a cancel, 75 or 77 when
 * do_free_menu steps left or right, and -1 when Ctrl is no longer held in the Ctrl-held mode.
 * Entry functions add a record to ran, with the screen at that moment, while script.seen keeps the
 * screens shown during a run. These lists carry over from one run to the next, so a test that runs
 * several menus clears or refills them in between.
 */
#include <memory>

#include "menu_fixture.h"

using namespace win;
using wtest::ext;
using wtest::key;
using wtest::MenuTest;
using wtest::MouseStep;
using wtest::ran;
using wtest::script;

namespace {

// A key word has the character in its low byte and the scan code in its high byte: Enter is 0x1C0D
// and Esc 0x011B.
constexpr std::uint16_t kEnter = 13 | (28 << 8), kEsc = 27 | (1 << 8);

// Gives each test a fresh menu of four entries at (10,5). Entry 1 is disabled, so there is
// something to skip, and "delta" has a lower-case hot letter to test matching in both cases.
class Menu : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // This array is gone when SetUp returns; the menu stays valid because create_menu copies the
    // entries.
    const ENTRY ent[] = {
        {"Alpha", 'A', 0, 1, fn(0)},
        {"Beta", 'B', 0, 0, fn(0)},  // disabled
        {"Gamma", 'G', kScanF1 + 1, 1, fn(0)},
        {"delta", 'd', 0, 1, fn(0)},
    };
    m.reset(create_menu(nullptr, "TEST", 4, 0, ent, 20));
  }
  // Entry rows of the menu at (kX, kY) without a title row.
  static int row_of(int entry) { return kY + 1 + entry; }
  // Passing 1 as t adds a title row, which pushes the entries one row below what row_of gives.
  int run(std::initializer_list<std::uint16_t> keys, bool free_menu = false, std::int16_t t = 0) {
    script.keys.assign(keys);
    return free_menu ? do_free_menu(kX, kY, m.get(), t) : do_menu(kX, kY, m.get(), t);
  }
  static constexpr int kX = 10, kY = 5;
  std::unique_ptr<MENU> m;
};

TEST_F(Menu, DrawsFrameEntriesHotLettersAndDisabledEntries) {
  wtest::Cells before = snapshot();
  EXPECT_EQ(run({kEsc}, false, 1), 27);
  // Esc is the only key, so there is a single captured screen, the menu as first drawn.
  ASSERT_EQ(script.seen.size(), 1u);
  const wtest::Cells& s = script.seen[0];
  auto at = [&](int c, int r) { return s[std::size_t(r - 1)][std::size_t(c - 1)]; };
  // Frame (10,5)-(30,11): four entries and one title row.
  EXPECT_EQ(at(10, 5).ch, 0xDA);
  EXPECT_EQ(at(30, 11).ch, 0xD9);
  EXPECT_EQ(at(10, 5).attr, 0x70);
  // The name is centred in the 19 cells between the corners: (19 - 4) / 2 leaves 7 dashes on the
  // left, and the odd cell makes 8 on the right.
  EXPECT_EQ(text(s, 5, 10, 30), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4TEST\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(text(s, 6, 11, 29), "TEST               ");
  EXPECT_EQ(at(11, 6).attr, 0x72);
  EXPECT_EQ(text(s, 7, 11, 29), "Alpha              ");
  EXPECT_EQ(at(11, 7).attr, 0x0F);  // the default entry, highlighted
  EXPECT_EQ(at(15, 7).attr, 0x0F);  // no hot-letter colour while highlighted
  EXPECT_EQ(at(11, 8).attr, 0x7F);  // disabled Beta: no hot letter either
  EXPECT_EQ(at(11, 9).attr, 0x74);  // G of Gamma
  EXPECT_EQ(at(12, 9).attr, 0x70);
  EXPECT_EQ(at(11, 10).attr, 0x74);  // 'd' of delta
  EXPECT_EQ(snapshot(), before) << "the screen under the menu comes back";
}

struct KeyCase {
  const char* what;
  std::vector<std::uint16_t> keys;
  bool free_menu;
  int result;
  int entry_run;  // -1: nothing ran
};

TEST_F(Menu, KeysChooseMoveAndCancel) {
  // Down from Alpha (0) passes the disabled Beta (1) and lands on Gamma (2), a second Down reaches
  // delta (3), and Up from there returns to 2.
  const KeyCase cases[] = {
      {"Down skips the disabled entry", {ext(kScanDown), kEnter}, false, 0, 2},
      {"Up on the first entry wraps to the last", {ext(kScanUp), kEnter}, false, 0, 3},
      {"Down twice, Up once", {ext(kScanDown), ext(kScanDown), ext(kScanUp), kEnter}, false, 0, 2},
      {"hot letter runs at once", {key('g')}, false, 0, 2},
      {"hot letter in the other case", {key('D')}, false, 0, 3},
      {"letter of a disabled entry does nothing", {key('b'), kEsc}, false, 27, -1},
      {"unknown letter does nothing", {key('x'), kEnter}, false, 0, 0},
      {"entry key", {ext(kScanF1 + 1)}, false, 0, 2},
      {"unknown extended key", {ext(kScanF1), kEnter}, false, 0, 0},
      {"Esc", {kEsc}, false, 27, -1},
      {"do_menu stays open on Left and Right", {ext(kScanLeft), ext(kScanRight), kEnter}, false, 0, 0},
      {"do_free_menu steps left", {ext(kScanDown), ext(kScanLeft)}, true, 75, -1},
      {"do_free_menu steps right", {ext(kScanRight)}, true, 77, -1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    // A choice moves the default, so without this a case would start on the entry chosen by the
    // one before.
    m->dflt = 0;
    script.keys.assign(c.keys.begin(), c.keys.end());
    int r = c.free_menu ? do_free_menu(kX, kY, m.get(), 0) : do_menu(kX, kY, m.get(), 0);
    EXPECT_EQ(r, c.result);
    // Keys left over would mean that the menu closed sooner than the case expects.
    EXPECT_TRUE(script.keys.empty());
    wtest::expect_ran(c.entry_run < 0 ? -1 : 0, c.entry_run);
  }
}

TEST_F(Menu, EntryRunsAfterTheMenuHasLeftTheScreen) {
  wtest::Cells before = snapshot();
  EXPECT_EQ(run({ext(kScanDown), kEnter}), 0);
  ASSERT_EQ(ran.size(), 1u);
  // The entry function saw the screen as it was before the menu, so it is free to draw or open a
  // menu of its own.
  EXPECT_EQ(ran[0].screen, before);
}

TEST_F(Menu, DefaultFollowsTheLastChoiceOnlyWithSaveDefault) {
  run({ext(kScanDown), kEnter});
  EXPECT_EQ(m->dflt, 2);
  // Cleared so that seen[0] below is the first screen of the second run.
  script.seen.clear();
  run({kEsc});
  // Cells are indexed from 0 while rows and columns count from 1: index kX is column 11, the first
  // cell inside the frame.
  EXPECT_EQ(script.seen[0][std::size_t(row_of(2) - 1)][kX].attr, 0x0F) << "reopens on Gamma";
  EXPECT_EQ(m->dflt, 2) << "a cancel keeps the default";

  SAVE_DEFAULT = 0;
  // The earlier choice left the default at 2; from 0, a default that stays put can be told from
  // one that follows the choice.
  m->dflt = 0;
  run({ext(kScanDown), kEnter});
  EXPECT_EQ(m->dflt, 0);
  script.seen.clear();
  run({kEsc});
  EXPECT_EQ(script.seen[0][std::size_t(row_of(0) - 1)][kX].attr, 0x0F) << "reopens on Alpha";
}

TEST_F(Menu, EnterOnADisabledDefaultDoesNothing) {
  m->dflt = 1;
  EXPECT_EQ(run({kEnter, kEsc}), 27);
  EXPECT_TRUE(ran.empty());
}

TEST_F(Menu, IdleHookRunsWhileTheMenuWaits) {
  wtest::Cells during;
  static int calls;
  // The hook is a plain function pointer and reaches its data through statics, which must be set
  // again here because they keep their values if the test is repeated.
  calls = 0;
  static wtest::Cells* seen;
  seen = &during;
  usr_fnc = [](std::int16_t) {
    // No key is queued at first, so the menu keeps waiting and calling the hook. The fifth call
    // takes the picture and only then supplies the Enter that ends do_menu.
    if (++calls == 5) {
      *seen = snapshot();
      script.keys.push_back(kEnter);
    }
    return 0;
  };
  EXPECT_EQ(do_menu(kX, kY, m.get(), 0), 0);
  EXPECT_GE(calls, 5);
  EXPECT_EQ(text(during, row_of(0), kX + 1, kX + 5), "Alpha") << "the menu is shown while the hook runs";
  ASSERT_EQ(ran.size(), 1u);
}

TEST_F(Menu, CtrlHeldModeChoosesByControlCodeAndClosesOnRelease) {
  menu_choose_with_cntrl = 1;
  script.shift = kShiftCtrl;
  // With Ctrl held a letter arrives as its control code: 'g' is 103, and 103 - 96 = 7.
  EXPECT_EQ(run({key(char('g' - 96))}), 0);  // Ctrl+G
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].entry, 2);
  EXPECT_EQ(wtest::last_idle_shift, kShiftCtrl);

  ran.clear();
  script.shift = 0;
  // Ctrl is up before the menu reads anything, so it closes with -1 and leaves the 'g' in the
  // queue.
  EXPECT_EQ(run({key('g')}), -1);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(script.keys.size(), 1u) << "the key stays for whoever reads next";
}

TEST_F(Menu, MenuWithoutEnabledEntriesCanStillBeClosed) {
  for (ENTRY& e : m->ent) e.enable = 0;
  // Up and Down have no enabled entry to land on, so their search has to give up after finding
  // none instead of circling forever.
  EXPECT_EQ(run({ext(kScanDown), ext(kScanUp), kEnter, key('a'), kEsc}), 27);
  EXPECT_TRUE(ran.empty());
}

// One mouse run: the steps are played first, then the keys in keys_after. dflt is both the
// starting entry and, when nothing runs, the default expected afterwards.
struct MouseCase {
  const char* what;
  std::vector<MouseStep> steps;
  std::vector<std::uint16_t> keys_after;
  std::int16_t dflt;
  bool free_menu;
  int result;
  int entry_run;  // -1: nothing ran
  int pointer_row;  // 0: not checked
};

TEST_F(Menu, MouseChoosesMovesAndCancels) {
  with_mouse();
  const int in = kX + 3;
  // The frame spans columns 10 to 30. do_free_menu steps left at column 7 but not yet at 8, and
  // steps right at 31. On disabled Beta the direction of travel decides: coming from Alpha the
  // highlight goes on to Gamma, coming from Gamma it goes on to Alpha.
  const MouseCase cases[] = {
      {"press on an entry runs it", {{in, row_of(3), 1, 1}}, {}, 0, false, 0, 3, 0},
      {"press on a disabled entry does nothing", {{in, row_of(1), 1, 1}}, {kEsc}, 0, false, 27, -1, 0},
      {"move, then press", {{in, row_of(2)}, {in, row_of(2), 1, 1}}, {}, 0, false, 0, 2, 0},
      {"move, then Enter", {{in, row_of(3)}}, {kEnter}, 0, false, 0, 3, 0},
      {"onto a disabled entry moving down: on to the next below", {{in, row_of(1)}}, {kEnter}, 0, false, 0, 2,
       row_of(2)},
      {"onto a disabled entry moving up: on to the next above", {{in, row_of(1)}}, {kEnter}, 2, false, 0, 0,
       row_of(0)},
      {"below the menu: the last entry", {{in, 24}}, {kEnter}, 0, false, 0, 3, 0},
      {"right press cancels", {{in, row_of(2), 2, 0, 1}}, {}, 0, false, 27, -1, 0},
      {"press outside closes", {{kX + 40, 20, 1, 1}}, {}, 0, false, 27, -1, 0},
      {"press on the frame does nothing", {{kX, kY, 1, 1}}, {kEsc}, 0, false, 27, -1, 0},
      {"pointer left of the frame steps left", {{kX - 3, row_of(0)}}, {}, 0, true, 75, -1, 0},
      {"pointer just left of the frame stays", {{kX - 2, row_of(0)}}, {kEnter}, 0, true, 0, 0, 0},
      {"pointer right of the frame steps right", {{kX + 21, row_of(0)}}, {}, 0, true, 77, -1, 0},
      {"do_menu stays open with the pointer beside it", {{kX + 21, row_of(0)}, {in, row_of(0), 1, 1}}, {}, 0,
       false, 0, 0, 0},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    ran.clear();
    m->dflt = c.dflt;
    // Each case starts with no button held, whatever the last one left behind.
    script.buttons = 0;
    wtest::mouse_steps.assign(c.steps.begin(), c.steps.end());
    wtest::keys_after = c.keys_after;
    int r = c.free_menu ? do_free_menu(kX, kY, m.get(), 0) : do_menu(kX, kY, m.get(), 0);
    EXPECT_EQ(r, c.result);
    EXPECT_TRUE(wtest::mouse_steps.empty());
    EXPECT_TRUE(script.keys.empty());
    wtest::expect_ran(c.entry_run < 0 ? -1 : 0, c.entry_run);
    EXPECT_EQ(m->dflt, c.entry_run < 0 ? c.dflt : c.entry_run) << "the default follows a choice only";
    if (c.pointer_row) {
      EXPECT_EQ(script.row, c.pointer_row) << "the pointer follows the highlight";
    }
  }
}

TEST_F(Menu, PressOutsideTellsWhereItFell) {
  with_mouse();
  // Column 44 on row 1 is above and to the right of the menu, so the press closes it, and
  // menu_closing_press then reports that cell.
  wtest::mouse_steps.assign({{44, 1, 1, 1}});
  EXPECT_EQ(do_free_menu(kX, kY, m.get(), 0), 27);
  std::int16_t cell[2];
  ASSERT_TRUE(menu_closing_press(cell));
  EXPECT_EQ(cell[0], 44);
  EXPECT_EQ(cell[1], 1);
  script.keys.assign({kEsc});
  do_free_menu(kX, kY, m.get(), 0);
  EXPECT_FALSE(menu_closing_press(cell)) << "an Esc leaves no press behind";
}

TEST_F(Menu, OpeningPutsThePointerOnTheDefaultEntry) {
  with_mouse();
  m->dflt = 2;
  script.keys.assign({kEsc});
  do_menu(kX, kY, m.get(), 1);
  EXPECT_EQ(script.col, kX + 4);
  // With a title row the frame is on row 5, the title on 6 and Alpha on 7, which puts Gamma, entry
  // 2, on row 9.
  EXPECT_EQ(script.row, kY + 1 + 2 + 1);
}

TEST(MenuCreate, ColoursLimitsAndCopies) {
  ENTRY ent[20] = {};
  for (ENTRY& e : ent) e = ENTRY{"x", 'x', 0, 1, nullptr};
  MONO_CARD = 0;
  // Every limit is exceeded at once: the name is cut to 29 characters, 20 entries become 16 and a
  // width of 100 becomes 79.
  std::unique_ptr<MENU> a(create_menu(nullptr, "a name longer than twenty-nine characters", 20, 3, ent, 100));
  EXPECT_EQ(std::string(a->name), "a name longer than twenty-nin");
  EXPECT_EQ(a->entries, 16);
  EXPECT_EQ(a->width, 79);
  EXPECT_EQ(a->dflt, 3);
  EXPECT_EQ(a->n_clr, 0x70);
  EXPECT_EQ(a->d_clr, 0x7F);
  // Five different values, so t_clr coming out as 3 shows that the third one landed in its own
  // field.
  MENU_INIT mine{1, 2, 3, 4, 5};
  std::unique_ptr<MENU> b(create_menu(&mine, "b", 2, 0, ent, 20));
  EXPECT_EQ(b->t_clr, 3);
  // Changes the caller's array after the menu was made; the menu must still show the old title.
  ent[0].title = "changed later";
  EXPECT_STREQ(b->ent[0].title, "x") << "entries are copied";
  MONO_CARD = 1;
  // On a mono card the colours in mine are passed over for the fixed mono set.
  std::unique_ptr<MENU> c(create_menu(&mine, "c", 2, 0, ent, 20));
  // MONO_CARD is a global, so it goes back to 0 before the checks and later tests see a colour
  // card again.
  MONO_CARD = 0;
  EXPECT_EQ(c->n_clr, 0x0A);
  EXPECT_EQ(c->h_clr, 0x70);
  EXPECT_EQ(c->d_clr, 0x07);
}

TEST_F(Menu, DisplayAndUndisplayWithoutRunning) {
  wtest::Cells before = snapshot();
  // Receives the cells that the menu covers; undisplay_menu needs the same buffer, position and
  // title setting to put them back.
  std::array<CELL, kMenuSaveCells> saved;
  m->dflt = 2;
  display_menu(kX, kY, *m, 0, saved.data(), 1);
  EXPECT_EQ(text(row_of(2), kX + 1, kX + 5), "Gamma");
  EXPECT_EQ(attr(kX + 1, row_of(2)), 0x0F);
  undisplay_menu(kX, kY, *m, 0, saved.data());
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
