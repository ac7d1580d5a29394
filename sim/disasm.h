// Disassembly of the board's code by Capstone, in the monitor's own text
// form: upper-case mnemonic padded to 8 columns, operands without blanks
// (so that a mnemonic and its operand text are one word each), e.g.
// "MOVEQ   #$5,D0". A word Capstone cannot decode is shown as "DC.W    $XXXX".
#pragma once
#include <cstdint>
#include <string>

#include "sim/memory.h"

namespace sim {

struct Insn {
  std::uint32_t length = 2;  // bytes
  std::string text;
};

Insn disassemble(const Memory& mem, std::uint32_t address);

}  // namespace sim
