// The monitor driven directly: commands in, console chunks out. Replies are
// read the way the host reads them (echo chunk, lines, prompt, marker).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/monitor.h"

namespace native {
#include "programs/workload.c"
}

namespace {

class MonitorTest : public ::testing::Test {
 protected:
  // Also called by hand where one test needs a fresh start per case. The sign-on is stepped
  // through and then dropped, so chunks holds only what a test causes.
  void SetUp() override {
    mon.attach_memory(mem);
    mon.emit = [this](std::string_view s) { chunks.emplace_back(s); };
    mon.on_reset(0);
    mon.step(1000);
    chunks.clear();
  }

  // Sends one line; runs the board until the monitor waits for input again.
  // Answers the reply's lines without echo, prompt or marker; the last
  // (unfinished) line goes to `tail`.
  std::vector<std::string> send(const std::string& cmd) { return send_to(mon, cmd); }
  // The same to another board's monitor, whose output comes here too.
  std::vector<std::string> send_to(sim::Monitor& m, const std::string& cmd) {
    chunks.clear();
    m.on_input(cmd + "\r", now);
    for (int i = 0; i < 10000 && m.running(); ++i) m.step(now += 1);
    return reply();
  }
  void run() {
    for (int i = 0; i < 10000 && mon.running(); ++i) mon.step(now += 1);
  }
  // A second board's monitor on its own memory, signed on.
  void start_other(sim::Monitor& m, sim::Memory& memory) {
    m.attach_memory(memory);
    m.emit = [this](std::string_view s) { chunks.emplace_back(s); };
    m.on_reset(0);
    m.step(1000);
  }
  std::vector<std::string> reply() {
    EXPECT_FALSE(chunks.empty());
    std::string all;
    for (std::size_t i = 1; i < chunks.size(); ++i) all += chunks[i];
    EXPECT_TRUE(all.ends_with("Q\b \b")) << all;
    if (all.size() >= 4) all.resize(all.size() - 4);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;) {
      auto nl = all.find("\r\n", pos);
      if (nl == std::string::npos) break;
      lines.push_back(all.substr(pos, nl - pos));
      pos = nl + 2;
    }
    tail = all.substr(pos);
    return lines;
  }
  std::string all_output() const {
    std::string s;
    for (auto& c : chunks) s += c;
    return s;
  }
  // Puts words at an address through the line assembler.
  void assemble(std::uint32_t at, const std::vector<std::string>& program) {
    char b[40];
    std::snprintf(b, sizeof b, "MM %X;DI", unsigned(at));
    send(b);
    for (const auto& l : program) {
      auto r = send(l);
      ASSERT_FALSE(!r.empty() && r[0] == "Not Matched") << l << ": " << (r.size() > 1 ? r[1] : "");
    }
    send(".");
    ASSERT_EQ(tail, "VEXILbug>");
  }

  // Declared before mon, so it is destroyed after the monitor that is attached to it.
  sim::Memory mem;
  sim::Monitor mon;
  std::vector<std::string> chunks;
  std::string tail;
  // Starts at the time SetUp has stepped to, and only moves forward, so the monitor does not see
  // time run back.
  std::int64_t now = 1000;
};

// The register display read as the register window reads it: NAME, blanks,
// '=', the value; SR and SFC/DFC followed by their mnemonics.
std::string trim_name(const std::string& n) { return n.substr(0, n.find(' ')); }

// What parse_rd reads. Values are keyed by the bare register name, mnemonics by the name with '='
// added, as in "SR" and "SR="; active_sp is the stack pointer marked with '*'.
struct RegView {
  std::map<std::string, std::string> value;
  std::string active_sp;
};
// Walks the display with one cursor (ln, col) and tries the names in their fixed order. A name
// that is not at the cursor is skipped for good, so a register shown out of order is missing from
// the result.
RegView parse_rd(const std::vector<std::string>& lines) {
  // The blank at the end is part of the match. USP and SSP go without it because the next column
  // holds either '*' or a filler.
  static const char* kNames[] = {"PC ", "SR ", "VBR ", "SFC ", "DFC ", "USP", "SSP", "D0 ", "D1 ", "D2 ", "D3 ",
                                 "D4 ", "D5 ", "D6 ", "D7 ", "A0 ", "A1 ", "A2 ", "A3 ", "A4 ", "A5 ", "A6 ", "A7 "};
  RegView v;
  std::size_t ln = 0, col = 0;
  for (const char* name : kNames) {
    const std::string n = name;
    if (ln >= lines.size()) break;
    const std::string& l = lines[ln];
    if (l.compare(col, n.size(), n) != 0) continue;
    col += n.size();
    if (n == "USP" || n == "SSP") {
      if (l[col] == '*') v.active_sp = n;
      ++col;
    }
    while (col < l.size() && l[col] == ' ') ++col;
    EXPECT_EQ(l[col], '=') << n;
    ++col;
    // Digits per value: 4 for SR, 1 for the function code registers, 8 for the rest.
    const std::size_t len = n == "SR " ? 4 : (n == "SFC " || n == "DFC ") ? 1 : 8;
    v.value[trim_name(n)] = l.substr(col, len);
    col += len;
    if (n == "SR ") {
      // The mnemonics follow the value behind a second '=': 16 characters such as
      // "TR:OFF_S_7_..Z..", so the cursor moves 17 with the sign.
      v.value["SR="] = l.substr(col + 1, 16);
      col += 17;
    }
    if (n == "SFC " || n == "DFC ") {
      v.value[trim_name(n) + "="] = l.substr(col + 1, 2);
      col += 3;
    }
    while (col < l.size() && l[col] == ' ') ++col;
    // Moving on as soon as a line is used up keeps col inside the line, which compare needs: it
    // throws for a start beyond the end.
    if (col >= l.size()) {
      ++ln;
      col = 0;
    }
  }
  return v;
}

TEST_F(MonitorTest, SignsOnAfterResetWithBannerPromptAndMarker) {
  mon.on_reset(now);
  chunks.clear();
  EXPECT_FALSE(mon.wants_input());
  // Until the delay has passed the monitor takes no input; banner and prompt then come as two
  // chunks, the marker in the same chunk as the prompt.
  mon.step(now + sim::kSignOnDelayMs);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_TRUE(chunks[0].starts_with("VEXIL Monitor/Debu"));
  EXPECT_EQ(chunks[1], "VEXILbug>Q\b \b");
  EXPECT_TRUE(mon.wants_input());
}

TEST_F(MonitorTest, EchoComesInAChunkOfItsOwn) {
  send("dc 0");
  ASSERT_GE(chunks.size(), 2u);
  // The echo keeps the case as typed and carries its own line end.
  EXPECT_EQ(chunks[0], "dc 0\r\n");
}

TEST_F(MonitorTest, RepliesAsTheWindowsParseThem) {
  struct Case {
    const char* cmd;
    std::vector<std::string> lines;
    const char* tail;
  };
  // The order matters, as each case works on the state left by those before it: breakpoints add
  // up, memory at 2000 is set before it is shown, and r3 = 1000 turns "MD 1000:1" into address
  // 2000 until "OF r7;A" selects r7 again. In "DC &10+'A'-1" the '&' marks decimal: 10 + 65 - 1 =
  // 74, or 4A.
  const Case cases[] = {
      {"DC 0", {"00000000 = &0"}, "VEXILbug>"},
      {"dc r7+00001000", {"00001000 = &4096"}, "VEXILbug>"},
      {"DC &10+'A'-1", {"0000004A = &74"}, "VEXILbug>"},
      {"MALS", {"OFF"}, "VEXILbug>"},
      {"MA", {"NO MACROS DEFINED"}, "VEXILbug>"},
      {"BR", {"BREAKPOINTS"}, "VEXILbug>"},
      {"BR 00001000+r7:5", {"BREAKPOINTS", "00001000:00000005"}, "VEXILbug>"},
      {"BR 1010 1020:3", {"BREAKPOINTS", "00001000:00000005  00001010:00000000  00001020:00000003"}, "VEXILbug>"},
      {"BR 1001", {"Invalid Breakpoint Address: 00001001"}, "VEXILbug>"},
      {"NOBR 1010", {"BREAKPOINTS", "00001000:00000005  00001020:00000003"}, "VEXILbug>"},
      {"NOBR", {"BREAKPOINTS"}, "VEXILbug>"},
      {"MS 00002000+0+r7 4E714E75", {}, "VEXILbug>"},
      {"MD 00002000+r7:2;DI",
       {"00002000  4E71" + std::string(33, ' ') + "NOP", "00002002  4E75" + std::string(33, ' ') + "RTS"},
       "VEXILbug>"},
      {"MD 2000:3", {"00002000  4E71 4E75 0000                           NqNu.."}, "VEXILbug>"},
      {"MD 200000", {"Invalid Address: 00200000"}, "VEXILbug>"},
      {"RS r3 00001000         +r7", {"r3  =00001000         "}, "VEXILbug>"},
      {"RS D3  12345678+r7", {"D3  =12345678"}, "VEXILbug>"},
      {"RS SFC  9+r7", {"Invalid Value: SFC takes 0 to 7"}, "VEXILbug>"},
      {"OF r3;A", {}, "r3* =00001000         ? "},
      {".", {}, "VEXILbug>"},
      {"OF", {"r0  =00000000          r1  =00000000         ", "r2  =00000000          r3* =00001000         ",
              "r4  =00000000          r5  =00000000         ", "r6  =00000000          r7  =00000000         "},
       "VEXILbug>"},
      {"dc 10", {"00000010 = &16"}, "VEXILbug>"},  // DC takes no automatic offset
      {"MD 1000:1", {"00002000  4E71                                     Nq"}, "VEXILbug>"},  // r3 added
      {"OF r7;A", {}, "r7* =00000000         ? "},
      {".", {}, "VEXILbug>"},
      {"xyz 1", {"*** Unknown Command: XYZ ***"}, "VEXILbug>"},
  };
  for (const Case& c : cases) {
    const auto lines = send(c.cmd);
    EXPECT_EQ(lines, c.lines) << c.cmd;
    EXPECT_EQ(tail, c.tail) << c.cmd;
  }
}

TEST_F(MonitorTest, RegisterDisplayParsesTokenByToken) {
  // 2704 sets the supervisor bit, interrupt mask 7 and the Z flag, which the mnemonics below must
  // spell out.
  send("RS SR  2704+r7");
  send("RS A3 &16");
  send("RS USP F000");
  auto v = parse_rd(send("RD"));
  ASSERT_EQ(v.value.size(), 26u);  // 23 registers and 3 mnemonics
  EXPECT_EQ(v.value["PC"], "00001000");
  EXPECT_EQ(v.value["SR"], "2704");
  EXPECT_EQ(v.value["SR="], "TR:OFF_S_7_..Z..");
  EXPECT_EQ(v.value["SFC="], "SD");
  EXPECT_EQ(v.value["A3"], "00000010");
  EXPECT_EQ(v.value["USP"], "0000F000");
  EXPECT_EQ(v.value["SSP"], "00100000");
  EXPECT_EQ(v.value["A7"], "00100000");
  EXPECT_EQ(v.active_sp, "SSP");
  // Dropping to user mode makes USP the active stack pointer and A7.
  send("RS SR  0000+r7");
  v = parse_rd(send("RD"));
  EXPECT_EQ(v.value["SR="], "TR:OFF_._0_.....");
  EXPECT_EQ(v.active_sp, "USP");
  EXPECT_EQ(v.value["A7"], "0000F000");
}

TEST_F(MonitorTest, LineAssemblerFailsWithNotMatchedAndGoesOn) {
  send("MM 1000;DI");
  EXPECT_EQ(tail, "00001000? ");
  auto r = send("MOVEQ #5,D0");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].substr(0, 8), "00001000");
  // The address takes 8 characters and the instruction text starts 39 behind it. The operand typed
  // as #5 comes back in hex as #$5.
  EXPECT_EQ(r[0].substr(8 + 39), "MOVEQ   #$5,D0");
  EXPECT_EQ(tail, "00001002? ");
  r = send("FROB D0");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0], "Not Matched");
  // A refused line does not move the address, so the next instruction still goes to 1002.
  EXPECT_EQ(tail, "00001002? ");
  send(".");
  EXPECT_EQ(tail, "VEXILbug>");
}

TEST_F(MonitorTest, AssembledProgramDisassemblesBackToTheSameText) {
  const std::vector<std::string> prog = {"MOVEQ   #$5,D0", "ADDQ.L  #$1,D1", "MOVE.L  D1,$3000.W", "LEA     $10(A0),A1",
                                         "DBF     D0,$1002", "BSR.W   $1200",  "TRAP    #$F"};
  assemble(0x1000, prog);
  const auto lines = send("MD 1000:7;DI");
  ASSERT_EQ(lines.size(), prog.size());
  for (std::size_t i = 0; i < prog.size(); ++i) {
    // The instruction text stands 39 characters behind the address token.
    const std::size_t end = lines[i].find(' ');
    EXPECT_EQ(lines[i].substr(end + 39), prog[i]) << lines[i];
  }
  EXPECT_EQ(lines[1].substr(0, 8), "00001002");
}

TEST_F(MonitorTest, MemoryDumpHasEightWordsAndTheirCharacters) {
  send("MS 3000 'AB CD'");
  // 32 words at 8 to a line give 4 lines of 16 bytes, so the last starts at 3030 and the
  // continuation at 3040.
  const auto lines = send("MD 00003000+r7:&32");
  ASSERT_EQ(lines.size(), 4u);
  // The blank, 20 in hex, shows as a dot in the character column, like the zero bytes.
  EXPECT_EQ(lines[0], "00003000  4142 2043 4400 0000 0000 0000 0000 0000  AB.CD...........");
  EXPECT_EQ(lines[3].substr(0, 8), "00003030");
  // An empty line goes on behind the last line shown.
  const auto next = send("");
  ASSERT_EQ(next.size(), 4u);
  EXPECT_EQ(next[0].substr(0, 8), "00003040");
}

TEST_F(MonitorTest, MacrosAreDefinedListedRunAndDeleted) {
  send("MA SHOW");
  EXPECT_EQ(tail, "M=");
  auto r = send("DC \\0");
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(tail, "M=");
  // Lines are checked while the macro is being defined: the unknown command is reported, not
  // stored, and the definition stays open.
  r = send("FROB");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "*** Unknown Command: FROB ***");
  EXPECT_EQ(tail, "M=");
  send("DC \\1+1");
  send("");
  EXPECT_EQ(tail, "VEXILbug>");
  EXPECT_EQ(send("MA"), (std::vector<std::string>{"MACRO SHOW", "M=  DC \\0", "M=  DC \\1+1"}));
  EXPECT_EQ(send("MA SHOW"), (std::vector<std::string>{"MACRO SHOW", "M=  DC \\0", "M=  DC \\1+1"}));
  // \0 and \1 stand for the first and second argument, so the second line becomes DC 7+1 and
  // answers 8.
  EXPECT_EQ(send("SHOW 5,7"), (std::vector<std::string>{"00000005 = &5", "00000008 = &8"}));
  send("MAL");
  EXPECT_EQ(send("MALS"), std::vector<std::string>{"ON"});
  EXPECT_EQ(send("show 1,2"), (std::vector<std::string>{"> DC 1", "00000001 = &1", "> DC 2+1", "00000003 = &3"}));
  send("NOMAL");
  send("NOMA SHOW");
  EXPECT_EQ(send("MA"), std::vector<std::string>{"NO MACROS DEFINED"});
  // Eight characters long, as is allowed by length; the hyphen is what gets it refused. The next
  // name has only letters but nine of them.
  EXPECT_EQ(send("MA BAD-NAME"), std::vector<std::string>{"Invalid Macro Name: BAD-NAME"});
  EXPECT_EQ(send("MA NINECHARS"), std::vector<std::string>{"Invalid Macro Name: NINECHARS"});
  EXPECT_EQ(tail, "VEXILbug>");
}

TEST_F(MonitorTest, ListingsFitA79ColumnLine) {
  assemble(0x4000, {"MOVE.L #$12345678,D0", "LEA $1000,A0", "BRA.B $4000"});
  send("BR 4000");
  send("MA XLONG");
  send("MD 4000:40;DI");
  send("");
  for (const char* cmd : {"HE", "RD", "MD 0:100", "MD 4000:3;DI", "BR", "MA", "MAL", "MALS", "OF", "DC 1234"}) {
    std::vector<std::string> lines = send(cmd);
    // Long listings stop at the page prompt, so RETURN is sent until the whole listing is in
    // lines. "MD 0:100" needs this: 100 hex words make 32 lines.
    while (tail.rfind("Press", 0) == 0) {
      auto more = send("");
      lines.insert(lines.end(), more.begin(), more.end());
    }
    for (const auto& l : lines) EXPECT_LE(l.size(), 79u) << cmd << ": " << l;
  }
}

TEST_F(MonitorTest, LongListingsArePaged) {
  for (char c = 'A'; c <= 'L'; ++c) {
    send(std::string("MA X") + c);
    send("DC 1");
    // The empty line closes the definition; without it the next MA line would be taken as part of
    // this macro.
    send("");
  }
  auto first = send("MA");  // 12 macros of two lines: 24 lines
  EXPECT_EQ(first.size(), std::size_t(sim::kPageLines));
  EXPECT_EQ(tail, "Press \"RETURN\" to continue");
  auto rest = send("");
  // 24 lines less one full page; this figure holds only while kPageLines is 20.
  EXPECT_EQ(rest.size(), 4u);
  EXPECT_EQ(tail, "VEXILbug>");
  // Anything but RETURN ends the listing.
  send("MA");
  // The q is used up by the page prompt and not run as a command, hence the empty reply.
  EXPECT_TRUE(send("q").empty());
  EXPECT_EQ(tail, "VEXILbug>");
}

TEST_F(MonitorTest, GoStopsAtABreakpointAfterItsCountAndShowsTheRegisters) {
  assemble(0x1000, {"MOVEQ #0,D1", "ADDQ.L #1,D1", "BRA $1002"});
  // The breakpoint is met with D1 at 0, 1 and 2; the count of 3 lets the first two pass.
  send("BR 1002:3");
  auto r = send("GO 1000");
  ASSERT_GE(r.size(), 8u);
  EXPECT_EQ(r[0], "Effective address: 00001000");
  EXPECT_EQ(r[1], "At Breakpoint");
  auto v = parse_rd({r.begin() + 2, r.end()});
  EXPECT_EQ(v.value["PC"], "00001002");
  EXPECT_EQ(v.value["D1"], "00000002");  // passed twice, stopped the third time
  EXPECT_EQ(tail, "VEXILbug>");
  EXPECT_EQ(send("BR")[1], "00001002:00000000");
  // Count spent: it stops every time from now on.
  r = send("G");
  // G starts on the breakpoint's own address, so it has to run that instruction first and stops
  // one round later.
  EXPECT_EQ(parse_rd({r.begin() + 2, r.end()}).value["D1"], "00000003");
  // GD runs past breakpoints; TRAP #15 with D0 = 0 returns to the monitor.
  assemble(0x1100, {"MOVEQ #0,D0", "TRAP #$F"});
  send("BR 1100");
  r = send("GD 1100");
  EXPECT_EQ(r[0], "Effective address: 00001100");
  // No "At Breakpoint" line here, so only one line is dropped. PC is behind the two-byte TRAP at
  // 1102; stopping at the breakpoint would have left 1100.
  EXPECT_EQ(parse_rd({r.begin() + 1, r.end()}).value["PC"], "00001104");
}

TEST_F(MonitorTest, TraceRunsOneInstructionAndEmptyLineTracesAgain) {
  assemble(0x1000, {"MOVEQ #7,D2", "ADDQ.L #1,D2", "NOP"});
  send("RS PC 1000");
  auto v = parse_rd(send("T"));
  EXPECT_EQ(v.value["PC"], "00001002");
  EXPECT_EQ(v.value["D2"], "00000007");
  v = parse_rd(send(""));
  EXPECT_EQ(v.value["PC"], "00001004");
  EXPECT_EQ(v.value["D2"], "00000008");
  // GN stops behind the next instruction, GT at its address.
  send("RS PC 1000");
  auto r = send("GN");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[1], "At Breakpoint");
  EXPECT_EQ(parse_rd({r.begin() + 2, r.end()}).value["PC"], "00001002");
  r = send("GT 1004");
  EXPECT_EQ(parse_rd({r.begin() + 2, r.end()}).value["PC"], "00001004");
  // GN over a 6-byte BSR.L runs the subroutine and stops behind the call.
  assemble(0x1100, {"BSR.L $1200", "NOP"});
  assemble(0x1200, {"MOVEQ #7,D3", "RTS"});
  send("RS PC 1100");
  r = send("GN");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[1], "At Breakpoint");
  v = parse_rd({r.begin() + 2, r.end()});
  EXPECT_EQ(v.value["PC"], "00001106");
  EXPECT_EQ(v.value["D3"], "00000007");
}

// The condition codes survive every stop: a breakpoint on the branch after
// a compare shows them in SR, and T goes the way they say. The CCR values
// are the 68020's for CMP (X untouched: it stays as the MOVE left it, 0).
TEST_F(MonitorTest, BreakpointAfterACompareThenTraceFollowsTheFlags) {
  struct Case {
    const char* load;  // into D0
    const char* cmp;
    const char* branch;  // at 100C (100A after a MOVEQ); target 1020
    const char* ccr;     // SR's low digit pair as shown
    bool taken;
  } cases[] = {
      {"MOVE.L #3,D0", "CMPI.L #3,D0", "BEQ $1020", "04", true},
      {"MOVE.L #2,D0", "CMPI.L #3,D0", "BEQ $1020", "09", false},  // N and the borrow
      {"MOVE.L #2,D0", "CMPI.L #3,D0", "BCS $1020", "09", true},
      {"MOVE.L #-1,D0", "CMPI.L #1,D0", "BLT $1020", "08", true},
      {"MOVE.L #$80000000,D0", "CMPI.L #1,D0", "BVS $1020", "02", true},
      {"MOVE.L #$80000000,D0", "CMPI.L #1,D0", "BGT $1020", "02", false},
      {"MOVE.L #5,D0", "CMPI.L #3,D0", "BLS $1020", "00", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cmp) + " " + c.branch);
    send("NOBR");
    assemble(0x1000, {c.load, c.cmp, c.branch});
    assemble(0x1020, {"NOP"});
    // The branch follows a 6-byte MOVE.L #imm and a 6-byte CMPI.L.
    send("BR 100C");
    auto r = send("GO 1000");
    ASSERT_GE(r.size(), 3u);
    ASSERT_EQ(r[1], "At Breakpoint");
    auto v = parse_rd({r.begin() + 2, r.end()});
    EXPECT_EQ(v.value["PC"], "0000100C");
    EXPECT_EQ(v.value["SR"].substr(2), c.ccr);
    v = parse_rd(send("T"));
    EXPECT_EQ(v.value["PC"], c.taken ? "00001020" : "0000100E");
  }
}

// Flags set with RS are the ones the branch sees; a pass-count breakpoint
// that is passed again and again leaves the loop's result alone.
TEST_F(MonitorTest, FlagsSetByHandAndPassedBreakpointsSteerTheBranches) {
  assemble(0x1000, {"BEQ $1010"});
  send("RS PC 1000");
  send("RS SR 2704");
  EXPECT_EQ(parse_rd(send("T")).value["PC"], "00001010");
  send("RS PC 1000");
  send("RS SR 2700");
  EXPECT_EQ(parse_rd(send("T")).value["PC"], "00001002");
  // D2 = 1 + ... + 10 through SUBQ/BNE; the breakpoint sits on the BNE.
  assemble(0x1100, {"MOVEQ #&10,D1", "MOVEQ #0,D2", "ADD.L D1,D2", "SUBQ.L #1,D1", "BNE $1104", "MOVEQ #0,D0",
                    "TRAP #$F"});
  send("BR 1108:A");
  auto r = send("GO 1100");
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[1], "At Breakpoint");
  auto v = parse_rd({r.begin() + 2, r.end()});
  EXPECT_EQ(v.value["D1"], "00000000");
  EXPECT_EQ(v.value["SR"], "2704");
  EXPECT_EQ(parse_rd(send("T")).value["PC"], "0000110A");
  r = send("G");
  EXPECT_EQ(parse_rd({r.begin() + 1, r.end()}).value["D2"], "00000037");
  send("NOBR");
  send("BR 1108:&1000");  // never reached 1000 times
  r = send("GO 1100");
  EXPECT_EQ(parse_rd({r.begin() + 1, r.end()}).value["D2"], "00000037");
}

// A gcc-compiled program over many slices (and through the console calls'
// own path) ends with the result the host's CPU computes from the same C.
TEST_F(MonitorTest, GccProgramRunOverManySlicesGivesTheHostsResult) {
  std::ifstream in(TERNA_M68K_PROGRAMS "/workload_o2.bin", std::ios::binary);
  if (!in) GTEST_SKIP() << "no m68k cross compiler";
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  for (std::size_t i = 0; i < bytes.size(); ++i) mem.write8(0x4000 + std::uint32_t(i), std::uint8_t(bytes[i]));
  auto r = send("GO 4000");
  ASSERT_GE(r.size(), 2u);
  char want[9];
  std::snprintf(want, sizeof want, "%08X", native::workload(20));
  EXPECT_EQ(parse_rd({r.begin() + 1, r.end()}).value["D2"], want);
}

TEST_F(MonitorTest, ExceptionsAreNoticedInAChunkOfTheirOwn) {
  struct Case {
    std::vector<std::string> prog;
    const char* notice;
  };
  // Most faults report the address of the failing instruction, TRAP the one behind it, and the
  // jump to an odd address its target. In the SR case the first instruction, 4 bytes long, drops
  // to user mode, so the second at 1004 is refused.
  const Case cases[] = {
      {{"ILLEGAL"}, "Exception: Illegal Instruction at 00001000\r\n"},
      {{"MOVE.L $200000,D0"}, "Exception: Bus Error at 00001000 (access to 00200000)\r\n"},
      {{"TRAP #3"}, "Exception: Trap #3 at 00001002\r\n"},
      {{"DC.W $A000"}, "Exception: Line 1010 Emulator at 00001000\r\n"},
      {{"MOVE.W #0,SR", "MOVE.W #$2700,SR"}, "Exception: Privilege Violation at 00001004\r\n"},
      {{"JMP $1001"}, "Exception: Address Error at 00001001\r\n"},
      // Control registers this processor lacks (BUSCR, PCR) and BKPT with
      // no breakpoint hardware: the emulator itself must never see them.
      {{"MOVEQ #1,D0", "DC.W $4E7B", "DC.W $0008"}, "Exception: Illegal Instruction at 00001002\r\n"},
      {{"DC.W $4E7A", "DC.W $0808"}, "Exception: Illegal Instruction at 00001000\r\n"},
      {{"DC.W $484E"}, "Exception: Illegal Instruction at 00001000\r\n"},
      // A coprocessor word the emulator's translator dies on: no coprocessor is fitted.
      {{"MOVEQ #0,D1", "DC.W $F2F2", "DC.W $F2F2"}, "Exception: Line 1111 Emulator at 00001002\r\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    assemble(0x1000, c.prog);
    send("GO 1000");
    int notices = 0;
    bool found = false;
    for (auto& ch : chunks) {
      // Compared with the whole chunk, so a notice joined with other output does not count.
      found = found || ch == c.notice;
      notices += ch.starts_with("Exception: ");
    }
    EXPECT_TRUE(found) << c.notice << all_output();
    EXPECT_EQ(notices, 1) << all_output();  // and the program stopped there
    EXPECT_EQ(tail, "VEXILbug>");
  }
}

TEST_F(MonitorTest, ProgramHandlerTakesAnExceptionAndReturnsWithRte) {
  // Handler for TRAP #3 at 0x2000: count in D5, return.
  assemble(0x2000, {"ADDQ.L #1,D5", "RTE"});
  send("MS 8C 00002000");  // vector 35
  assemble(0x1000, {"TRAP #3", "TRAP #3", "MOVEQ #0,D0", "TRAP #$F"});
  auto r = send("GO 1000");
  auto v = parse_rd({r.begin() + 1, r.end()});
  EXPECT_EQ(v.value["D5"], "00000002");
  EXPECT_EQ(v.value["PC"], "00001008");
  EXPECT_EQ(v.value["A7"], "00100000");  // the frames are gone again
  // The frame keeps the flags of the compare before the trap: RTE brings
  // them back for the branch behind it (the handler's ADDQ changed them).
  assemble(0x1100, {"MOVEQ #5,D1", "CMPI.L #5,D1", "TRAP #3", "BEQ $1110", "MOVEQ #1,D6", "NOP", "MOVEQ #0,D0",
                    "TRAP #$F"});
  r = send("GO 1100");
  v = parse_rd({r.begin() + 1, r.end()});
  EXPECT_EQ(v.value["D6"], "00000000");
  EXPECT_EQ(v.value["D5"], "00000003");
}

TEST_F(MonitorTest, ControlRegistersAreReachedByMovec) {
  // MOVEC D0,VBR; MOVEC VBR,D1; MOVEC USP,A2
  send("MS 1000 70404E7B08014E7A18014E7AA800 7000 4E4F");
  send("RS USP 1234");
  auto r = send("GO 1000");
  auto v = parse_rd({r.begin() + 1, r.end()});
  EXPECT_EQ(v.value["VBR"], "00000040");
  EXPECT_EQ(v.value["D1"], "00000040");
  EXPECT_EQ(v.value["A2"], "00001234");
  // The program is 18 bytes long, 12 hex, and PC stands behind its final TRAP.
  EXPECT_EQ(v.value["PC"], "00001012");
}

TEST_F(MonitorTest, CacheAndStackControlRegistersAndCodeChangedBetweenRuns) {
  // MOVEC D0,CACR; MOVEC CACR,D1; MOVEC ISP,D2; MOVEQ #0,D0; TRAP #15
  send("MS 1000 70FF4E7B00024E7A10024E7A2804 7000 4E4F");
  auto r = send("GO 1000");
  auto v = parse_rd({r.begin() + 1, r.end()});
  // 70FF loads D0 with FFFFFFFF, so the MOVEC tries to set all bits of CACR.
  EXPECT_EQ(v.value["D1"], "00000003");  // enable and freeze; the clear bits read as 0
  EXPECT_EQ(v.value["D2"], "00100000");  // the supervisor stack
  // The same address, new code: what runs is what memory holds now.
  send("MS 1000 7405 7000 4E4F");
  r = send("GO 1000");
  v = parse_rd({r.begin() + 1, r.end()});
  // 7405 is MOVEQ #5,D2. Running the old code again would leave the stack address in D2.
  EXPECT_EQ(v.value["D2"], "00000005");
}

TEST_F(MonitorTest, AbortStopsARunningProgramWithoutBlockingTheBoard) {
  assemble(0x1000, {"BRA $1000"});
  chunks.clear();
  // Given directly, since send() would step this endless loop to its limit. A next event time of 0
  // below means the monitor wants to be stepped again at once.
  mon.on_input("GO 1000\r", now);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mon.next_event_ms(now), 0);
    EXPECT_FALSE(mon.wants_input());
    mon.step(now += 1);  // each step returns after one slice
  }
  ASSERT_TRUE(mon.running());
  mon.on_abort(now);
  EXPECT_FALSE(mon.running());
  bool notice = false;
  // The notice with its CR LF is 18 characters and may end a longer chunk. The size check comes
  // first because the subtraction would wrap on a short one.
  for (auto& ch : chunks)
    notice = notice || (ch.size() >= 18 && ch.substr(ch.size() - 18).starts_with("Exception: ABORT"));
  EXPECT_TRUE(notice);
  reply();
  EXPECT_EQ(tail, "VEXILbug>");
  EXPECT_TRUE(mon.wants_input());
}

TEST_F(MonitorTest, ProgramWritesThroughTheMonitorTrap) {
  send("MS 3000 'hi!' 00");
  // D0 picks the monitor's service: 2 writes the text at A0, 1 the character in D1, here a line
  // feed, and 0 returns to the monitor.
  assemble(0x1000, {"LEA $3000,A0", "MOVEQ #2,D0", "TRAP #$F", "MOVEQ #1,D0", "MOVEQ #$A,D1", "TRAP #$F",
                    "MOVEQ #0,D0", "TRAP #$F"});
  send("GO 1000");
  EXPECT_NE(all_output().find("hi!\n"), std::string::npos);
}

TEST_F(MonitorTest, AWritingProgramGivesTheBoardBackAfterAFewPackets) {
  assemble(0x1000, {"MOVEQ #1,D0", "MOVEQ #$41,D1", "TRAP #$F", "BRA $1004"});
  mon.on_input("GO 1000\r", now);  // it never returns to the monitor
  mon.step(now += 1);
  // Drops the echo and the start message, so that the next step's chunks are the running program's
  // output alone.
  chunks.clear();
  mon.step(now += 1);
  EXPECT_TRUE(mon.running());
  EXPECT_LE(chunks.size(), sim::kSliceOutput);
  EXPECT_GT(chunks.size(), 0u);
  mon.on_abort(now);
}

TEST_F(MonitorTest, LoadWithStartRunsTheProgram) {
  assemble(0x4000, {"MOVEQ #$33,D3", "MOVEQ #0,D0", "TRAP #$F"});
  chunks.clear();
  // The flags 3 and 7 differ in the bit of value 4, and that one starts the program.
  mon.on_load_done(3, 0x4000, now);  // load without start: only the PC
  EXPECT_TRUE(chunks.empty());
  EXPECT_EQ(mon.regs().pc, 0x4000u);
  mon.regs().d[3] = 0;
  mon.on_load_done(7, 0x4000, now);
  // No line was typed, so there is no echo to drop; the checks use all_output() instead of
  // reply().
  run();
  EXPECT_EQ(mon.regs().d[3], 0x33u);
  EXPECT_NE(all_output().find("Effective address: 00004000"), std::string::npos);
  EXPECT_TRUE(all_output().ends_with("VEXILbug>Q\b \b"));
}

// The commands of the help's block, register, macro, S-record and other
// groups, in one session: each reply compared whole, errors included.
TEST_F(MonitorTest, HelpCommandsReplyInTheMonitorsStyle) {
  struct Case {
    const char* cmd;
    std::vector<std::string> lines;
    const char* tail;
  };
  const std::string nops = "00003100  4E71 4E71 4E71 4E71 4E71 4E71 4E71 4E71  NqNqNqNqNqNqNqNq";
  const Case cases[] = {
      {"MS 3000 'ABCDEFGH'", {}, "VEXILbug>"},
      // Block fill, verify, move, compare, search.
      {"BF 3100 310F 4E71", {}, "VEXILbug>"},
      {"MD 3100:8", {nops}, "VEXILbug>"},
      {"BF 3110:3 41;B", {}, "VEXILbug>"},
      {"BV 3110:3 41;B", {"No Differences"}, "VEXILbug>"},
      {"BV 3100:3 4E70", {"00003101=71  expected 70", "&1 Difference"}, "VEXILbug>"},
      {"BM 3000:8 3200", {}, "VEXILbug>"},
      {"BC 3000 3007 3200", {"No Differences"}, "VEXILbug>"},
      {"MS 3203 'x'", {}, "VEXILbug>"},
      {"BC 3000:8 3200", {"00003003=44  00003203=78", "&1 Difference"}, "VEXILbug>"},
      {"BM 3000:4 3001", {}, "VEXILbug>"},  // overlapping, upwards
      {"MD 3000:4", {"00003000  4141 4243 4446 4748                      AABCDFGH"}, "VEXILbug>"},
      {"BS 3000:100 'CD'", {"Found at 00003003"}, "VEXILbug>"},
      {"BS 3100:4 4E71", {"Found at 00003100", "Found at 00003102"}, "VEXILbug>"},
      {"BS 3000:10 'zz'", {"Not Found"}, "VEXILbug>"},
      {"BF 3000", {"Usage: BF start end|start:count data[;B|;W|;L]"}, "VEXILbug>"},
      {"BF 3010 3000 1", {"Invalid Range: 00003010 00003000"}, "VEXILbug>"},
      {"BF 3000:4 1FF;B", {"Invalid Data: 1FF"}, "VEXILbug>"},
      {"BF 3000:4 1;Q", {"Invalid Option: Q"}, "VEXILbug>"},
      {"BF 3000:0 1", {"Invalid Count: 0"}, "VEXILbug>"},
      {"BM FFFF0:20 0", {"Invalid Address: 00100000"}, "VEXILbug>"},
      {"BC 3000:4", {"Usage: BC start end|start:count destination"}, "VEXILbug>"},
      {"BC 3000:4 FFFFE", {"Invalid Address: 000FFFFE"}, "VEXILbug>"},
      // Register modify walks the registers; "^" goes back, "." ends.
      {"RM D3", {}, "D3  =00000000? "},
      {"12", {}, "D4  =00000000? "},
      {"^", {}, "D3  =00000012? "},
      {".", {}, "VEXILbug>"},
      {"RM SFC", {}, "SFC =5? "},
      {"9", {"Invalid Value: SFC takes 0 to 7"}, "SFC =5? "},
      {"", {}, "DFC =5? "},
      {".", {}, "VEXILbug>"},
      {"RM A7", {}, "A7  =00100000? "},
      {"", {}, "PC  =00001000? "},  // round to the first again
      {".", {}, "VEXILbug>"},
      {"RM XX", {"Invalid Register: XX"}, "VEXILbug>"},
      // Macro edit, line by line.
      {"MA ED", {}, "M="},
      {"DC 1", {}, "M="},
      {"DC 2", {}, "M="},
      {"", {}, "VEXILbug>"},
      {"MAE ED", {}, "01 DC 1? "},
      {"", {}, "02 DC 2? "},
      {"DC 3", {}, "03 ? "},
      {"DC 4", {}, "04 ? "},
      {"^", {}, "03 DC 4? "},
      {"-", {}, "03 ? "},
      {"^", {}, "02 DC 3? "},
      {"+DC 0", {}, "03 DC 3? "},
      {"FROB", {"*** Unknown Command: FROB ***"}, "03 DC 3? "},
      {"", {}, "04 ? "},
      {"", {}, "VEXILbug>"},
      {"MA ED", {"MACRO ED", "M=  DC 1", "M=  DC 0", "M=  DC 3"}, "VEXILbug>"},
      {"MAE NONE", {"Macro Not Found: NONE"}, "VEXILbug>"},
      {"MAE", {"Usage: MAE name"}, "VEXILbug>"},
      {"MAE ED", {}, "01 DC 1? "},
      {"-", {}, "01 DC 0? "},
      {"-", {}, "01 DC 3? "},
      {"-", {"Macro Deleted: ED"}, "VEXILbug>"},
      {"MA", {"NO MACROS DEFINED"}, "VEXILbug>"},
      // The diagnostics directory and back.
      {"SD", {}, "VEXILdiag>"},
      {"MT 3000:10", {"Memory Test Passed: 00003000 0000300F"}, "VEXILdiag>"},
      {"DC 1", {"00000001 = &1"}, "VEXILdiag>"},
      {"SD", {}, "VEXILbug>"},
      {"MT 3000:10", {"*** Unknown Command: MT ***"}, "VEXILbug>"},
      {"RESET Q", {"Invalid Option: Q"}, "VEXILbug>"},
      {"TT", {"Usage: TT address"}, "VEXILbug>"},
      {"TC 0", {"Invalid Count: 0"}, "VEXILbug>"},
      {"DU 3000", {"Usage: DU start end|start:count"}, "VEXILbug>"},
      {"DU 3000:4", {"S107300041414243C1", "S9033000CC"}, "VEXILbug>"},
  };
  for (const Case& c : cases) {
    const auto lines = send(c.cmd);
    EXPECT_EQ(lines, c.lines) << c.cmd;
    EXPECT_EQ(tail, c.tail) << c.cmd;
  }
}

// TC stops behind the next change of flow (a branch not taken is none), TT
// at its address; both show the registers, and breakpoints do not stop them.
TEST_F(MonitorTest, TraceToChangeOfFlowAndToAnAddress) {
  assemble(0x4000, {"MOVEQ #$1,D0", "BRA.B $4008", "NOP", "NOP", "MOVEQ #$2,D1", "NOP", "BRA.B $4000"});
  send("BR 4004 400A");
  send("RS PC 4000");
  auto r = send("TC");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].substr(0, 12), "PC =00004008");
  EXPECT_EQ(mon.regs().d[0], 1u);
  r = send("TC 2");  // the BRA back to 4000, then the BRA to 4008
  EXPECT_EQ(mon.regs().pc, 0x4008u);
  // DBRA counts D2 down: taken twice, then it falls through to the JMP.
  assemble(0x4100, {"MOVEQ #$2,D2", "DBRA D2,$4102", "JMP $4000"});
  send("RS PC 4100");
  send("TC 3");
  EXPECT_EQ(mon.regs().pc, 0x4000u) << "two taken DBRA, then the JMP";
  EXPECT_EQ(mon.regs().d[2] & 0xFFFF, 0xFFFFu);
  r = send("TT 400C");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0], "At Breakpoint");
  EXPECT_EQ(r[1].substr(0, 12), "PC =0000400C");
  EXPECT_EQ(mon.regs().d[1], 2u);
  EXPECT_EQ(tail, "VEXILbug>");
}

// RESET W restarts the monitor with the banner and keeps breakpoints and
// macros; RESET C clears them. Memory stays.
TEST_F(MonitorTest, ResetWarmKeepsTheSetUpColdClearsIt) {
  send("BR 4000");
  send("MA KEEP");
  send("DC 1");
  send("");
  send("MS 3000 'AB'");
  send("RS D2 55");
  chunks.clear();
  mon.on_input("RESET\r", now);
  EXPECT_FALSE(mon.wants_input());
  mon.step(now += sim::kSignOnDelayMs);
  EXPECT_TRUE(all_output().find("VEXIL Monitor/Debu") != std::string::npos) << all_output();
  EXPECT_TRUE(all_output().ends_with("VEXILbug>Q\b \b"));
  EXPECT_EQ(mon.breakpoints().size(), 1u);
  EXPECT_EQ(send("MA"), (std::vector<std::string>{"MACRO KEEP", "M=  DC 1"}));
  EXPECT_EQ(mon.regs().d[2], 0u);
  mon.on_input("RESET C\r", now);
  mon.step(now += sim::kSignOnDelayMs);
  EXPECT_TRUE(mon.breakpoints().empty());
  EXPECT_EQ(send("MA"), std::vector<std::string>{"NO MACROS DEFINED"});
  EXPECT_EQ(mem.read16(0x3000), 0x4142);
}

// DU's records read by srec_cat give the memory range back, for each of
// the three address sizes (S1/S9, S2/S8, S3/S7 by the range's last address).
TEST_F(MonitorTest, DumpedRecordsReadBySrecCatEqualTheMemory) {
  if (std::system("command -v srec_cat > /dev/null 2>&1") != 0) GTEST_SKIP() << "srec_cat not installed";
  sim::Memory big(0x2000000);
  sim::Monitor wide;
  start_other(wide, big);
  struct Case {
    sim::Monitor* m;
    sim::Memory* memory;
    std::uint32_t start, length;
    char data, close;
  } cases[] = {
      {&mon, &mem, 0x3000, 0x85, '1', '9'},
      {&mon, &mem, 0xFFF0, 0x40, '2', '8'},
      {&wide, &big, 0xFFFFF0, 0x41, '3', '7'},
  };
  const std::string dir = ::testing::TempDir();
  for (const Case& c : cases) {
    for (std::uint32_t i = 0; i < c.length; ++i) c.memory->write8(c.start + i, std::uint8_t(i * 7 + 3));
    char cmd[48];
    std::snprintf(cmd, sizeof cmd, "DU %X:%X", unsigned(c.start), unsigned(c.length));
    const auto lines = send_to(*c.m, cmd);
    ASSERT_GE(lines.size(), 2u) << cmd;
    EXPECT_EQ(lines.front()[1], c.data) << cmd;
    EXPECT_EQ(lines.back()[1], c.close) << cmd;
    const std::string srec = dir + "/du.s19", bin = dir + "/du.bin";
    std::FILE* f = std::fopen(srec.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (const auto& l : lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
    char conv[512];
    std::snprintf(conv, sizeof conv, "srec_cat %s -offset -0x%X -o %s -binary", srec.c_str(), unsigned(c.start),
                  bin.c_str());
    ASSERT_EQ(std::system(conv), 0) << conv;
    f = std::fopen(bin.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<std::uint8_t> got(c.length + 1);
    got.resize(std::fread(got.data(), 1, got.size(), f));
    std::fclose(f);
    std::vector<std::uint8_t> want(c.memory->data() + c.start, c.memory->data() + c.start + c.length);
    EXPECT_EQ(got, want) << cmd;
  }
}

// DU on one board, LO of its records on another gives the same memory; VE
// there finds no difference, and after a byte changed, that byte. A record
// with a bad checksum is reported with its line and the load goes on.
TEST_F(MonitorTest, DumpLoadAndVerifyRoundTrip) {
  for (std::uint32_t i = 0; i < 0x90; ++i) mem.write8(0x5000 + i, std::uint8_t(0x20 + i));
  const auto records = send("DU 5000 508F");
  ASSERT_EQ(records.size(), 6u);  // five records of up to 32 bytes and the closing one
  sim::Memory other_mem;
  sim::Monitor other;
  start_other(other, other_mem);
  auto feed = [&](const char* cmd, const std::vector<std::string>& lines) {
    EXPECT_TRUE(send_to(other, cmd).empty());
    EXPECT_EQ(tail, "") << "no prompt while records come";
    std::vector<std::string> said;
    for (const auto& l : lines) {
      const auto r = send_to(other, l);
      said.insert(said.end(), r.begin(), r.end());
    }
    return said;
  };
  EXPECT_EQ(feed("LO", records), std::vector<std::string>{"Load Done: &144 bytes"});
  EXPECT_EQ(tail, "VEXILbug>");
  EXPECT_EQ(std::memcmp(other_mem.data() + 0x5000, mem.data() + 0x5000, 0x90), 0);

  EXPECT_EQ(feed("VE", records), (std::vector<std::string>{"Verify Done: &144 bytes", "No Differences"}));
  send_to(other, "MS 5041 00");
  EXPECT_EQ(feed("VE", records),
            (std::vector<std::string>{"00005041=00  expected 61", "Verify Done: &144 bytes", "&1 Difference"}));

  // A wrong checksum, a line that is no record, and an offset.
  std::vector<std::string> bad = records;
  bad[1].back() = bad[1].back() == '0' ? '1' : '0';
  bad.insert(bad.begin() + 2, "hello");
  EXPECT_EQ(feed("LO 1000", bad), (std::vector<std::string>{"Checksum Error: line &2", "Invalid S-record: line &3",
                                                             "Load Done: &112 bytes, &2 bad lines"}));
  EXPECT_EQ(other_mem.read8(0x6000), 0x20);
  EXPECT_EQ(other_mem.read8(0x6020), 0x00) << "the bad record's bytes are not loaded";
  // "." ends a load before its closing record.
  EXPECT_EQ(feed("LO", {records[0], "."}), std::vector<std::string>{"Load Ended: &32 bytes"});
  EXPECT_EQ(tail, "VEXILbug>");
}

TEST(MonitorOnBoard, WorksOnTheBoardsMemory) {
  sim::Board b(0);
  auto* mon = dynamic_cast<sim::Monitor*>(b.console());
  ASSERT_NE(mon, nullptr);
  // The same object, not a copy: the monitor must see what the board puts into memory.
  EXPECT_EQ(&mon->memory(), &b.memory());
  // Vector 4 lies at address 16 and points to the entry plus 16. The board has not been stepped
  // yet, so the table is filled during construction.
  EXPECT_EQ(b.memory().read32(4 * 4), sim::kMonitorEntry + 16);  // vector table filled
}

}  // namespace
