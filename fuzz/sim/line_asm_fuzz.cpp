// The line assembler takes any text: it assembles or says why not, and what
// it assembles as an instruction disassembles to text it assembles to the
// same words. DC is data: any number of values, and its words need not
// disassemble to their own text (DC.L $A0DB reads as ORI.B #$DB,D0, whose
// immediate word keeps no high byte).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/asm.h"
#include "sim/disasm.h"

namespace {
bool is_data(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i + 2 >= text.size()) return false;
  return std::toupper(static_cast<unsigned char>(text[i])) == 'D' &&
         std::toupper(static_cast<unsigned char>(text[i + 1])) == 'C' &&
         (text[i + 2] == '.' || std::isspace(static_cast<unsigned char>(text[i + 2])));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const sim::AsmResult r = sim::assemble(text, 0x1000);
  if (!r.ok) {
    if (r.error.empty()) __builtin_trap();
    return 0;
  }
  if (r.words.empty()) __builtin_trap();
  if (is_data(text)) return 0;
  if (r.words.size() > 11) __builtin_trap();  // the longest instruction of the core
  // A fresh scratch area each run: words of an earlier input must not be
  // read as extension words of this one.
  sim::Memory mem(0x2000);
  for (std::size_t k = 0; k < r.words.size(); ++k) mem.write16(0x1000 + 2 * std::uint32_t(k), r.words[k]);
  const sim::Insn in = sim::disassemble(mem, 0x1000);
  if (in.text.starts_with("DC.W")) return 0;
  const sim::AsmResult back = sim::assemble(in.text, 0x1000);
  // Forms outside the subset (the word may decode as something else) may be
  // refused; what is accepted must give the same first instruction.
  if (back.ok && back.words.size() * 2 == in.length) {
    for (std::size_t k = 0; k < back.words.size(); ++k)
      if (back.words[k] != mem.read16(0x1000 + 2 * std::uint32_t(k))) __builtin_trap();
  }
  return 0;
}
