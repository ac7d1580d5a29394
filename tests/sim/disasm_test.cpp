// The disassembler against GNU binutils: over hand-written forms and gcc's
// output at several settings, every instruction boundary must be objdump's,
// and every text, assembled again by the cross assembler, must give back
// code that objdump reads exactly as the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "sim/disasm.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint32_t kBase = 0x4000;

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char b[4096];
  std::size_t n;
  while ((n = std::fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
  pclose(p);
  return out;
}

// objdump's reading of an ELF's .text: address -> text, symbol notes and
// the trailing blanks dropped.
std::map<std::uint32_t, std::string> objdump(const std::string& elf) {
  std::map<std::uint32_t, std::string> insns;
  const std::string out = run(std::string(TERNA_M68K_OBJDUMP) + " -d -j .text -m m68k:68020 " + elf);
  static const std::regex line(R"(^ +([0-9a-f]+):\t[0-9a-f ]+\t(.*)$)");
  static const std::regex note(R"( <[^>]*>)");
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    const std::string l = out.substr(pos, nl - pos);
    pos = nl + 1;
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    std::string text = std::regex_replace(m[2].str(), note, "");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    insns[std::uint32_t(std::stoul(m[1].str(), nullptr, 16))] = text;
  }
  return insns;
}

// The monitor's text as the cross assembler takes it: registers without
// '%' (with --register-prefix-optional), 0x for '$', branch and PC-relative
// targets as labels of the section, so that the displacement is worked out
// again rather than taken as written.
std::string for_gas(const std::string& text, std::uint32_t at, std::map<std::uint32_t, bool>& targets) {
  std::string t = text;
  for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (t.starts_with("dc.w")) return ".short " + std::regex_replace(t.substr(4), std::regex(R"(\$)"), "0x");
  auto label = [&](const std::string& hex) {
    const auto a = std::uint32_t(std::stoul(hex, nullptr, 16));
    targets[a] = true;
    char b[16];
    std::snprintf(b, sizeof b, ".LT%X", unsigned(a));
    return std::string(b);
  };
  std::string out;
  // A brief index takes no label (its byte would be a relocation): the
  // displacement from the extension word, which follows the opcode there.
  static const std::regex pc(R"(\$([0-9a-f]+)((?:\.[wl])?),pc(,?))");
  std::smatch m;
  std::string rest = t;
  while (std::regex_search(rest, m, pc)) {
    const bool brief = m[2].str().empty() && !m[3].str().empty();
    char disp[24];
    std::snprintf(disp, sizeof disp, "%d", int(std::stoul(m[1].str(), nullptr, 16) - (at + 2)));
    out += m.prefix().str() + (brief ? std::string(disp) : label(m[1].str()) + m[2].str()) + ",pc" + m[3].str();
    rest = m.suffix().str();
  }
  out += rest;
  const std::string mn = out.substr(0, out.find(' '));
  const bool branch = (mn[0] == 'b' && !mn.starts_with("bf") && !mn.starts_with("bchg") && !mn.starts_with("bclr") &&
                       !mn.starts_with("bset") && !mn.starts_with("btst") && !mn.starts_with("bkpt")) ||
                      mn.starts_with("db") || mn.starts_with("fb") || mn.starts_with("fdb");
  if (branch) {
    const std::size_t at = out.rfind('$');
    out = out.substr(0, at) + label(out.substr(at + 1));
  }
  return std::regex_replace(out, std::regex(R"(\$)"), "0x");
}

struct Walk {
  std::vector<std::pair<std::uint32_t, sim::Insn>> insns;
};

Walk walk(const std::string& bin, std::uint32_t last) {
  Walk w;
  std::ifstream in(bin, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  sim::Memory mem;
  for (std::size_t i = 0; i < bytes.size(); ++i) mem.write8(kBase + std::uint32_t(i), std::uint8_t(bytes[i]));
  // Up to objdump's last instruction of .text (the image goes on with data).
  const std::uint32_t end = std::min(kBase + std::uint32_t(bytes.size()), last + 1);
  for (std::uint32_t a = kBase; a < end;) {
    sim::Insn in = sim::disassemble(mem, a);
    w.insns.emplace_back(a, in);
    a += in.length;
  }
  return w;
}

// Checks one program (name.elf and its .text bytes name.bin).
void check_program(const std::string& name) {
  SCOPED_TRACE(name);
  const std::string dir = TERNA_M68K_PROGRAMS;
  const std::string elf = dir + "/" + name + ".elf", bin = dir + "/" + name + ".bin";
  if (!fs::exists(elf) || !fs::exists(bin) || std::string(TERNA_M68K_OBJDUMP).empty())
    GTEST_SKIP() << "no m68k cross tools";
  const auto want = objdump(elf);
  ASSERT_FALSE(want.empty());
  const Walk w = walk(bin, want.rbegin()->first);
  // Boundaries.
  std::size_t mismatched = 0;
  for (const auto& [a, in] : w.insns) {
    if (!want.count(a) && ++mismatched <= 5) ADD_FAILURE() << std::hex << a << ": not an objdump boundary: " << in.text;
  }
  EXPECT_EQ(w.insns.size(), want.size());
  if (mismatched) return;
  // Operands: assembled again from our text, read again by objdump.
  const fs::path tmp = fs::temp_directory_path() / ("disasm_test_" + name + "_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  std::map<std::uint32_t, bool> targets;
  std::string body;
  for (const auto& [a, in] : w.insns) body += "\t" + for_gas(in.text, a, targets) + "\n";
  std::string src = "\t.text\n_base:\n";
  for (const auto& [t, unused] : targets) {
    char b[64];
    std::snprintf(b, sizeof b, "\t.set .LT%X, _base + 0x%X\n", unsigned(t), unsigned(t - kBase));
    src += b;
  }
  src += body;
  std::ofstream((tmp / "again.s").string()) << src;
  const std::string as_out =
      run(std::string(TERNA_M68K_AS) + " -m68020 -m68881 --register-prefix-optional -o " + (tmp / "again.o").string() +
          " " + (tmp / "again.s").string() + " 2>&1 && " + TERNA_M68K_LD + " -Ttext=0x4000 -e _base -o " +
          (tmp / "again.elf").string() + " " + (tmp / "again.o").string() + " 2>&1");
  const auto got = objdump((tmp / "again.elf").string());
  std::size_t shown = 0;
  for (const auto& [a, in] : w.insns) {
    auto g = got.find(a);
    const std::string again = g == got.end() ? "(nothing there)" : g->second;
    if (again != want.at(a) && ++shown <= 12)
      ADD_FAILURE() << std::hex << a << ": objdump " << want.at(a) << " | ours " << in.text << " | again " << again;
  }
  EXPECT_EQ(shown, 0u) << as_out;
  fs::remove_all(tmp);
}

TEST(Disassembler, HandWrittenFormsAgreeWithBinutils) { check_program("forms"); }

TEST(Disassembler, GccOutputAgreesWithBinutils) {
  for (const char* source : {"workload", "mixed"})
    for (const char* tag : {"O0", "O2", "Os", "pcrel", "fpic"})
      check_program(std::string("corpus_") + source + "_" + tag);
}

// The monitor's notation for the forms the old decoder got wrong, with the
// bytes the cross assembler made of them.
TEST(Disassembler, ShowsEachFormInTheMonitorsNotation) {
  struct Case {
    std::vector<std::uint16_t> words;
    const char* text;
  } cases[] = {
      {{0x2230, 0x0C08}, "MOVE.L  ($8,A0,D0.L*4),D1"},
      {{0x3631, 0xA2FE}, "MOVE.W  (-$2,A1,A2.W*2),D3"},
      {{0x2430, 0x1D26, 0x0010, 0x0020}, "MOVE.L  ([$10.W,A0],D1.L*4,$20.W),D2"},
      {{0x61FF, 0xFFFF, 0xFFF8}, "BSR.L   $FFA"},
      {{0x4C40, 0x3C02}, "DIVS.L  D0,D2:D3"},
      {{0x4C40, 0x3802}, "DIVSL.L D0,D2:D3"},
      {{0x4C40, 0x1801}, "DIVS.L  D0,D1"},
      {{0x4C10, 0x5404}, "MULU.L  (A0),D4:D5"},
      {{0x0800, 0x0003}, "BTST    #$3,D0"},
      {{0xE9C0, 0x1108}, "BFEXTU  D0{4:8},D1"},
      {{0xEFD1, 0x4000}, "BFINS   D4,(A1){0:32}"},
      {{0x0ED0, 0x0040}, "CAS.L   D0,D1,(A0)"},
      {{0x0EFC, 0x8080, 0x90C1}, "CAS2.L  D0:D1,D2:D3,(A0):(A1)"},
      {{0x04D0, 0x1800}, "CHK2.L  (A0),D1"},
      {{0x8340, 0x1234}, "PACK    D0,D1,#$1234"},
      {{0x4E7A, 0x0801}, "MOVEC   VBR,D0"},
      {{0x4E7B, 0x1801}, "MOVEC   D1,VBR"},
      {{0x0E90, 0x0000}, "MOVES.L (A0),D0"},
      {{0xF200, 0x6000}, "FMOVE.L FP0,D0"},
      {{0xF22F, 0x5403, 0x0004}, "FINTRZ.D $4(A7),FP0"},
      {{0xF22F, 0x5424, 0x0008}, "FSGLDIV.D $8(A7),FP0"},
      {{0xF23C, 0x4400, 0x3F80, 0x0000}, "FMOVE.S #$3F800000,FP0"},
      {{0x8300}, "SBCD    D0,D1"},
      {{0x41FA, 0x0028}, "LEA     ($102A,PC),A0"},
      {{0x2038, 0x8000}, "MOVE.L  $8000.W,D0"},
      {{0xF27A, 0x000E, 0x0001}, "FTRAPNE.W #$1"},  // objdump counts this one a word short
  };
  for (const auto& c : cases) {
    sim::Memory mem;
    for (std::size_t i = 0; i < c.words.size(); ++i) mem.write16(0x1000 + 2 * std::uint32_t(i), c.words[i]);
    const sim::Insn in = sim::disassemble(mem, 0x1000);
    EXPECT_EQ(in.text, c.text);
    EXPECT_EQ(in.length, 2 * c.words.size()) << c.text;
  }
}

}  // namespace
