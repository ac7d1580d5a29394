// Program and breakpoint windows against the in-process simulated board:
// the program window following the PC (only the highlight moving inside
// it, the code read again when it changed), its lines as drawn, its keys;
// the breakpoint list read, written, refused and marked at the PC.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debugger/prog.h"
#include "debugger/ui.h"
#include "debugger/windows.h"
#include "dfixture.h"
#include "lib/win.h"
#include "sim/monitor.h"

namespace {

constexpr int kBpWrite = 16, kBpCancel = 17;

class Prog : public dtest::DebuggerTest {
 protected:
  // The board with NOPs around the PC (1000), the screen started on it.
  sim::Board& start() {
    sim::Board& b = board();
    for (std::uint32_t a = 0xf80; a < 0x1100; a += 2) mem(b).write16(a, 0x4e71);
    dbg::create_screen();
    return b;
  }
  static sim::Memory& mem(sim::Board& b) { return monitor(b).memory(); }
  static void answer(char c) { wtest::script.keys.push_back(wtest::key(c)); }

  // Interior row r (1-10) of the program window, and whether it is the
  // highlighted line.
  static std::string prog_row(int r) { return text(13 + r, 50, 79); }
  static bool highlighted(int r) { return attr(50, 13 + r) == 0x20; }
  static int disassemblies(const sim::Board& b, std::size_t from) {
    int n = 0;
    for (std::size_t i = from; i < b.answers().size(); ++i) n += b.answers()[i].find(";di") != std::string::npos;
    return n;
  }

  static std::string bp(int k) { return dbg::bp_data + dbg::kBpEntry * k; }
  static std::string count(int k) { return dbg::bp_data + dbg::kBpEntry * k + 9; }
  static void set_bp(int k, const char* adr, const char* cnt = "") {
    std::snprintf(dbg::bp_data + dbg::kBpEntry * k, 9, "%s", adr);
    std::snprintf(dbg::bp_data + dbg::kBpEntry * k + 9, 9, "%s", cnt);
  }
  static void set_lines(const std::vector<std::string>& reply) {
    for (char*& l : dbg::lines) {
      delete[] l;
      l = nullptr;
    }
    std::size_t n = 0;
    for (std::string s : reply) {
      dbg::lines[n] = new char[s.size() + 1];
      std::memcpy(dbg::lines[n++], s.c_str(), s.size() + 1);
    }
    dbg::lines[n] = new char[1];
    dbg::lines[n][0] = 0;
  }
};

TEST_F(Prog, OpensAtThePcWithItsLineHighlighted) {
  sim::Board& b = start();
  mem(b).write16(0x1002, 0x7605);  // MOVEQ #5,D3
  dbg::refresh_fnc(0);
  EXPECT_NE(text(13, 49, 80).find(" PROGRAM "), std::string::npos);
  EXPECT_EQ(prog_row(1), "NOP                           ");
  EXPECT_EQ(prog_row(2), "MOVEQ   #$5,D3                ");
  EXPECT_TRUE(highlighted(1));
  EXPECT_FALSE(highlighted(2));
  EXPECT_EQ(std::string(dbg::prog_data[9], 8), "00001012");
  EXPECT_EQ(win::active, dbg::term_win) << "the terminal keeps the keys";
}

TEST_F(Prog, TraceInsideTheWindowOnlyMovesTheHighlight) {
  sim::Board& b = start();
  std::size_t from = b.answers().size();
  dbg::trace_fnc(0);
  EXPECT_EQ(disassemblies(b, from), 0) << "the code under the window did not change";
  EXPECT_FALSE(highlighted(1));
  EXPECT_TRUE(highlighted(2));
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00001000");

  // Code changed under the window: disassembled again from the same start.
  mem(b).write16(0x1006, 0x4e75);
  from = b.answers().size();
  dbg::trace_fnc(0);
  EXPECT_EQ(disassemblies(b, from), 1);
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00001000");
  EXPECT_EQ(prog_row(4), "RTS                           ");
  EXPECT_TRUE(highlighted(3));

  // A PC outside the lines starts the window there.
  monitor(b).regs().pc = 0x1040;
  dbg::refresh_fnc(0);
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00001040");
  EXPECT_TRUE(highlighted(1));
}

TEST_F(Prog, LinesAsDrawn) {
  start();
  struct Case {
    const char* line;
    const char* shown;  // the window's 30 columns
  } cases[] = {
      {"00001000  4E71                                   NOP", "NOP                           "},
      {"00001000  303C 1234                              MOVE.W  #$1234,D0",
       "MOVE.W  #$1234,D0             "},
      {"00001000  2070 6800                              MOVEA.L ($12345678,A0,D6.L*4),A0",
       "MOVEA.L ($12345678,A0,D6.L*..."},
      {"00001000  0000                                   *** a note that runs on past the window",
       "*** a note that runs on pas..."},
      {"Invalid Address: 00200000", " CAN'T DISPLAY ADDRESS        "},
      {"000010000 4E71                                   NOP", " CAN'T DISPLAY ADDRESS        "},
      {"", " CAN'T DISPLAY ADDRESS        "},
  };
  for (const Case& c : cases) {
    dbg::print_prog_line(5, c.line);
    win::wflush(dbg::prog_win);
    EXPECT_EQ(prog_row(5), std::string(c.shown).substr(0, 30)) << c.line;
  }
}

TEST_F(Prog, KeysScrollAndHomeReturnsToThePc) {
  start();
  win::wactive(dbg::prog_win);
  wtest::script.keys = {wtest::ext(win::kScanDown), wtest::ext(win::kScanPgDn)};
  while (!wtest::script.keys.empty()) win::handle_input();
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00001014");
  wtest::script.keys = {wtest::ext(win::kScanUp)};
  win::handle_input();
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00001002") << "back where PgDn left";
  wtest::script.keys = {wtest::ext(win::kScanUp), wtest::ext(win::kScanUp)};
  while (!wtest::script.keys.empty()) win::handle_input();
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00000FFE") << "past the first start: a word back";
  EXPECT_FALSE(highlighted(1));
  EXPECT_TRUE(highlighted(2));
  wtest::script.keys = {wtest::ext(win::kScanHome)};
  win::handle_input();
  EXPECT_EQ(std::string(dbg::prog_data[0], 8), "00001000");
  EXPECT_EQ(dbg::k9_ready, 1);
}

TEST_F(Prog, BreakpointListingOverTwoLines) {
  start();
  set_lines({"BREAKPOINTS", "00001000:5  00001010", "00001020 :12"});
  dbg::bp_read_lines();
  EXPECT_EQ(bp(0), "00001000");
  EXPECT_EQ(count(0), "00000005");
  EXPECT_EQ(bp(1), "00001010");
  EXPECT_EQ(count(1), "");
  EXPECT_EQ(bp(2), "00001020");
  EXPECT_EQ(count(2), "00000012");
  EXPECT_EQ(bp(3), "");

  set_lines({"BREAKPOINTS"});
  dbg::bp_read_lines();
  for (int k = 0; k < 8; ++k) EXPECT_EQ(bp(k), "") << k;
}

TEST_F(Prog, WrittenFromTheWindowRefusedOnesComeBack) {
  sim::Board& b = start();
  ASSERT_NE(dbg::bp_struct_id, 0);
  set_bp(0, "1010", "3");
  set_bp(1, " 1020 ");
  dbg::treat_bp(win::kActChosen, kBpWrite);
  ASSERT_EQ(monitor(b).breakpoints().size(), 2u);
  EXPECT_EQ(monitor(b).breakpoints()[0].address, 0x1010u);
  EXPECT_EQ(monitor(b).breakpoints()[0].count, 3u);
  EXPECT_EQ(count(0), "00000003");
  EXPECT_EQ(text(3, 63, 79), "00001010:00000003");

  // An odd address is refused: reported, and the entry as last read is set again.
  set_bp(1, "1021");
  answer(' ');
  dbg::treat_bp(win::kActChosen, kBpWrite);
  EXPECT_TRUE(seen_text("INVALID BREAKPOINT #2"));
  EXPECT_TRUE(seen_text("Invalid Breakpoint Address: 00001021")) << "the monitor's reason";
  ASSERT_EQ(monitor(b).breakpoints().size(), 2u);
  EXPECT_EQ(monitor(b).breakpoints()[1].address, 0x1020u);
  EXPECT_EQ(bp(1), "00001020");

  // Clearing an address clears its count; written, the breakpoint is gone.
  dbg::bp_data[0] = 0;
  dbg::treat_bp(win::kActLeft, 0);
  EXPECT_EQ(count(0), "");
  EXPECT_EQ(text(3, 63, 79), "________:________");
  dbg::treat_bp(win::kActChosen, kBpWrite);
  ASSERT_EQ(monitor(b).breakpoints().size(), 1u);

  // Cancel reads the list again.
  set_bp(3, "1030");
  dbg::treat_bp(win::kActChosen, kBpCancel);
  EXPECT_EQ(bp(3), "");
}

TEST_F(Prog, GoStopsAtABreakpointMarkedInBothWindows) {
  sim::Board& b = start();
  set_bp(0, "1008", "2");
  set_bp(1, "1010");
  dbg::treat_bp(win::kActChosen, kBpWrite);
  EXPECT_EQ(dbg::last_bp_num, 0);
  // The first pass over 1008 counts down: the run stops at 1010.
  dbg::go_fnc(0);
  EXPECT_EQ(monitor(b).regs().pc, 0x1010u);
  EXPECT_EQ(count(0), "00000001") << "the count is read again after the run";
  EXPECT_EQ(dbg::last_bp_num, 2);
  EXPECT_EQ(attr(63, 4), 0x2E);
  EXPECT_EQ(attr(63, 3), 0x1E);
  EXPECT_TRUE(highlighted(9));

  // Traced off it, the mark goes.
  dbg::trace_fnc(0);
  EXPECT_EQ(dbg::last_bp_num, 0);
  EXPECT_EQ(attr(63, 4), 0x1E);
  EXPECT_TRUE(highlighted(10));
}

}  // namespace
