// The line assembler against the cross assembler's encodings, and the
// round trip through the disassembler's text.
#include <gtest/gtest.h>

#include <cstdio>

#include "sim/asm.h"
#include "sim/disasm.h"

namespace {

struct Case {
  const char* text;
  const char* hex;  // words as m68k-linux-gnu-as encodes them
};

// Written in the monitor's notation; the hex columns come from the cross
// assembler, so an encoding fault cannot hide behind a matching disassembly.
const Case kCases[] = {
    {"NOP", "4E71"},
    {"rts", "4E75"},
    {"RTE", "4E73"},
    {"TRAP #$F", "4E4F"},
    {"ILLEGAL", "4AFC"},
    {"MOVEQ #5,D0", "7005"},
    {"moveq #$ff,d7", "7EFF"},
    {"MOVEQ #-1,D7", "7EFF"},
    {"MOVE.L D0,D1", "2200"},
    {"MOVE.W #$1234,D2", "343C1234"},
    {"MOVE.B (A0)+,-(A1)", "1318"},
    {"MOVE.L $8(A0),D3", "26280008"},
    {"MOVE.L (8,A0),D3", "26280008"},
    {"MOVE.L D0,$1234.W", "21C01234"},
    {"MOVE.L D0,$8000.W", "21C08000"},  // the word as the disassembler shows it
    {"MOVE.L $FFFF8000.W,D1", "22388000"},
    {"MOVE.W $7FFF(A0),D0", "30287FFF"},
    {"MOVE.W -$8000(A1),D0", "30298000"},
    {"MOVE.L -$4(A6),D0", "202EFFFC"},
    {"MOVE.W #$FFFF,D1", "323CFFFF"},
    {"MOVEQ #-$80,D0", "7080"},
    {"MOVEA.L $12345678.L,A0", "207912345678"},
    {"MOVEA.L A0,A1", "2248"},
    {"ADD.L D0,D1", "D280"},
    {"ADD.W D1,(A0)", "D350"},
    {"ADDI.L #$100,D3", "068300000100"},
    {"ADDA.L #$100,A3", "D7FC00000100"},
    {"SUBA.W A1,A2", "94C9"},
    {"CMP.L A0,D0", "B088"},
    {"CMPA.L D0,A0", "B1C0"},
    {"CMPI.W #3,(A0)", "0C500003"},
    {"ANDI.L #$FF,D0", "0280000000FF"},
    {"OR.W D1,D2", "8441"},
    {"AND.B (A1),D4", "C811"},
    {"ADDQ.L #1,D1", "5281"},
    {"SUBQ.W #8,A2", "514A"},
    {"CLR.L D0", "4280"},
    {"CLR.B (A0)", "4210"},
    {"TST.W D0", "4A40"},
    {"LEA $1000.W,A0", "41F81000"},
    {"LEA.L $20000,A1", "43F900020000"},
    {"LEA $10(A0),A1", "43E80010"},
    {"JMP $2000", "4EF82000"},
    {"JSR $12000.L", "4EB900012000"},
    {"MOVE.W #$2700,SR", "46FC2700"},
    {"MOVE USP,A0", "4E68"},
    {"MOVE A1,USP", "4E61"},
    // At address 0x1000: branches take target addresses.
    {"BRA $100A", "6008"},
    {"BRA.W $1200", "600001FE"},
    {"BSR $0FFC", "61FA"},
    {"BEQ.S $1004", "6702"},
    {"BNE $1100", "660000FE"},
    {"BSR.L $4000", "61FF00002FFE"},
    {"BRA.L $0F00", "60FFFFFFFEFE"},
    {"DBRA D0,$0FFE", "51C8FFFC"},
    {"DBEQ D1,$1020", "57C9001E"},
    {"DC.W $FFFF", "FFFF"},
    {"DC.W 1,&10", "0001000A"},
};

std::string hex(const std::vector<std::uint16_t>& w) {
  std::string s;
  char b[8];
  for (auto v : w) {
    std::snprintf(b, sizeof b, "%04X", unsigned(v));
    s += b;
  }
  return s;
}

TEST(LineAssembler, EncodesLikeTheCrossAssembler) {
  for (const Case& c : kCases) {
    const sim::AsmResult r = sim::assemble(c.text, 0x1000);
    EXPECT_TRUE(r.ok) << c.text << ": " << r.error;
    EXPECT_EQ(hex(r.words), c.hex) << c.text;
  }
}

TEST(LineAssembler, ReassemblesItsOwnDisassembly) {
  sim::Memory mem;
  for (const Case& c : kCases) {
    const sim::AsmResult r = sim::assemble(c.text, 0x1000);
    ASSERT_TRUE(r.ok) << c.text;
    for (std::size_t k = 0; k < r.words.size(); ++k) mem.write16(0x1000 + 2 * std::uint32_t(k), r.words[k]);
    const sim::Insn in = sim::disassemble(mem, 0x1000);
    if (std::string(c.text).starts_with("DC.W 1")) continue;  // two words, shown one by one
    EXPECT_EQ(in.length, r.words.size() * 2) << c.text << " -> " << in.text;
    const sim::AsmResult back = sim::assemble(in.text, 0x1000);
    EXPECT_TRUE(back.ok) << in.text << ": " << back.error;
    EXPECT_EQ(hex(back.words), c.hex) << c.text << " -> " << in.text;
  }
}

// A value that does not fit its field is refused, never cut to fit, and the
// message names the field; an instruction outside the subset is named as
// such.
TEST(LineAssembler, RefusesValuesThatDoNotFitAndNamesTheField) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"MOVE.W $12345(A0),D0", "Displacement out of range"},
      {"MOVE.W -$9000(A1),D0", "Displacement out of range"},
      {"LEA ($8000,A0),A1", "Displacement out of range"},
      {"MOVE.L $12345.W,D0", "Absolute short address out of range"},
      {"MOVE.W #$12345,D0", "Immediate out of range for .W"},
      {"ADDI.B #$100,D0", "Immediate out of range for .B"},
      {"CMPI.W #-$8001,(A0)", "Immediate out of range for .W"},
      {"MOVEQ #$100,D0", "MOVEQ value out of range"},
      {"MOVEM.L D0-D7/A0-A6,-(A7)", "Instruction not assembled here: MOVEM"},
      {"FMOVE.L FP0,D0", "Instruction not assembled here: FMOVE"},
      {"ANDI #$F8FF,SR", "Instruction not assembled here: ANDI to SR"},
      {"ORI.B #$1,CCR", "Instruction not assembled here: ORI to CCR"},
      {"LEA ($402A,PC),A0", "Operand not assembled here (PC-relative): ($402A,PC)"},
      {"MOVE.W ($10,PC,D0.W),D1", "Operand not assembled here (PC-relative)"},
  };
  for (const auto& c : cases) {
    const sim::AsmResult r = sim::assemble(c.text, 0x1000);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << ": " << r.error;
  }
}

TEST(LineAssembler, RefusesWhatItCannotEncode) {
  const char* bad[] = {
      "FROB D0",          // unknown mnemonic
      "MOVEQ #$100,D0",   // out of range
      "MOVE.B D0,A0",     // byte to an address register
      "ADDQ #9,D0",       // quick range
      "LEA D0,A0",        // not a control operand
      "MOVE.L D0,#5",     // immediate destination
      "TRAP #16",         //
      "BRA.S $1002",      // zero displacement needs the word form
      "BRA.S $2000",      // out of short range
      "CMP.L D0,(A0)",    // no such form
      "MOVE.X D0,D1",     // size
      "MOVE.L D0",        // operand count
      "MOVE.L (A8),D0",   // register
      "",
  };
  for (const char* b : bad) {
    const sim::AsmResult r = sim::assemble(b, 0x1000);
    EXPECT_FALSE(r.ok) << b;
    EXPECT_FALSE(r.error.empty()) << b;
  }
}

TEST(Disassembler, ShowsOneWordPerMnemonicAndOperandAndDcForUnknownWords) {
  sim::Memory mem;
  mem.write16(0, 0x2628);
  mem.write16(2, 0x0008);
  EXPECT_EQ(sim::disassemble(mem, 0).text, "MOVE.L  $8(A0),D3");
  mem.write16(4, 0xFFFF);
  EXPECT_EQ(sim::disassemble(mem, 4).text, "DC.W    $FFFF");
  mem.write16(6, 0x4AFC);
  EXPECT_EQ(sim::disassemble(mem, 6).text, "ILLEGAL");
  // The last word of memory: nothing behind it to read.
  mem.write16(mem.size() - 2, 0x4E71);
  EXPECT_EQ(sim::disassemble(mem, mem.size() - 2).text, "NOP");
}

}  // namespace
