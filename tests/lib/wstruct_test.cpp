#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"

using namespace win;
using wtest::script;

namespace {

// What the form's owner was told.
std::vector<std::pair<int, int>> told;
int close_on_chosen = -1;  // the callback closes the form on (3, this item)
int form_id = 0;
int note(int act, int val) {
  told.emplace_back(act, val);
  if (act == kActChosen && val == close_on_chosen) wstruct_close(form_id);
  return 0;
}

// A form at (1,2)-(60,14): item (col, row) is on screen cell (col + 1, row + 2).
struct Form {
  std::vector<STRUCT_ITEM> items;
  char data[200] = {};
  STRUCT_DESC desc{};
  explicit Form(std::vector<STRUCT_ITEM> its) : items(std::move(its)) {
    items.push_back(STRUCT_ITEM{});
    desc = STRUCT_DESC{" FORM ", note, items.data(), 1, 2, 60, 14, data, nullptr, -1, 0};
  }
  void set(int ofs, const char* v) { std::memcpy(data + ofs, v, std::strlen(v) + 1); }
  std::string at(int ofs) const { return std::string(data + ofs); }
};

STRUCT_ITEM field(const char* title, int ofs, int row, int col, int len, std::int16_t extra = 0) {
  return STRUCT_ITEM{std::int16_t(kItemField | extra), title, std::int16_t(ofs), std::uint8_t(row),
                     std::uint8_t(col), std::uint8_t(len), 0, 0, nullptr};
}
STRUCT_ITEM button(const char* title, int hot, int row, int col) {
  return STRUCT_ITEM{kItemButton, title, std::int16_t(hot), std::uint8_t(row), std::uint8_t(col), 0, 0, 0, nullptr};
}
STRUCT_ITEM toggle(const char* title, int ofs, int row, int col) {
  return STRUCT_ITEM{kItemToggle, title, std::int16_t(ofs), std::uint8_t(row), std::uint8_t(col), 0, 0, 0, nullptr};
}
STRUCT_ITEM group(const char* title, int parent, int row, int col, int len, std::uint32_t mask) {
  return STRUCT_ITEM{std::int16_t(kItemField | kItemBitGroup), title, std::int16_t(parent), std::uint8_t(row),
                     std::uint8_t(col), std::uint8_t(len), mask, 0, nullptr};
}

// An item pointed at its translation or bit table of n entries.
STRUCT_ITEM with_table(STRUCT_ITEM it, const void* table, int n) {
  it.bits = table;
  it.num_bits = std::uint8_t(n);
  return it;
}

constexpr std::int16_t kIns = 82;  // scan code of Ins
constexpr std::uint16_t kEnterKey = wtest::key('\r', 28), kEscKey = wtest::key(27, 1);

bool shows(const wtest::Cells& s, const std::string& what) {
  for (int r = 1; r <= 25; ++r)
    if (wtest::LibTest::text(s, r).find(what) != std::string::npos) return true;
  return false;
}

class FormTest : public wtest::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    told.clear();
    close_on_chosen = -1;
    form_id = 0;
  }
  void TearDown() override {
    for (int id = 1; id <= kStructWindows; ++id) wstruct_close(id);
    EXPECT_EQ(bit_struct_id, 0);
    MenuTest::TearDown();
  }
  int open(Form& f) { return form_id = wstruct_open(&f.desc); }
  // Forms outlive the test body: TearDown closes their windows.
  Form& make(std::vector<STRUCT_ITEM> items) { return forms.emplace_back(std::move(items)); }
  std::deque<Form> forms;
  // Every key is taken, through as many input turns as it needs.
  static void run(std::initializer_list<std::uint16_t> keys) {
    script.keys.insert(script.keys.end(), keys.begin(), keys.end());
    for (int turns = 0; !script.keys.empty() && turns < 100; ++turns) handle_input();
  }
  // The key is typed once the next press has been taken (the input turn
  // looks for a key before it looks at the mouse).
  static void key_after_press(std::uint16_t k) {
    static std::uint16_t next;
    next = k;
    script.on_poll = [] { script.on_poll = [] { script.keys = {next}; }; };
  }
  // One press through the input dispatch, at screen (col, row).
  static void press(int col, int row, int right = 0) {
    script.col = col;
    script.row = row;
    script.buttons = right ? 2 : 1;
    (right ? script.right_presses : script.left_presses) = 1;
    handle_input();
    script.buttons = 0;
  }
};

TEST_F(FormTest, ItemsAreDrawnByKind) {
  Form& f = make({button(" quit menu ", 1, 1, 2), toggle("trace", 0, 2, 2), toggle("echo", 2, 2, 12),
          field("empty ", 4, 3, 2, 4), field("long ", 10, 4, 2, 3), field("ro ", 20, 5, 2, 6, kItemReadOnly),
          field("V ", 30, 6, 2, 4), group("G ", 6, 6, 10, 1, 0xC00)});
  f.set(0, "0");
  f.set(2, "1");
  f.set(10, "abcdef");
  f.set(20, "xy");
  f.set(30, "1c34");
  ASSERT_EQ(open(f), 1);
  EXPECT_EQ(text(3, 3, 13), " quit menu ");
  EXPECT_EQ(attr(3, 3), 0x70);
  EXPECT_EQ(attr(4, 3), 0x74);  // hot key q
  EXPECT_EQ(text(4, 3, 9), "trace -");
  EXPECT_EQ(text(4, 13, 18), "echo \xFB");
  EXPECT_EQ(attr(3, 4), 0x1B);
  EXPECT_EQ(text(5, 3, 12), "empty ____");
  EXPECT_EQ(attr(3, 5), 0x1A);
  EXPECT_EQ(attr(9, 5), 0x1E);
  EXPECT_EQ(text(6, 3, 11), "long abc ");  // cut to its width
  EXPECT_EQ(text(7, 3, 11), "ro xy    ");
  EXPECT_EQ(attr(6, 7), 0x1F);
  EXPECT_EQ(text(8, 3, 14), "V 1c34  G 3 ");  // bits 0xC00 of 0x1c34
  EXPECT_EQ(attr(13, 8), 0x17);

  // Marked items, and the monochrome set.
  f.desc.current = 0;
  wstruct_update(1);
  EXPECT_EQ(attr(3, 3), 0x2F);
  EXPECT_EQ(attr(4, 3), 0x24);
  f.desc.current = 3;
  MONO_CARD = 1;
  wstruct_update(1);
  EXPECT_EQ(attr(3, 3), 0x70);
  EXPECT_EQ(attr(4, 3), 0x7F);
  EXPECT_EQ(attr(3, 5), 0x06);
  EXPECT_EQ(attr(9, 5), 0x07);
}

TEST_F(FormTest, SixteenCharacterParentShowsGroupsOfItsFirstFourDigits) {
  Form& f = make({field("BD ", 0, 1, 1, 16), group("hi ", 0, 2, 1, 1, 0xF000), group("lo ", 0, 2, 10, 1, 0x000F)});
  f.set(0, "8000abcd00001234");
  open(f);
  EXPECT_EQ(text(4, 2, 15), "hi 8     lo 0 ");
  EXPECT_EQ(wstruct_group_value(&f.desc, 1), 8u);
  EXPECT_EQ(wstruct_group_value(&f.desc, 2), 0u);
}

TEST_F(FormTest, TranslationNameAndItsBlanking) {
  static const TRANSLATION states[] = {{1, "IDLE   "}, {2, "RUNNING"}};
  Form& f = make({with_table(field("state ", 0, 1, 1, 4, kItemTranslation), states, 2)});
  f.set(0, "0002");
  open(f);
  EXPECT_EQ(text(3, 2, 19), "state 0002 RUNNING");
  EXPECT_EQ(attr(13, 3), 0x1F);
  f.set(0, "0009");
  wstruct_update(1);
  EXPECT_EQ(text(3, 2, 20), "state 0009 ---     ");  // blanked to the old name's width
  f.set(0, "0001");
  wstruct_update(1);
  EXPECT_EQ(text(3, 13, 19), "IDLE   ");
  f.set(0, "");
  wstruct_update(1);
  EXPECT_EQ(text(3, 2, 19), "state ____ IDLE   ");  // no number: nothing more drawn
}

// Items for the moves: row 1 two fields, row 2 a read-only field and a
// field, row 3 two buttons.
std::vector<STRUCT_ITEM> nav_items() {
  return {field("A ", 0, 1, 1, 4), field("B ", 5, 1, 20, 4), field("ro ", 10, 2, 1, 4, kItemReadOnly),
               field("C ", 15, 2, 18, 4), button("quit", 0, 3, 2), button("go", 0, 3, 30)};
}

TEST_F(FormTest, ArrowsMoveBetweenItems) {
  struct Case {
    int from;
    std::int16_t scan;
    int to;
  } cases[] = {
      {5, kScanRight, 0}, {0, kScanLeft, 5}, {3, kScanLeft, 1},   // wrapping, read-only skipped
      {4, kScanDown, 0},  {0, kScanDown, 3}, {1, kScanDown, 3},   // last row wraps to the first
      {3, kScanDown, 5},  {4, kScanUp, 3},   {0, kScanUp, 4},     // nearest column on the new row
      {4, kScanRight, 5},
  };
  for (const auto& c : cases) {
    Form& f = make(nav_items());
    open(f);
    f.desc.current = std::int16_t(c.from);
    told.clear();
    run({wtest::ext(c.scan), kEnterKey});  // Enter chooses a button or ends the edit a field went into
    ASSERT_FALSE(told.empty());
    int landed = told.back().second;
    EXPECT_EQ(landed, c.to) << c.from << " " << c.scan;
    wstruct_close(form_id);
  }
  // Two items as near as each other: the first found in the direction of the key.
  Form& tie = make({button("x", 0, 1, 10), button("l", 0, 2, 5), button("r", 0, 2, 15), button("y", 0, 3, 10)});
  open(tie);
  tie.desc.current = 0;
  run({wtest::ext(kScanDown)});
  EXPECT_EQ(tie.desc.current, 1);
  tie.desc.current = 3;
  run({wtest::ext(kScanUp)});
  EXPECT_EQ(tie.desc.current, 2);
}

TEST_F(FormTest, KeysWithNothingMarked) {
  Form& f = make(nav_items());
  open(f);
  run({kEnterKey, wtest::ext(kScanDown), wtest::ext(kScanPgDn), kEscKey});
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{5, 13}, {5, kScanPgDn}, {5, 27}}));
  EXPECT_EQ(f.desc.current, -1);
}

TEST_F(FormTest, HotKeysChooseButtonsInEitherCase) {
  Form& f = make({field("A ", 0, 1, 1, 4), button(" quit menu ", 1, 2, 2), button("go", -1, 2, 20)});
  open(f);
  run({wtest::key('Q'), wtest::key('g'), wtest::key('q')});
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 1}, {3, 1}}));
  EXPECT_EQ(f.desc.current, 1);
  run({kEnterKey});
  EXPECT_EQ(told.back(), std::make_pair(3, 1));
}

TEST_F(FormTest, TogglesFlipByEnterAndPress) {
  Form& f = make({toggle("trace", 0, 1, 1), button("quit", 0, 2, 1)});
  f.set(0, "0");
  char before[200];
  std::memcpy(before, f.data, sizeof before);
  open(f);
  f.desc.current = 0;
  run({kEnterKey});
  EXPECT_EQ(f.at(0), "1");
  EXPECT_EQ(wstruct_compare(1, before, f.data), 1);
  EXPECT_EQ(ch(8, 3), 0xFB);
  EXPECT_EQ(attr(2, 3), 0x0B);  // still marked
  with_mouse();
  press(4, 3);
  EXPECT_EQ(f.at(0), "0");
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 0}, {3, 0}}));
  told.clear();
  f.desc.current = 1;
  run({wtest::ext(kScanUp)});  // moving onto a toggle marks it only
  EXPECT_EQ(f.desc.current, 0);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(f.at(0), "0");
}

TEST_F(FormTest, FieldEditWritesBackAtItsOffsetOnly) {
  Form& f = make(nav_items());
  f.set(0, "12");
  f.set(5, "abcd");
  char before[200];
  std::memcpy(before, f.data, sizeof before);
  open(f);
  // Ins edits the first field; five characters do not fit in four.
  run({wtest::ext(kIns), wtest::key('w'), wtest::key('x'), wtest::key('y'), wtest::key('z'), wtest::key('v'),
       kEnterKey});
  EXPECT_EQ(f.at(0), "wxyz");
  EXPECT_EQ(f.at(5), "abcd");
  EXPECT_STREQ(wstruct_last_field_val, "12");
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 0}}));
  EXPECT_EQ(f.desc.current, -1);
  EXPECT_EQ(wstruct_compare(1, before, f.data), 1);
  EXPECT_EQ(wstruct_compare(1, f.data, f.data), 0);
  EXPECT_EQ(wstruct_compare(9, before, f.data), 0);
  // A read-only field differing does not count as a change.
  std::memcpy(before, f.data, sizeof before);
  before[10] = 'Z';
  EXPECT_EQ(wstruct_compare(1, before, f.data), 0);

  // Tab and Right go on to the next field after reporting the one left;
  // Esc keeps the text and reports the field left.
  told.clear();
  run({wtest::ext(kIns), wtest::key('7'), wtest::key('\t'), wtest::key('q'), kEscKey});
  EXPECT_EQ(f.at(0), "7");
  EXPECT_EQ(f.at(5), "abcd");
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 0}, {6, 1}}));
}

// Buttons in front of the fields (a list of names to choose from) do not
// take Ins: the typing goes into the first field. A form of buttons alone
// marks its first button.
TEST_F(FormTest, InsEditsTheFirstFieldBehindButtons) {
  Form& f = make({button(" one ", 0, 1, 2), button(" two ", 0, 1, 9), field("name ", 0, 2, 2, 6)});
  open(f);
  run({wtest::ext(kIns), wtest::key('a'), wtest::key('b'), kEnterKey});
  EXPECT_EQ(f.at(0), "ab");
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 2}}));

  Form& g = make({button(" one ", 0, 1, 2), button(" two ", 0, 1, 9)});
  open(g);
  run({wtest::ext(kIns)});
  EXPECT_EQ(g.desc.current, 0);
}

TEST_F(FormTest, CallbackClosingTheFormEndsTheEdit) {
  Form& f = make(nav_items());
  open(f);
  close_on_chosen = 0;
  run({wtest::ext(kIns), wtest::key('7'), wtest::ext(kScanRight), wtest::key('x')});
  EXPECT_EQ(wstruct_id(&f.desc), 0);
  EXPECT_EQ(f.desc.wind, nullptr);
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 0}}));
  EXPECT_EQ(f.at(0), "7");
}

TEST_F(FormTest, BitGroupEditsMergeIntoTheParent) {
  struct Case {
    const char* typed;
    const char* parent;
    const char* popup;
  } cases[] = {
      {"4", "1c34", "flag value out of range"},
      {"z", "1c34", "invalid flag value"},
      {"1", "1434", nullptr},
      {"0", "1034", nullptr},
  };
  for (const auto& c : cases) {
    Form& f = make({field("V ", 0, 1, 1, 4), group("G ", 0, 1, 10, 1, 0xC00)});
    f.set(0, "1c34");
    open(f);
    script.seen.clear();
    f.desc.current = 0;
    // Right edits the group: the first key replaces its value.
    run({wtest::ext(kScanRight), wtest::key(c.typed[0]), kEnterKey, wtest::key('n')});  // n: the popup's key
    EXPECT_EQ(f.at(0), c.parent) << c.typed;
    ASSERT_FALSE(script.seen.empty());
    if (c.popup) {
      EXPECT_TRUE(shows(script.seen.back(), c.popup)) << c.typed;
    }
    EXPECT_EQ(told.back(), std::make_pair(3, 1));
    wstruct_close(form_id);
  }
  // A shorter parent text gets the group's full width; after a 16-character
  // parent's first four digits nothing is touched.
  Form& s = make({field("V ", 0, 1, 1, 4), group("G ", 0, 1, 10, 1, 0xF00), field("W ", 5, 2, 1, 16),
          group("L ", 2, 2, 25, 1, 0xF)});
  s.set(0, "1");
  s.set(5, "8000abcd00001234");
  open(s);
  s.desc.current = 0;
  run({wtest::ext(kScanRight), wtest::key('a'), wtest::ext(kScanRight), wtest::ext(kScanRight), wtest::key('5'),
       kEnterKey});
  EXPECT_EQ(s.at(0), "0a01");
  EXPECT_EQ(s.at(5), "8005abcd00001234");
}

TEST_F(FormTest, MousePressesOnItems) {
  Form& f = make(nav_items());
  Form& other = make({button("x", 0, 1, 1)});
  other.desc.x = 62;
  other.desc.x1 = 70;
  with_mouse();
  int id = open(f);
  wstruct_open(&other.desc);  // now the active window
  press(3, 5, 1);           // right press on an inactive form: nothing
  EXPECT_EQ(active, other.desc.wind);
  press(3, 5);  // left press: activates it, nothing chosen
  EXPECT_EQ(active, f.desc.wind);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(f.desc.wind->mc->button, 3);
  press(3, 4);  // the read-only field
  EXPECT_EQ(f.desc.current, -1);
  press(32, 5);  // "go"
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 5}}));
  EXPECT_EQ(f.desc.current, 5);

  // A press on another field while editing goes on there; one outside the
  // window leaves the edit.
  told.clear();
  wtest::mouse_steps = {{0, 0}, {22, 3, 1, 1}, {0, 0}, {59, 20, 1, 1}};
  press(5, 3);  // field A
  EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{3, 0}, {6, 1}}));
  EXPECT_EQ(f.desc.current, -1);
  EXPECT_EQ(id, 1);
}

TEST_F(FormTest, TranslationPickListWritesTheChosenValue) {
  static const TRANSLATION states[] = {{1, "IDLE "}, {2, "BUSY "}, {0x1f, "DEAD "}};
  Form& f = make({with_table(field("state ", 0, 1, 1, 4, kItemTranslation), states, 3), button("quit", 0, 2, 1)});
  f.set(0, "0001");
  with_mouse();
  open(f);
  script.seen.clear();
  key_after_press(wtest::key('C'));
  press(3, 3, 1);
  ASSERT_FALSE(script.seen.empty());
  const auto& s = script.seen.back();
  EXPECT_TRUE(shows(s, " state  translation "));
  EXPECT_EQ(text(s, 4, 11, 24), "(a) 0001 IDLE ");  // entry 1 is highlighted, a is not
  EXPECT_EQ(text(s, 6, 11, 24), "(c) 001f DEAD ");
  EXPECT_EQ(f.at(0), "001f");
  EXPECT_EQ(text(3, 2, 16), "state 001f DEAD");
  EXPECT_TRUE(told.empty());
}

TEST_F(FormTest, FlagsWindowEditsGroupsAndFreezesTheRest) {
  static const BIT bits[] = {{"MODE", 0xC000, "operating mode"}, {nullptr, 0x0F00, nullptr}, {"EN", 0x1, "enable"}};
  Form& f = make({with_table(field("CR ", 0, 1, 1, 4, kItemHasGroups), bits, 3), button("quit", 0, 2, 1)});
  f.set(0, "4c01");
  with_mouse();
  assign_kbrd_cmd(kCmdExt, kScanF1, "HELP", 2, [](std::int16_t) { return 0; }, nullptr);
  open(f);
  UsrFn idle = usr_fnc;
  press(3, 3, 1);  // right press on the field
  ASSERT_NE(bit_struct_id, 0);
  EXPECT_EQ(freeze_on, 1);
  EXPECT_NE(usr_fnc, idle);
  EXPECT_NE(text(2).find(" CR  flags "), std::string::npos);
  EXPECT_EQ(text(3, 3, 40), "MODE    1         operating mode      ");
  EXPECT_EQ(text(4, 3, 12), "        c ");
  EXPECT_EQ(text(5, 3, 12), "EN      1 ");
  EXPECT_EQ(text(23, 11, 26), " done     cancel");

  // Bound keys and presses outside it are refused with the complaint.
  script.seen.clear();
  run({wtest::ext(kScanF1), wtest::key('n')});
  key_after_press(wtest::key('n'));
  press(40, 1);
  ASSERT_EQ(script.seen.size(), 3u);  // F1, and the key of each popup
  for (int i : {1, 2}) EXPECT_TRUE(shows(script.seen[std::size_t(i)], "action forbidden: you must first leave flags window"));

  // cancel leaves the field as it was.
  run({wtest::ext(kIns), wtest::key('3'), kEnterKey, wtest::key('c')});
  EXPECT_EQ(bit_struct_id, 0);
  EXPECT_EQ(freeze_on, 0);
  EXPECT_EQ(usr_fnc, idle);
  EXPECT_EQ(f.at(0), "4c01");
  EXPECT_EQ(active, f.desc.wind);

  // done writes the working copy back.
  wstruct_field_help(&f.desc, 0);
  run({wtest::ext(kIns), wtest::key('3'), wtest::key('\t'), wtest::key('0'), kEnterKey, wtest::key('D')});
  EXPECT_EQ(bit_struct_id, 0);
  EXPECT_EQ(f.at(0), "c001");
  EXPECT_EQ(text(3, 2, 8), "CR c001");
  EXPECT_TRUE(told.empty());
}

TEST_F(FormTest, FiftySlotsAndReuse) {
  for (int i = 0; i < 51; ++i) make({button("b", 0, 1, 1)});
  for (int i = 0; i < 50; ++i) {
    forms[std::size_t(i)].desc.x1 = 10;
    forms[std::size_t(i)].desc.y1 = 4;
    ASSERT_EQ(wstruct_open(&forms[std::size_t(i)].desc), i + 1);
  }
  forms[50].desc.x1 = 10;
  forms[50].desc.y1 = 4;
  EXPECT_EQ(wstruct_open(&forms[50].desc), 0);
  WIND* w7 = wstruct_wind(7);
  EXPECT_EQ(w7, forms[6].desc.wind);
  wstruct_close(7);
  EXPECT_EQ(wstruct_wind(7), nullptr);
  EXPECT_EQ(wstruct_id(&forms[6].desc), 0);
  EXPECT_EQ(forms[6].desc.wind, nullptr);
  EXPECT_EQ(wstruct_open(&forms[50].desc), 7);
  // Ids outside 1-50 and free slots are ignored.
  wstruct_close(7);
  for (int id : {0, 7, 51, -1}) {
    wstruct_update(id);
    wstruct_clear(id);
    wstruct_print_item(id, 0);
    wstruct_close(id);
    EXPECT_EQ(wstruct_wind(id), nullptr);
  }
  EXPECT_EQ(wstruct_open(&forms[6].desc), 7);  // a closed descriptor opens again
}

}  // namespace
