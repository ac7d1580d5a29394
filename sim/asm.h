// The monitor's line assembler: one instruction of text to machine words at
// a given address. It reads the monitor's own disassembly text back (what
// disassemble() shows it assembles again) and covers this subset:
//   NOP RTS RTE ILLEGAL TRAP #n   MOVEQ #n,Dn   MOVE/MOVEA (also to/from SR
//   and USP)   ADD SUB CMP AND OR with their A/I/Q forms (ADDA ADDI ADDQ
//   SUBA SUBI SUBQ CMPA CMPI ANDI ORI)   CLR TST   LEA JMP JSR
//   BRA BSR Bcc (.S/.B/.W/.L)   DBcc (DBRA = DBF)   DC.W and DC.L
// Operands: Dn, An (SP = A7), (An), (An)+, -(An), d(An) or (d,An), absolute
// addresses (.W or .L, else the shortest), #immediate. Numbers are
// hexadecimal, with or without '$'; '&' marks a decimal number.
// Branch operands are target addresses. A value that does not fit its field
// (displacement, short address, immediate, quick value, branch) is refused
// with a message naming the field, never cut to fit; an instruction outside
// the subset is refused as one not assembled here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct AsmResult {
  bool ok = false;
  std::vector<std::uint16_t> words;
  std::string error;  // why it did not match
};

AsmResult assemble(std::string_view line, std::uint32_t address);

// An operand list split at the commas outside (), [] and {} (the
// disassembler's text too); none for an empty text.
std::vector<std::string> split_operands(std::string_view s);

// One number in the monitor's notation: hexadecimal, optionally with '$'
// or "0x", or '&' and decimal; an optional sign. False when s is not one.
bool parse_number(std::string_view s, std::int64_t& value);

}  // namespace sim
