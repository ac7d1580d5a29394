// Any bytes in the board's memory disassemble: every instruction is 2 to 22
// bytes long, its text is a mnemonic and at most one operand word (the
// windows split it at the blank), and the line assembler takes the text
// without harm (it may refuse it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/asm.h"
#include "sim/disasm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64) size = 64;
  sim::Memory mem(0x2000);
  for (std::size_t i = 0; i < size; ++i) mem.write8(0x1000 + std::uint32_t(i), data[i]);
  for (std::uint32_t a = 0x1000; a < 0x1000 + size; a += 2) {
    const sim::Insn in = sim::disassemble(mem, a);
    if (in.length < 2 || in.length > 22 || (in.length & 1) || in.text.empty()) __builtin_trap();
    const std::size_t blank = in.text.find(' ');
    if (blank != std::string::npos) {
      const std::size_t operand = in.text.find_first_not_of(' ', blank);
      if (operand == std::string::npos || in.text.find(' ', operand) != std::string::npos) __builtin_trap();
    }
    const sim::AsmResult r = sim::assemble(in.text, a);
    if (!r.ok && r.error.empty()) __builtin_trap();
  }
  return 0;
}
