// The monitor layer: the replies of the simulated monitor read as values
// must be the board's own state, and the dialogue must find the reply
// between the echo and the marker however the chunks fall.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "monitor/dialogue.h"
#include "monitor/replies.h"
#include "sim/monitor.h"

namespace {

// Runs monitor commands on a simulated board and checks that parsing the printed replies gives
// back the board's own registers, memory and breakpoints. The fixture collects everything the
// board emits in one string, and ask() cuts a single reply out of it as lines for the parsers. The
// later tests need no board: they pass fixed lines to the parsers, or feed hand-cut chunks to the
// console handler. That handler keeps its state in the global mon::dialogue, so it has to be reset
// before each dialogue.
class SimReplies : public ::testing::Test {
 protected:
  void SetUp() override {
    board.attach_memory(mem);
    // Connected before the reset, so nothing the board emits from then on is missed.
    board.emit = [this](std::string_view s) { out += s; };
    board.on_reset(0);
    board.step(1000);
  }
  // The reply's lines (echo, prompt and marker off).
  std::vector<std::string> ask(const std::string& cmd) {
    // Drops the start-up output and earlier replies, so the first line end found below is the one
    // after this command's echo.
    out.clear();
    board.on_input(cmd + "\r", 2000);
    EXPECT_TRUE(mon::ends_with_marker(out)) << out;
    std::string text = out.substr(out.find("\r\n") + 2);
    // The marker has to come off before splitting, or it would stay attached to the prompt and the
    // last line would not be the bare prompt.
    text.resize(text.size() - mon::kMarkerLen);
    auto lines = mon::split_lines(text);
    EXPECT_TRUE(!lines.empty() && mon::is_command_prompt(lines.back())) << text;
    lines.pop_back();
    return lines;
  }
  sim::Memory mem;
  sim::Monitor board;
  std::string out;
};

TEST_F(SimReplies, RegisterDisplayIsTheBoardsRegisters) {
  // A7 stands for a different stack pointer in each mode, so both modes are read back.
  for (bool supervisor : {true, false}) {
    sim::Regs& r = board.regs();
    r.pc = 0x00012344;
    // Bit 13 (0x2000) of the status register is the supervisor bit: set in 0x2714, clear in
    // 0x0009.
    r.sr = supervisor ? 0x2714 : 0x0009;
    for (int i = 0; i < 8; ++i) {
      // Gives D0 = 10000001 up to D7 = 80000008, so a swapped register or a lost digit at either
      // end shows up.
      r.d[i] = 0x10000001u * std::uint32_t(i + 1);
      r.a[i] = 0xA0000000u + std::uint32_t(i);
    }
    r.usp = 0x000F0000;
    r.ssp = 0x00100000;
    // Replaces the A0000007 the loop left in A7 with the stack pointer of the current mode,
    // keeping the board's state consistent.
    r.a[7] = supervisor ? r.ssp : r.usp;
    mon::Registers got;
    ASSERT_TRUE(mon::parse_registers(ask("RD"), got)) << supervisor;
    EXPECT_EQ(got.pc, r.pc);
    EXPECT_EQ(got.sr, r.sr);
    EXPECT_EQ(got.usp, r.usp);
    EXPECT_EQ(got.ssp, r.ssp);
    EXPECT_EQ(got.ssp_active, supervisor);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(got.d[i], r.d[i]) << i;
      EXPECT_EQ(got.a[i], r.a[i]) << i;
    }
  }
}

TEST_F(SimReplies, RegisterDisplayWithoutA7IsNotWhole) {
  mon::Registers got;
  EXPECT_FALSE(mon::parse_registers({"PC =00001000 SR =2700=TR:OFF_S_7_.....", "D0 =00000001"}, got));
  // What was read before the set proved incomplete is still stored, so only the return value tells
  // whether the registers can be used.
  EXPECT_EQ(got.d[0], 1u);
}

TEST_F(SimReplies, DumpIsTheBoardsMemory) {
  // The step of 7 is odd, so the pattern repeats only after 256 bytes and a line read from the
  // wrong place does not match.
  for (std::uint32_t i = 0; i < 0x200; ++i) mem.write8(0x3000 + i, std::uint8_t(i * 7 + 3));
  // Whole lines, a short last line, one word.
  for (std::uint32_t words : {0x80u, 0x13u, 1u}) {
    char cmd[32];
    // The count is in hex and in words: 13 means 19 words, which is 38 bytes, or two lines of 16
    // and one of 6.
    std::snprintf(cmd, sizeof cmd, "MD 3010:%X", unsigned(words));
    const auto bytes = mon::parse_dump(ask(cmd), 0x3010);
    ASSERT_EQ(bytes.size(), 2 * words) << cmd;
    for (std::uint32_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], mem.read8(0x3010 + i)) << cmd << " " << i;
  }
  // A dump that runs into the end of memory stops with what there is.
  const auto end = mon::parse_dump(ask("MD FFFF0:10"), 0xFFFF0);
  // 32 bytes were asked for, but only FFFF0 to FFFFF exist; the refusal names the first address
  // past them.
  EXPECT_EQ(end.size(), 16u);
  EXPECT_EQ(mon::refusal(ask("MD FFFF0:10")), "Invalid Address: 00100000");
  EXPECT_TRUE(mon::parse_dump(ask("MD 200000:4"), 0x200000).empty());
}

TEST_F(SimReplies, DumpLinesThatDoNotFollowOnEndIt) {
  const std::vector<std::string> lines = {
      "00001000  0102 0304 0506 0708 090A 0B0C 0D0E 0F10  ................",
      "00001020  1111 2222 3333 4444 5555 6666 7777 8888  \"\"33DDUUffww..",
  };
  // The first line covers 1000 to 100F, so 1010 should follow; the line at 1020 leaves a gap and
  // is not used.
  EXPECT_EQ(mon::parse_dump(lines, 0x1000).size(), 16u);
  // Characters that look like words are never read as words.
  EXPECT_EQ(mon::parse_dump({"00001000  4142                                     ABCD EF01"}, 0x1000),
            (std::vector<std::uint8_t>{0x41, 0x42}));
}

TEST_F(SimReplies, BreakpointListIsTheBoards) {
  ask("BR 2000 2010:3 2020 2030 2040:10");
  const auto bps = mon::parse_breakpoints(ask("BR"));
  // Stops here if the reply was not recognised as a list, since bps is dereferenced below.
  ASSERT_TRUE(bps);
  ASSERT_EQ(bps->size(), board.breakpoints().size());
  for (std::size_t i = 0; i < bps->size(); ++i) {
    EXPECT_EQ((*bps)[i].address, board.breakpoints()[i].address);
    EXPECT_EQ((*bps)[i].count, board.breakpoints()[i].count);
  }
  // A reply to some other command gives no list at all.
  EXPECT_FALSE(mon::parse_breakpoints(ask("DC 0")));
  EXPECT_EQ(mon::refusal(ask("BR 2001")), "Invalid Breakpoint Address: 00002001");
}

TEST_F(SimReplies, DisassemblyLineGivesAddressWordsText) {
  mem.write16(0x2000, 0x4E71);                                    // NOP
  mem.write16(0x2002, 0x2E7C), mem.write32(0x2004, 0x000F0000);  // MOVEA.L #$F0000,A7
  const auto lines = ask("MD 2000:2;DI");
  // With DI the count is in instructions, not words: 2 gives two lines although they cover four
  // words.
  ASSERT_EQ(lines.size(), 2u);
  const auto nop = mon::parse_disasm(lines[0]);
  const auto move = mon::parse_disasm(lines[1]);
  ASSERT_TRUE(nop && move);
  EXPECT_EQ(nop->address, 0x2000u);
  EXPECT_EQ(nop->words, std::vector<std::uint16_t>{0x4E71});
  EXPECT_EQ(nop->text, "NOP");
  EXPECT_EQ(move->address, 0x2002u);
  // The opcode comes first, then the 32-bit operand as two words, high half first.
  EXPECT_EQ(move->words, (std::vector<std::uint16_t>{0x2E7C, 0x000F, 0x0000}));
  EXPECT_FALSE(mon::parse_disasm("BREAKPOINTS"));
}

// ABORT has a kind of its own despite the shared "Exception: " prefix. A name ends before " at ",
// and a line giving just a vector number has none.
TEST(Notices, KindsAndNames) {
  struct Case {
    const char* line;
    mon::Notice kind;
    const char* name;
  } cases[] = {
      {"Exception: ABORT", mon::Notice::Abort, "ABORT"},
      {"VEXIL Monitor/Debugger Release 1.0", mon::Notice::Reset, ""},
      {"Exception: Zero Divide at 00002010", mon::Notice::Exception, "Zero Divide"},
      {"Exception: Bus Error at 00002010 (access to 00F00000)", mon::Notice::Exception, "Bus Error"},
      {"Exception Vector 64", mon::Notice::Exception, ""},
      {"At Breakpoint", mon::Notice::None, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mon::notice_of(c.line), c.kind) << c.line;
    EXPECT_EQ(mon::exception_name(c.line), c.name) << c.line;
  }
}

// The dialogue's console handler, fed chunks as the board might cut them.
std::string reply_of(const std::vector<std::string>& chunks, const char* cmd = "RD") {
  mon::reset_dialogue();
  mon::start_command(cmd);
  // Set by hand because no line is really sent here; until it is set, output counts as older than
  // the command and is dropped.
  mon::dialogue.sent = true;
  for (const auto& c : chunks) {
    // The handler takes a pointer to non-const bytes, so it gets a copy.
    std::string b = c;
    mon::check_output(reinterpret_cast<std::uint8_t*>(b.data()), int(b.size()));
  }
  return mon::dialogue.ready ? mon::dialogue.text : "(not ready) " + mon::dialogue.text;
}

TEST(Dialogue, EchoAndMarkerHoweverTheChunksFall) {
  struct Case {
    const char* what;
    std::vector<std::string> chunks;
    std::string text;
  } cases[] = {
      {"echo, reply, prompt and marker", {"RD\r\n", "D0 =1\r\nVEXILbug>Q\b \b"}, "D0 =1\r\nVEXILbug>"},
      {"echo in two pieces", {"R", "D\r\n", "x\r\nVEXILbug>Q\b \b"}, "x\r\nVEXILbug>"},
      {"reply in the echo's chunk", {"RD\r\nx\r\nVEXILbug>Q\b \b"}, "x\r\nVEXILbug>"},
      {"marker split", {"RD\r\n", "x\r\nVEXILbug>Q\b", " \b"}, "x\r\nVEXILbug>"},
      {"no marker yet", {"RD\r\n", "x\r\n"}, "(not ready) x\r\n"},
      {"a notice instead of the echo", {"\r\nException: ABORT\r\n", "VEXILbug>Q\b \b"},
       "\r\nException: ABORT\r\nVEXILbug>"},
  };
  // The marker is cut from the text but the prompt stays. When a notice comes in place of the
  // echo, nothing is removed from its front.
  for (const auto& c : cases) EXPECT_EQ(reply_of(c.chunks), c.text) << c.what;
}

TEST(Dialogue, WhatCameBeforeTheLineWentOutIsDropped) {
  mon::reset_dialogue();
  mon::start_command("DC 0");
  std::string old = "VEXIL Monitor/Debugger\r\nVEXILbug>Q\b \b";
  EXPECT_EQ(mon::check_output(reinterpret_cast<std::uint8_t*>(old.data()), int(old.size())), 1);
  // Even a full prompt and marker do not complete the command, because sent was never set.
  EXPECT_FALSE(mon::dialogue.ready);
  EXPECT_TRUE(mon::dialogue.text.empty());
}

TEST(Lines, CarriageReturnsAndLineEnds) {
  EXPECT_EQ(mon::split_lines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  // A carriage return without a line feed starts the line over, so "xy" replaces "abc".
  EXPECT_EQ(mon::split_lines("abc\rxy\r\n"), (std::vector<std::string>{"xy"}));
  // A leading line end gives an empty first line, while a trailing one adds no empty line at the
  // end.
  EXPECT_EQ(mon::split_lines("\r\nException: ABORT\r\n"), (std::vector<std::string>{"", "Exception: ABORT"}));
}

}  // namespace
