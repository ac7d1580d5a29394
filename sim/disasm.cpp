// Capstone in 68020 mode over a copy of the bytes at the address.
#include "sim/disasm.h"

#include <capstone/capstone.h>

#include <cctype>
#include <cstdio>

namespace sim {
namespace {

// Decodes one instruction of board memory into the monitor's text form. disassemble copies the
// bytes at the address, asks Capstone for a single instruction through a handle opened once per
// thread, and falls back to a DC.W line when the decode yields nothing usable.
struct Handle {
  csh h = 0;
  bool ok = false;
  Handle() {
    ok = cs_open(CS_ARCH_M68K, cs_mode(CS_MODE_BIG_ENDIAN | CS_MODE_M68K_020), &h) == CS_ERR_OK;
  }
  ~Handle() {
    if (ok) cs_close(&h);
  }
};

std::string upper(const char* s) {
  std::string r;
  for (; *s; ++s) r += char(std::toupper(static_cast<unsigned char>(*s)));
  return r;
}

}  // namespace

Insn disassemble(const Memory& mem, std::uint32_t address) {
  thread_local Handle cs;
  std::uint8_t code[22];  // longest 68020 instruction
  std::size_t n = 0;
  // The copy stops at the end of RAM; with fewer than two bytes Capstone is not asked at all.
  while (n < sizeof code && mem.contains(address + std::uint32_t(n))) {
    code[n] = mem.read8(address + std::uint32_t(n));
    ++n;
  }
  Insn out;
  cs_insn* insn = nullptr;
  std::size_t count = cs.ok && n >= 2 ? cs_disasm(cs.h, code, n, address, 1, &insn) : 0;
  std::string mnemonic, operands;
  // Capstone's own dc.w counts as not decoded, so both cases share one format and keep the default
  // length of 2.
  if (count == 1 && std::string_view(insn->mnemonic) != "dc.w") {
    out.length = insn->size;
    mnemonic = upper(insn->mnemonic);
    // ILLEGAL is shown bare; Capstone adds its own opcode as an operand.
    if (mnemonic != "ILLEGAL")
      for (char c : upper(insn->op_str))
        if (c != ' ') operands += c;
  } else {
    char w[8];
    std::snprintf(w, sizeof w, "$%04X", unsigned(mem.read16(address)));
    mnemonic = "DC.W";
    operands = w;
  }
  if (count) cs_free(insn, count);
  out.text = mnemonic;
  if (!operands.empty()) {
    out.text.resize(8, ' ');
    out.text += operands;
  }
  return out;
}

}  // namespace sim
