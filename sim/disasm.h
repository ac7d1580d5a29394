// Disassembly of the board's code (68000-68020 and 68881 instructions), in
// the monitor's own text form: upper-case mnemonic with its size, padded to
// 8 columns (at least one blank), operands without blanks (so that a
// mnemonic and its operand text are one word each), e.g. "MOVEQ   #$5,D0".
// Motorola forms: $8(A0), ($10,A0,D1.L*4), ([$10,A0],D1.L*4,$20), absolute
// $1234.W / $12345678.L, PC-relative and branch operands as target
// addresses (($402A,PC), BSR.L $4000), bit fields D0{4:8}, register pairs
// D2:D3. A word no instruction begins with is shown as "DC.W    $XXXX".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/memory.h"

namespace sim {

struct Insn {
  std::uint32_t length = 2;  // bytes
  std::string text;
};

Insn disassemble(const Memory& mem, std::uint32_t address);

// Whether name (a mnemonic without its size, either case) is an instruction
// of these processors: the line assembler names those it does not encode.
bool known_mnemonic(std::string_view name);

}  // namespace sim
