// Module menus on the headless screen: each menu window with its title,
// rectangle and items, options reaching a scripted simulated board as
// menu digit + code + carriage return, scan/zoom marks, the record-displays
// file, closing and reopening, and the exit request.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "debugger/vexil.h"
#include "dfixture.h"
#include "tfixture.h"
#include "host/host.h"
#include "lib/win.h"
#include "sim/board.h"
#include "sim/console.h"
#include "sim/protosw.h"
#include "protosw/menu.h"
#include "protosw/vdifs.h"

namespace {

// The board's software: always wants input and keeps every line.
class LineConsole : public sim::Console {
 public:
  std::vector<std::string> inputs;
  std::string on_exit;  // console output answering "000\r"
  void on_reset(std::int64_t) override {}
  void on_abort(std::int64_t) override {}
  void on_input(std::string_view bytes, std::int64_t) override {
    inputs.emplace_back(bytes);
    if (inputs.back() == "000\r" && !on_exit.empty()) emit(on_exit);
  }
  void on_load_done(std::uint32_t, std::uint32_t, std::int64_t) override {}
  bool wants_input() const override { return true; }
};

class Menus : public ttest::SoftwareTest {
 protected:
  void SetUp() override {
    SoftwareTest::SetUp();
    sim::Board& b = board();
    auto c = std::make_unique<LineConsole>();
    sw = c.get();
    b.set_console(std::move(c));
  }
  // Keys to the active window, one dispatch each until all are used.
  static void press(const std::string& s) {
    for (char c : s) wtest::script.keys.push_back(c == '\r' ? wtest::key('\r', 28) : wtest::key(c));
    while (!wtest::script.keys.empty()) win::handle_input();
  }
  LineConsole* sw = nullptr;
};

struct MenuCase {
  int id;
  const char* title;
  int x, y, x1, y1;
  int items;  // before the end mark
  const char* first;
  const char* last_option;
};

// Each window: frame on its rectangle, the title in its top line, every
// option at its row and column, the quit button last.
TEST_F(Menus, EachMenuOpensWithItsTitleRectangleAndItems) {
  const MenuCase cases[] = {
      {0, " VEXIL menu   Version", 1, 2, 54, 19, 28, "0 Record displays_____", "o Timers______________"},
      {1, " Driver menu ", 2, 3, 53, 16, 20, "0 Read/write BSS________", "i Display Rx q (short)__"},
      {2, " LAPB menu ", 3, 4, 66, 18, 23, "0 Read/write BSS_________________", "l Clear local busy_________"},
      {3, " LAPD menu ", 4, 5, 67, 23, 31, "0 Read/write BSS_________________", "u Clear local busy_________"},
      {4, " X25 menu ", 5, 5, 61, 24, 31, "0 Read/write BSS____________", "v Scan lchan CNF queue______"},
      {5, " BiSync menu ", 7, 8, 29, 17, 4, "0 Configure channel", "2 Tx message_______"},
      {6, " FT menu ", 9, 10, 60, 21, 16, "0 Read/write BSS________", "e Load file_____________"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    protosw::menu_open(std::int16_t(c.id));
    const int wid = protosw::menu_struct_ids[c.id];
    ASSERT_NE(wid, 0);
    const win::STRUCT_DESC* d = protosw::menu_structs[c.id];
    EXPECT_EQ(win::wstruct_id(d), wid);
    EXPECT_EQ(ch(c.x, c.y), 0xC9);
    EXPECT_EQ(ch(c.x1, c.y1), 0xBC);
    EXPECT_NE(text(c.y, c.x, c.x1).find(c.title), std::string::npos);
    int n = 0;
    while (d->items[n].type != 0) ++n;
    EXPECT_EQ(n, c.items);
    EXPECT_EQ(protosw::menu_desc[c.id].quit, n - 1);
    EXPECT_STREQ(d->items[0].title, c.first);
    EXPECT_STREQ(d->items[n - 2].title, c.last_option);
    for (int i = 0; i < n; ++i) {
      const win::STRUCT_ITEM& it = d->items[i];
      if (!it.title) {
        EXPECT_EQ(it.type, win::kItemField | win::kItemReadOnly);
        continue;
      }
      const int col = c.x + it.col, row = c.y + it.row;
      EXPECT_EQ(text(row, col, col + int(std::strlen(it.title)) - 1), it.title) << "item " << i;
    }
    EXPECT_STREQ(d->items[n - 1].title, " quit menu ");
    EXPECT_EQ(d->items[n - 1].ofs, 1);
  }
  EXPECT_EQ(win::active, protosw::menu_structs[6]->wind) << "the last one opened is in front";
}

TEST_F(Menus, MainMenuTitleCarriesTheHostsRelease) {
  const auto ver = host::host_ver, rev = host::host_rev;
  host::host_ver = 0x11;
  host::host_rev = 2;
  protosw::open_main_menu();
  EXPECT_STREQ(protosw::menu_structs[0]->name, " VEXIL menu   Version 1.2 ");
  protosw::open_main_menu();  // again: the same title, the same window
  EXPECT_STREQ(protosw::menu_structs[0]->name, " VEXIL menu   Version 1.2 ");
  EXPECT_NE(text(2).find(" VEXIL menu   Version 1.2 "), std::string::npos);
  host::host_ver = ver;
  host::host_rev = rev;
}

struct OptionCase {
  int menu;
  char key;
  const char* sent;
  int scan, zoom;
};

// The hot key of an option sends menu digit, two code digits and CR, marks
// scan and zoom options, and clears the board's menu-ready flag.
TEST_F(Menus, OptionsReachTheBoardWithTheirCodesAndMarks) {
  const OptionCase cases[] = {
      {1, '3', "113\r", 1, 0}, {1, '4', "104\r", 0, 1}, {1, '0', "102\r", 0, 0}, {6, '7', "613\r", 0, 1},
      {6, '8', "606\r", 1, 0}, {6, '4', "604\r", 0, 1}, {2, '1', "213\r", 0, 0}, {2, '6', "205\r", 0, 1},
      {2, 'h', "221\r", 0, 1}, {2, 'e', "209\r", 1, 0}, {2, 'i', "211\r", 1, 0}, {3, 'p', "329\r", 0, 1},
      {3, 'm', "313\r", 1, 0}, {3, 'u', "331\r", 0, 0}, {4, '6', "405\r", 0, 1}, {4, '3', "419\r", 1, 0},
      {4, 'v', "417\r", 1, 0}, {4, 'p', "430\r", 0, 0}, {5, '0', "501\r", 0, 0}, {5, '2', "504\r", 0, 0},
      {0, 'l', "029\r", 0, 0}, {0, '1', "018\r", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " in menu " + std::to_string(c.menu));
    protosw::menu_open(std::int16_t(c.menu));
    sw->inputs.clear();
    protosw::ready_for_option = 1;
    press(std::string(1, c.key));
    EXPECT_EQ(sw->inputs, std::vector<std::string>{c.sent});
    EXPECT_EQ(protosw::scan_menu_option, c.scan);
    EXPECT_EQ(protosw::zoom_menu_option, c.zoom);
    EXPECT_EQ(protosw::ready_for_option, 0);
    EXPECT_NE(protosw::menu_struct_ids[c.menu], 0) << "the menu stays open";
  }
}

TEST_F(Menus, EnterOnTheMarkedOptionSendsIt) {
  protosw::menu_open(2);
  wtest::script.keys.push_back(wtest::ext(82));  // Ins: the first option marked
  wtest::script.keys.push_back(wtest::ext(win::kScanDown));
  press("\r");
  EXPECT_EQ(sw->inputs, std::vector<std::string>{"203\r"});
}

TEST_F(Menus, EscSendsNothingAndQuitClosesTheWindow) {
  protosw::menu_open(2);
  win::WIND* w = protosw::menu_structs[2]->wind;
  press("\x1b");
  EXPECT_TRUE(sw->inputs.empty());
  EXPECT_NE(protosw::menu_struct_ids[2], 0);
  EXPECT_EQ(win::active, w);
  press("q");
  EXPECT_TRUE(sw->inputs.empty());
  EXPECT_EQ(protosw::menu_struct_ids[2], 0);
  EXPECT_EQ(win::wstruct_id(protosw::menu_structs[2]), 0);
  EXPECT_EQ(text(4, 3, 66).find(" LAPB menu "), std::string::npos);
  protosw::menu_open(2);  // the descriptor is intact: it opens again
  EXPECT_NE(protosw::menu_struct_ids[2], 0);
  EXPECT_NE(text(4, 3, 66).find(" LAPB menu "), std::string::npos);
}

TEST_F(Menus, OpeningAnOpenMenuBringsItToTheFront) {
  protosw::menu_open(2);
  const int lapb = protosw::menu_struct_ids[2];
  protosw::menu_open(1);
  const int opened = win::windows_open;
  EXPECT_EQ(win::active, protosw::menu_structs[1]->wind);
  protosw::menu_open(2);
  EXPECT_EQ(protosw::menu_struct_ids[2], lapb);
  EXPECT_EQ(win::windows_open, opened);
  EXPECT_EQ(win::active, protosw::menu_structs[2]->wind);
  press("7");
  EXPECT_EQ(sw->inputs, std::vector<std::string>{"216\r"}) << "keys go to the menu in front";
}

TEST_F(Menus, ZoomIsRefusedWhileAHistoryIsRecorded) {
  protosw::menu_open(2);
  protosw::vhistory_recording = 1;
  press("6 ");  // the blank closes the error popup
  EXPECT_TRUE(seen_text("zoom not allowed when recording history"));
  EXPECT_TRUE(sw->inputs.empty());
  EXPECT_EQ(protosw::zoom_menu_option, 1);
  press("1");  // an ordinary option still goes
  EXPECT_EQ(sw->inputs, std::vector<std::string>{"213\r"});
  EXPECT_EQ(protosw::zoom_menu_option, 0);
}

TEST_F(Menus, TooManyWindowsOpenNoMenu) {
  // Structure forms count, the debugger's forms do not.
  win::STRUCT_DESC other;
  for (int i = 0; i < 10; ++i) win::structs[40 + i] = &other;
  for (int id = 0; id < 21; ++id) protosw::vstruct_id[id] = std::int16_t(id + 1);
  wtest::script.keys.push_back(wtest::key(' '));
  protosw::menu_open(3);
  EXPECT_TRUE(seen_text("can't open window - too many windows are open"));
  EXPECT_EQ(protosw::menu_struct_ids[3], 0);
  EXPECT_EQ(protosw::menu_structs[3]->wind, nullptr);
  for (int id = 0; id < 21; ++id) protosw::vstruct_id[id] = 0;
  protosw::menu_open(3);
  EXPECT_NE(protosw::menu_struct_ids[3], 0) << "ten debugger forms leave room";
  for (int i = 0; i < 10; ++i) win::structs[40 + i] = nullptr;
}

// "Record displays" is the host's own: it asks for a file, marks the line,
// and a second choice closes the file; the board hears nothing.
TEST_F(Menus, RecordDisplaysTurnsTheFileOnAndOff) {
  char name[] = "/tmp/rdXXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::remove(name);
  protosw::menu_open(0);
  press(std::string("0") + name + "\r");
  EXPECT_TRUE(seen_text("ENTER HISTORY FILE NAME:"));
  ASSERT_NE(protosw::record_displays_file, nullptr);
  EXPECT_EQ(text(3, 2, 23), "0 Record displays +   ");
  EXPECT_EQ(access(name, F_OK), 0) << "created";
  std::fputs("read structure: x\n", protosw::record_displays_file);
  press("0");
  EXPECT_EQ(protosw::record_displays_file, nullptr);
  EXPECT_EQ(text(3, 2, 23), "0 Record displays_____");
  EXPECT_TRUE(sw->inputs.empty());
  std::FILE* f = std::fopen(name, "r");
  ASSERT_NE(f, nullptr);
  char line[64] = {};
  EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "read structure: x\n") << "closed with what was written";
  std::fclose(f);
  std::remove(name);
}

TEST_F(Menus, RecordDisplaysEscAndUncreatableFileChangeNothing) {
  protosw::menu_open(0);
  press("0ab\x1b");
  EXPECT_EQ(protosw::record_displays_file, nullptr);
  EXPECT_EQ(text(3, 2, 23), "0 Record displays_____");
  press("0/no/such/dir/x\r ");
  EXPECT_TRUE(seen_text("can't open file"));
  EXPECT_EQ(protosw::record_displays_file, nullptr);
  EXPECT_EQ(text(3, 2, 23), "0 Record displays_____");
  EXPECT_TRUE(sw->inputs.empty());
}

TEST_F(Menus, ExitKeySendsTheExitRequestWithTheMainMenuClosed) {
  protosw::vexil_screen_init();
  ASSERT_NE(protosw::menu_struct_ids[0], 0) << "the screen opens the main menu";
  press("q");
  EXPECT_EQ(protosw::menu_struct_ids[0], 0);
  dbg::debugger_screen_on = 1;  // no screen to switch back to here
  sw->on_exit = "VEXILbug>Q\b \b";
  protosw::zoom_menu_option = 2;
  wtest::script.keys.push_back(wtest::ext(0x3C));
  win::handle_input();
  // A zoom is stopped (ESC twice) before the request leaves.
  EXPECT_EQ(sw->inputs, (std::vector<std::string>{"\x1b", "\x1b", "000\r"}));
  EXPECT_EQ(protosw::zoom_menu_option, 0);
  EXPECT_EQ(host::debugger_ready, 1);
  EXPECT_EQ(dbg::vexil_sw_run, 0);
}

// The host's menu lines and the simulated board's option tables are written
// apart: they must agree on every code, its text and whether the host opens
// a scan or a zoom window for it.
TEST(MenusAndBoard, AgreeOnEveryOption) {
  for (int m = 0; m < protosw::kMenus; ++m) {
    SCOPED_TRACE("menu " + std::to_string(m));
    int host_options = 0;
    for (const win::STRUCT_ITEM* it = protosw::menu_structs[m]->items; it->type != 0; ++it) {
      if (it->type != win::kItemButton || it->len == 0) continue;  // blanks, quit
      if (m == 0 && it->len == 4) continue;  // "Record displays" stays on the host
      ++host_options;
      std::string line = std::string(it->title).substr(2);
      line.erase(line.find_last_not_of('_') + 1);
      const sim::MenuOption* o = sim::find_option(m, it->len);
      ASSERT_NE(o, nullptr) << it->title;
      EXPECT_EQ(line, o->text) << "code " << int(it->len);
      protosw::check_scan_option(m, it->len);
      protosw::check_zoom_option(m, it->len);
      EXPECT_EQ(protosw::scan_menu_option == 1, o->kind == sim::OptionKind::Scan) << it->title;
      EXPECT_EQ(protosw::zoom_menu_option == 1, o->kind == sim::OptionKind::Zoom) << it->title;
    }
    EXPECT_EQ(host_options, int(sim::module_menus()[m].options.size())) << "options only the board knows";
  }
  protosw::scan_menu_option = protosw::zoom_menu_option = 0;
}

}  // namespace
