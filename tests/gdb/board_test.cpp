// The board as gdb's target: what a running program writes reaches gdb,
// the monitor's stop listing does not, and the listing tells the stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdb/board.h"
#include "host/host.h"
#include "monitor/dialogue.h"

namespace {

// The monitor's stop display as one block: the registers, the instruction at the PC, the prompt,
// and the closing marker "Q\b \b". The register checks below read their expected values from here:
// PC 2124, SR 2000, A6 000EFFF8, A7 000EFFF0 and D0 1.
constexpr char kDisplay[] =
    "PC =00002124 SR =2000=TR:OFF_S_0_..... VBR =00000000\r\n"
    "SFC =5=SD DFC =5=SD USP =000F0000 SSP*=000EFFF0\r\n"
    "D0 =00000001 D1 =00000000 D2 =00000000 D3 =00000000\r\n"
    "D4 =00000000 D5 =00000000 D6 =00000000 D7 =00000000\r\n"
    "A0 =00000000 A1 =00000000 A2 =00000000 A3 =00000000\r\n"
    "A4 =00000000 A5 =00000000 A6 =000EFFF8 A7 =000EFFF0\r\n"
    "00002124  4A80                                   TST.L   D0\r\n"
    "VEXILbug>Q\b \b";

struct Running {
  gdb::BoardTarget board;
  std::string seen;  // what gdb got
  gdb::Stop stop;
  bool stopped = false;

  // The host and dialogue state is global and outlives a test, so it is cleared before resume()
  // begins the run.
  explicit Running(bool step) {
    host::reset_state();
    host::num_boards = 1;
    mon::reset_dialogue();
    board.resume(step);
    // No console poll takes the command here, so the test itself marks it as sent, after resume().
    mon::dialogue.sent = true;
  }
  void chunk(std::string c) {
    mon::check_output(reinterpret_cast<std::uint8_t*>(c.data()), int(c.size()));
    std::string out;
    // poll() stands before the "||" so that it runs for every chunk. With stopped first, a stop
    // already seen would skip it and later output would be lost.
    stopped = board.poll(out, stop) || stopped;
    seen += out;
  }
};

TEST(BoardRun, ProgramOutputPassesTheListingStays) {
  Running r(false);
  r.chunk("GO\r\n");
  r.chunk("Effective address: 00002000\r\n");
  // The echoed command and the address line come from the monitor, not from the program.
  EXPECT_EQ(r.seen, "");
  r.chunk("hello from the bo");
  EXPECT_EQ(r.seen, "hello from the bo");  // an unfinished line goes at once
  r.chunk("ard\r\nPC");
  EXPECT_EQ(r.seen, "hello from the board\r\n");  // "PC" may begin the listing
  // "PCU" can no longer become "PC =", so the two held characters come out in front of the new
  // ones.
  r.chunk("U load 5%\r\n");
  EXPECT_EQ(r.seen, "hello from the board\r\nPCU load 5%\r\n");
  r.chunk("At Breakpoint\r\n");
  r.chunk(kDisplay);
  EXPECT_EQ(r.seen, "hello from the board\r\nPCU load 5%\r\n");
  ASSERT_TRUE(r.stopped);
  EXPECT_FALSE(r.stop.exited);
  EXPECT_EQ(r.stop.signal, gdb::kSigTrap);
  // The stop's display fills the registers: no RD is sent for them.
  std::uint32_t regs[gdb::kNumRegs];
  ASSERT_EQ(r.board.read_registers(regs), 0);
  EXPECT_EQ(regs[gdb::kRegPc], 0x2124u);
  EXPECT_EQ(regs[gdb::kRegSp], 0x000EFFF0u);
  EXPECT_EQ(regs[gdb::kRegFp], 0x000EFFF8u);
  EXPECT_EQ(regs[gdb::kRegPs], 0x2000u);
  EXPECT_EQ(regs[0], 1u);
}

TEST(BoardRun, StopReasons) {
  struct Case {
    const char* what;
    bool step;
    // What comes before the display. With nothing there, the display means an exit after GO but a
    // finished step after T.
    std::string listing;
    bool exited;
    int signal;
  } cases[] = {
      {"breakpoint", false, "At Breakpoint\r\n", false, gdb::kSigTrap},
      {"trace step", true, "", false, gdb::kSigTrap},
      {"abort", false, "\r\nException: ABORT\r\n", false, gdb::kSigInt},
      {"illegal instruction", false, "Exception: Illegal Instruction at 00002000\r\n", false, gdb::kSigIll},
      {"bus error", false, "Exception: Bus Error at 00002000 (access to 00F00000)\r\n", false, gdb::kSigBus},
      {"zero divide", false, "Exception: Zero Divide at 00002000\r\n", false, gdb::kSigFpe},
      {"another trap", false, "Exception: Trap #3 at 00002000\r\n", false, gdb::kSigTrap},
      {"unknown vector", false, "Exception: Vector 77 at 00002000\r\n", false, gdb::kSigEmt},
      {"reset", false, "VEXIL Monitor/Debugger Release 1.0\r\n", false, gdb::kSigKill},
      {"exit call", false, "", true, 0},
  };
  for (const auto& c : cases) {
    Running r(c.step);
    r.chunk(c.step ? "T\r\n" : "GO\r\nEffective address: 00002000\r\n");
    r.chunk(c.listing + kDisplay);
    ASSERT_TRUE(r.stopped) << c.what;
    EXPECT_EQ(r.stop.exited, c.exited) << c.what;
    if (!c.exited) {
      EXPECT_EQ(r.stop.signal, c.signal) << c.what;
    }
    // The abort listing begins with an empty line, which could be the program's own, so gdb gets
    // that line and nothing after it.
    EXPECT_EQ(r.seen, c.listing.starts_with("\r\n") ? "\r\n" : "") << c.what;
  }
}

TEST(BoardRun, AMarkerSplitBehindOutputIsNotPassedOn) {
  Running r(false);
  r.chunk("GO\r\nEffective address: 00002000\r\n");
  // "Q\b" may begin the marker and is held while "abc" goes out. The next chunk completes it, and
  // the marker alone, without a display, ends the run.
  r.chunk("abcQ\b");
  EXPECT_EQ(r.seen, "abc");
  r.chunk(" \b");
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.seen, "abc");
}

TEST(BoardRun, LongTextThatLooksLikeAListingIsOutputAfterAll) {
  Running r(false);
  r.chunk("GO\r\nEffective address: 00002000\r\n");
  // 4 + 10000 + 2 characters, all of which must come out: a line that only begins like a listing
  // may not be held without bound.
  r.chunk("PC =" + std::string(10000, 'x') + "\r\n");
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.seen.size(), 10006u);
}

}  // namespace
