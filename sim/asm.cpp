// Line assembler: parse mnemonic, size and operands, then encode the subset.
#include "sim/asm.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <optional>

#include "sim/disasm.h"

namespace sim {
namespace {

// Turns one line of 68000-style assembly text into 16-bit instruction words, or into an error
// message. assemble upper-cases the line and cuts it into mnemonic, size and operands. Data
// definitions and branches are encoded straight from the operand text, while other instructions
// first have each operand parsed into an Ea. An Encoder then turns an Ea into the six-bit operand
// field of the opcode and collects the extension words behind it. Those words land in the order
// the operands are encoded, so source must be encoded before destination. Failures come back as a
// result with no words.
enum class Mode { Dn, An, Ind, PostInc, PreDec, Disp, AbsW, AbsL, Imm, Sr, Usp };

// reg counts only for the register modes. value holds a displacement, an absolute address or an
// immediate, and stays 64 bits wide so that range checks see the sign and size as typed.
struct Ea {
  Mode mode = Mode::Dn;
  int reg = 0;
  std::int64_t value = 0;
};


// Upper-casing the whole line once lets every later comparison be exact. The cast matters because
// toupper is undefined for negative char values.
std::string upper(std::string_view s) {
  std::string r;
  for (char c : s) r += char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Condition codes in encoding order; "HS"/"LO" and "RA"/"F" are aliases below.
constexpr std::array<const char*, 16> kCond = {"T", "F", "HI", "LS", "CC", "CS", "NE", "EQ",
                                               "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};

// The result is the four-bit condition field of the opcode, so the table order must not change. HS
// and LO are other spellings of CC and CS, hence 4 and 5. -1 means no condition, which callers use
// to tell BNE from names that merely start with B.
int cond_code(std::string_view c) {
  if (c == "HS") return 4;
  if (c == "LO") return 5;
  for (std::size_t i = 0; i < kCond.size(); ++i)
    if (c == kCond[i]) return int(i);
  return -1;
}

// SP is accepted only where an address register is asked for, and yields 7 just as A7 does.
std::optional<int> reg_name(std::string_view s, char kind) {
  if (kind == 'A' && s == "SP") return 7;
  if (s.size() == 2 && s[0] == kind && s[1] >= '0' && s[1] <= '7') return s[1] - '0';
  return std::nullopt;
}

// One operand; why names the field that does not fit when it is refused.
std::optional<Ea> parse_ea(std::string s, std::string& why) {
  Ea e;
  // Registers are tried before numbers because bare digits are hexadecimal: D0 is the data
  // register, and the address needs another spelling, such as $D0.
  if (auto r = reg_name(s, 'D')) return Ea{Mode::Dn, *r, 0};
  if (auto r = reg_name(s, 'A')) return Ea{Mode::An, *r, 0};
  if (s == "SR") return Ea{Mode::Sr, 0, 0};
  if (s == "USP") return Ea{Mode::Usp, 0, 0};
  if (!s.empty() && s[0] == '#') {
    if (!parse_number(s.substr(1), e.value)) return std::nullopt;
    e.mode = Mode::Imm;
    return e;
  }
  // The comma test leaves (d,An) to the displacement branch further down.
  if (s.size() >= 4 && s.front() == '(' && s.back() == ')' && s.find(',') == std::string::npos) {
    if (auto r = reg_name(s.substr(1, s.size() - 2), 'A')) return Ea{Mode::Ind, *r, 0};
  }
  if (s.size() >= 5 && s.front() == '(' && s.back() == '+' && s[s.size() - 2] == ')') {
    if (auto r = reg_name(s.substr(1, s.size() - 3), 'A')) return Ea{Mode::PostInc, *r, 0};
  }
  if (s.size() >= 5 && s.substr(0, 2) == "-(" && s.back() == ')') {
    if (auto r = reg_name(s.substr(2, s.size() - 3), 'A')) return Ea{Mode::PreDec, *r, 0};
  }
  // The 16-bit displacement of d(An) and (d,An): signed, -$8000 to $7FFF.
  auto displacement = [&](std::string_view d, std::optional<int> r) -> std::optional<Ea> {
    // The number is written into the shared e, but the Ea returned is built afresh, so a refused
    // operand leaves nothing behind. why stays empty when the text is malformed, and the caller
    // then reports a plain invalid operand.
    if (!r || !parse_number(d, e.value)) return std::nullopt;
    if (e.value < -0x8000 || e.value > 0x7FFF) {
      why = "Displacement out of range (-$8000 to $7FFF): " + std::string(d);
      return std::nullopt;
    }
    return Ea{Mode::Disp, *r, e.value};
  };
  // Forms in plain parentheses around an address register have already returned, so without a
  // comma nothing valid is left.
  if (s.size() >= 6 && s.front() == '(' && s.back() == ')') {  // (d,An)
    const auto comma = s.find(',');
    if (comma == std::string::npos) return std::nullopt;
    return displacement(std::string_view(s).substr(1, comma - 1),
                        reg_name(s.substr(comma + 1, s.size() - comma - 2), 'A'));
  }
  const auto open = s.find('(');
  if (open != std::string::npos && open > 0 && s.back() == ')')  // d(An)
    return displacement(std::string_view(s).substr(0, open), reg_name(s.substr(open + 1, s.size() - open - 2), 'A'));
  // What remains must be an absolute address, with an optional .W or .L that fixes its length.
  Mode m = Mode::AbsL;
  bool forced = false;
  if (s.size() > 2 && (s.ends_with(".W") || s.ends_with(".L"))) {
    m = s.back() == 'W' ? Mode::AbsW : Mode::AbsL;
    forced = true;
    s.resize(s.size() - 2);
  }
  if (!parse_number(s, e.value)) return std::nullopt;
  if (m == Mode::AbsW && forced) {
    // The word as written ($8000.W, as the disassembler shows it) or the
    // address it stands for ($FFFF8000.W, -$8000.W).
    const std::int64_t v = e.value < 0 ? e.value + 0x100000000ll : e.value;
    if (!(v <= 0xFFFF || v >= 0xFFFF8000)) {
      why = "Absolute short address out of range ($0 to $FFFF): " + s + ".W";
      return std::nullopt;
    }
    e.value = v & 0xFFFF;
    e.mode = m;
    return e;
  }
  e.value &= 0xFFFFFFFF;
  // The processor sign-extends a short address, so only the lowest and highest 32K fit. $7FFF
  // takes one word, but $8000 needs the long form, because as a short address it would mean
  // $FFFF8000. A forced .L stays long even when the short form would do.
  const bool short_ok = e.value <= 0x7FFF || e.value >= 0xFFFF8000;
  if (!forced) m = short_ok ? Mode::AbsW : Mode::AbsL;
  e.mode = m;
  return e;
}

// These predicates are the operand classes the encoders check before calling field. Alterable
// means it can be written: an immediate cannot, and SR and USP have their own MOVE encodings.
bool alterable(const Ea& e) { return e.mode != Mode::Imm && e.mode != Mode::Sr && e.mode != Mode::Usp; }
bool data_alterable(const Ea& e) { return alterable(e) && e.mode != Mode::An; }
bool memory(const Ea& e) { return e.mode != Mode::Dn && e.mode != Mode::An && alterable(e); }
// Operands that name an address without changing a register, which LEA, JMP and JSR require; (An)+
// and -(An) are therefore out.
bool control(const Ea& e) {
  return e.mode == Mode::Ind || e.mode == Mode::Disp || e.mode == Mode::AbsW || e.mode == Mode::AbsL;
}
// Whatever field can encode, immediates included. SR and USP have no mode/register code and must
// be kept away from field.
bool general(const Ea& e) { return e.mode != Mode::Sr && e.mode != Mode::Usp; }

struct Encoder {
  std::vector<std::uint16_t> words;
  // Each call of field adds to this, so one Encoder serves one instruction, and an operand encoded
  // twice would leave its words twice.
  std::vector<std::uint16_t> ext;  // extension words, appended behind the opcode
  int size = 1;                    // 0 byte, 1 word, 2 long

  // Mode/register field of ea (6 bits) and its extension words.
  std::uint16_t field(const Ea& e) {
    // The octal constants put the mode in the upper digit and the register in the lower: (A2) is
    // 022. Mode 7 uses the register digit to select absolute short, absolute long or immediate.
    switch (e.mode) {
      case Mode::Dn: return std::uint16_t(e.reg);
      case Mode::An: return std::uint16_t(010 | e.reg);
      case Mode::Ind: return std::uint16_t(020 | e.reg);
      case Mode::PostInc: return std::uint16_t(030 | e.reg);
      case Mode::PreDec: return std::uint16_t(040 | e.reg);
      case Mode::Disp:
        ext.push_back(std::uint16_t(e.value));
        return std::uint16_t(050 | e.reg);
      case Mode::AbsW:
        ext.push_back(std::uint16_t(e.value));
        return 070;
      case Mode::AbsL:
        ext.push_back(std::uint16_t(e.value >> 16));
        ext.push_back(std::uint16_t(e.value));
        return 071;
      case Mode::Imm:
        // The immediate's length follows size, so size must be set before this runs. The high word
        // goes first, and a byte still takes a whole word with its upper half zero.
        if (size == 2) ext.push_back(std::uint16_t(e.value >> 16));
        ext.push_back(std::uint16_t(size == 0 ? e.value & 0xFF : e.value));
        return 074;
      default: return 0;
    }
  }
};

const char* size_name(int size) { return size == 0 ? ".B" : size == 1 ? ".W" : ".L"; }

AsmResult immediate_out_of_range(const Ea& e, int size) {
  char b[96];
  // The sign is printed apart from the magnitude, so -129 shows as -$81 and not as a 64-bit two's
  // complement number.
  std::snprintf(b, sizeof b, "Immediate out of range for %s: %s$%llX", size_name(size), e.value < 0 ? "-" : "",
                static_cast<unsigned long long>(e.value < 0 ? -e.value : e.value));
  return AsmResult{false, {}, b};
}

// Signed and unsigned readings are both accepted: for a byte, -1 and $FF pass and encode alike,
// while $100 and -129 are refused.
bool imm_fits(std::int64_t v, int size) {
  switch (size) {
    case 0: return v >= -128 && v <= 0xFF;
    case 1: return v >= -32768 && v <= 0xFFFF;
    default: return v >= -0x80000000ll && v <= 0xFFFFFFFFll;
  }
}

AsmResult fail(std::string why) { return AsmResult{false, {}, std::move(why)}; }

// The instructions encoded below (branches and DBcc apart).
bool assembled(const std::string& mn) {
  // A mnemonic encoded further down must also be listed here; otherwise, if the disassembler knows
  // it, assemble refuses it before reaching its encoder.
  static const char* const kNames[] = {"NOP", "RTS",  "RTE",  "ILLEGAL", "TRAP", "MOVEQ", "MOVE", "MOVEA",
                                       "ADD", "ADDA", "ADDI", "SUB",     "SUBA", "SUBI",  "CMP",  "CMPA",
                                       "CMPI", "AND", "ANDI", "OR",      "ORI",  "ADDQ",  "SUBQ", "CLR",
                                       "TST", "LEA",  "JMP",  "JSR",     "DC"};
  for (const char* n : kNames)
    if (mn == n) return true;
  return false;
}

}  // namespace

std::vector<std::string> split_operands(std::string_view s) {
  std::vector<std::string> out;
  if (s.empty()) return out;
  std::string cur;
  // Commas inside brackets belong to the operand: (4,A0),D1 gives (4,A0) and D1. A trailing comma
  // yields an empty last operand, which the parsers refuse.
  int depth = 0;
  for (char c : s) {
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Numbers are hexadecimal unless & marks them decimal, so 10 is 16 and &10 is ten. A sign comes
// before the prefix. The magnitude may reach $FFFFFFFF, and value is left untouched on failure.
bool parse_number(std::string_view s, std::int64_t& value) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 16;
  if (!s.empty() && s[0] == '$') {
    s.remove_prefix(1);
  } else if (!s.empty() && s[0] == '&') {
    base = 10;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
  }
  // Ten digits are enough for the largest 32-bit value in decimal, and even ten hexadecimal digits
  // cannot overflow the 64-bit sum.
  if (s.empty() || s.size() > 10) return false;
  std::int64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v * base + d;
  }
  if (v > 0xFFFFFFFFll) return false;
  value = neg ? -v : v;
  return true;
}

// address is where the instruction will stand; only branches and DBcc use it, to turn their target
// into a displacement.
AsmResult assemble(std::string_view line, std::uint32_t address) {
  // Mnemonic up to the first blank; the operands are the rest, blanks removed.
  std::string text = upper(line);
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return fail("Missing instruction");
  std::size_t j = text.find_first_of(" \t", i);
  std::string mn = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
  std::string rest;
  if (j != std::string::npos)
    for (char c : text.substr(j))
      if (c != ' ' && c != '\t') rest += c;
  std::string sz;
  if (auto dot = mn.find('.'); dot != std::string::npos) {
    sz = mn.substr(dot + 1);
    mn.resize(dot);
  }
  Encoder enc;
  // A missing size means word here, but branches look at sz itself, because for them no size means
  // choosing the shortest form that reaches.
  if (sz == "B" || sz == "S") enc.size = 0;
  else if (sz == "W" || sz.empty()) enc.size = 1;
  else if (sz == "L") enc.size = 2;
  else return fail("Invalid size: ." + sz);

  const std::vector<std::string> ops_text = split_operands(rest);
  std::vector<Ea> ops;
  // Codes 0 and 1 are refused for Bcc because those opcode slots belong to BRA and BSR. DBcc has
  // no such clash, so DBT and DBF are accepted below.
  const bool branch = mn == "BRA" || mn == "BSR" || (mn.size() >= 2 && mn[0] == 'B' && cond_code(mn.substr(1)) >= 2);
  const bool dbcc = mn.size() >= 3 && mn[0] == 'D' && mn[1] == 'B' && (mn == "DBRA" || cond_code(mn.substr(2)) >= 0);
  if (mn == "DC") {
    if (enc.size == 0 || ops_text.empty()) return fail("DC takes .W or .L values");
    AsmResult r{true, {}, {}};
    for (const auto& t : ops_text) {
      std::int64_t v;
      // The order of the tests matters: v has no value until parse_number succeeds.
      if (!parse_number(t, v) || !imm_fits(v, enc.size)) return fail("Invalid value: " + t);
      if (enc.size == 2) r.words.push_back(std::uint16_t(v >> 16));
      r.words.push_back(std::uint16_t(v));
    }
    return r;
  }
  if (branch || dbcc) {
    if (ops_text.size() != (dbcc ? 2u : 1u)) return fail("Wrong number of operands");
    std::int64_t target;
    if (!parse_number(ops_text.back(), target)) return fail("Invalid address: " + ops_text.back());
    // Displacements count from the word after the opcode, whatever the branch's length. A branch
    // at $1000 to itself gives -2 and assembles as $60FE.
    const std::int64_t disp = (target & 0xFFFFFFFF) - std::int64_t(address + 2);
    if (dbcc) {
      auto r = reg_name(ops_text[0], 'D');
      if (!r) return fail("Invalid operand: " + ops_text[0]);
      if (disp < -32768 || disp > 32767) return fail("Branch out of range");
      const int cc = mn == "DBRA" ? 1 : cond_code(mn.substr(2));
      return AsmResult{true, {std::uint16_t(0x50C8 | cc << 8 | *r), std::uint16_t(disp)}, {}};
    }
    const int cc = mn == "BRA" ? 0 : mn == "BSR" ? 1 : cond_code(mn.substr(1));
    const std::uint16_t op = std::uint16_t(0x6000 | cc << 8);
    // Byte displacements 0 and -1 are taken: $00 announces a word displacement and $FF a long one.
    // A branch to the next instruction therefore needs the word form, and an explicit .S is
    // refused.
    const bool short_ok = disp >= -128 && disp <= 127 && disp != 0 && disp != -1;
    if (sz == "S" || sz == "B") {
      if (!short_ok) return fail("Branch out of range");
      return AsmResult{true, {std::uint16_t(op | (disp & 0xFF))}, {}};
    }
    if (sz.empty() && short_ok) return AsmResult{true, {std::uint16_t(op | (disp & 0xFF))}, {}};
    const bool word_ok = disp >= -32768 && disp <= 32767;
    if (sz == "L" || (sz.empty() && !word_ok)) {  // the 68020's 32-bit displacement
      return AsmResult{true, {std::uint16_t(op | 0xFF), std::uint16_t(disp >> 16), std::uint16_t(disp)}, {}};
    }
    if (!word_ok) return fail("Branch out of range");
    return AsmResult{true, {op, std::uint16_t(disp)}, {}};
  }
  // Checked before operands are parsed, so a known but unsupported instruction is reported as such
  // and not by a complaint about its operands.
  if (!assembled(mn) && known_mnemonic(mn)) return fail("Instruction not assembled here: " + mn);
  // Forms the disassembler writes that this assembler leaves out are named
  // as such, not taken for a typing error.
  for (const auto& t : ops_text) {
    if (t == "CCR" || (t == "SR" && mn != "MOVE")) return fail("Instruction not assembled here: " + mn + " to " + t);
    if (t.find(",PC)") != std::string::npos || t.find(",PC,") != std::string::npos)
      return fail("Operand not assembled here (PC-relative): " + t);
  }
  for (const auto& t : ops_text) {
    std::string why;
    auto e = parse_ea(t, why);
    if (!e) return fail(why.empty() ? "Invalid operand: " + t : why);
    ops.push_back(*e);
  }
  // Opcode first, then the collected extension words. Calls to field inside the argument are
  // complete before the body reads enc.ext.
  auto emit = [&](std::uint16_t op) {
    AsmResult r{true, {op}, {}};
    r.words.insert(r.words.end(), enc.ext.begin(), enc.ext.end());
    return r;
  };
  auto need = [&](std::size_t n) { return ops.size() == n; };
  // The usual size field in bits 6 and 7 takes the 0, 1, 2 coding as it is; MOVE and the
  // address-register forms code size differently.
  const std::uint16_t s6 = std::uint16_t(enc.size << 6);

  if (mn == "NOP" || mn == "RTS" || mn == "RTE" || mn == "ILLEGAL") {
    if (!ops.empty() && mn != "ILLEGAL") return fail("No operands expected");
    return AsmResult{true, {std::uint16_t(mn == "NOP" ? 0x4E71 : mn == "RTS" ? 0x4E75 : mn == "RTE" ? 0x4E73 : 0x4AFC)}, {}};
  }
  if (mn == "TRAP") {
    if (!need(1) || ops[0].mode != Mode::Imm || ops[0].value < 0 || ops[0].value > 15) return fail("TRAP takes #0 to #F");
    return AsmResult{true, {std::uint16_t(0x4E40 | ops[0].value)}, {}};
  }
  if (mn == "MOVEQ") {
    if (!need(2) || ops[0].mode != Mode::Imm || ops[1].mode != Mode::Dn) return fail("MOVEQ takes #n,Dn");
    // The processor sign-extends the byte, so #$FF and #-1 both load -1. MOVEQ #$FF,D3 becomes
    // $76FF.
    if (ops[0].value < -128 || ops[0].value > 0xFF) return fail("MOVEQ value out of range (-$80 to $FF)");
    return AsmResult{true, {std::uint16_t(0x7000 | ops[1].reg << 9 | (ops[0].value & 0xFF))}, {}};
  }
  if (mn == "MOVE" || mn == "MOVEA") {
    if (!need(2)) return fail("Wrong number of operands");
    const Ea &src = ops[0], &dst = ops[1];
    // SR and USP are handled before the general check, which would refuse them.
    if (dst.mode == Mode::Sr || src.mode == Mode::Sr) {  // MOVE to/from SR, word only
      if (enc.size != 1) return fail("Invalid size");
      if (dst.mode == Mode::Sr) {
        if (!general(src) || src.mode == Mode::An) return fail("Invalid operand");
        return emit(std::uint16_t(0x46C0 | enc.field(src)));
      }
      if (!data_alterable(dst)) return fail("Invalid operand");
      return emit(std::uint16_t(0x40C0 | enc.field(dst)));
    }
    if (dst.mode == Mode::Usp && src.mode == Mode::An) return emit(std::uint16_t(0x4E60 | src.reg));
    if (src.mode == Mode::Usp && dst.mode == Mode::An) return emit(std::uint16_t(0x4E68 | dst.reg));
    if (!general(src) || !alterable(dst)) return fail("Invalid operand");
    // An address register as destination requires the name MOVEA, and MOVEA accepts no other
    // destination.
    if ((mn == "MOVEA") != (dst.mode == Mode::An)) return fail("Invalid operand");
    if (enc.size == 0 && (dst.mode == Mode::An || src.mode == Mode::An)) return fail("Invalid size");
    if (src.mode == Mode::Imm && !imm_fits(src.value, enc.size)) return immediate_out_of_range(src, enc.size);
    static constexpr int kMoveSize[] = {1, 3, 2};
    // Separate statements fix the order of the extension words; within one expression the compiler
    // could call field for the destination first.
    const std::uint16_t sf = enc.field(src);
    const std::uint16_t df = enc.field(dst);
    // The destination field is written register first, then mode.
    return emit(std::uint16_t(kMoveSize[enc.size] << 12 | (df & 7) << 9 | (df >> 3) << 6 | sf));
  }
  struct Alu {
    const char* name;
    std::uint16_t base, imm;  // register form, immediate form (0: none)
    bool has_a, to_mem;       // address-register form, Dn,<ea> form
  };
  static constexpr Alu kAlu[] = {
      {"ADD", 0xD000, 0x0600, true, true}, {"SUB", 0x9000, 0x0400, true, true},
      {"CMP", 0xB000, 0x0C00, true, false}, {"AND", 0xC000, 0x0200, false, true},
      {"OR", 0x8000, 0x0000, false, true},
  };
  // Once a name matches, every path below returns, so a matched instruction never reaches the
  // encoders after the loop.
  for (const Alu& a : kAlu) {
    const std::string n = a.name;
    const bool plain = mn == n, form_a = mn == n + "A", form_i = mn == n + "I";
    if (!plain && !form_a && !form_i) continue;
    if (!need(2) || !general(ops[0]) || !general(ops[1])) return fail("Invalid operand");
    const Ea &src = ops[0], &dst = ops[1];
    if (src.mode == Mode::Imm && !imm_fits(src.value, enc.size)) return immediate_out_of_range(src, enc.size);
    // Must come before the immediate case: ADD.L #1,A0 uses the address-register form with an
    // immediate source, $D1FC $0000 $0001, since the immediate form cannot write to An.
    if (dst.mode == Mode::An && a.has_a && !form_i) {
      if (enc.size == 0) return fail("Invalid size");
      const std::uint16_t sf = enc.field(src);
      return emit(std::uint16_t(a.base | dst.reg << 9 | (enc.size == 1 ? 0x00C0 : 0x01C0) | sf));
    }
    if (form_a) return fail("Invalid operand");
    if (src.mode == Mode::Imm) {
      if (!data_alterable(dst)) return fail("Invalid operand");
      // Called only for its extension words; the opcode has no source field here. ADD.W #5,$1234
      // gives $0678 $0005 $1234.
      enc.field(src);  // the immediate comes before the destination's words
      const std::uint16_t df = enc.field(dst);
      return emit(std::uint16_t(a.imm | s6 | df));
    }
    if (form_i) return fail("Invalid operand");
    if (dst.mode == Mode::Dn) {
      // Address registers are readable only as word or long, and AND and OR do not take them at
      // all.
      if (src.mode == Mode::An && (enc.size == 0 || !a.has_a)) return fail("Invalid operand");
      return emit(std::uint16_t(a.base | dst.reg << 9 | s6 | enc.field(src)));
    }
    // Bit 8 reverses the direction, so the register field now holds the source. CMP has no such
    // form, as that bit pattern belongs to another instruction.
    if (src.mode == Mode::Dn && a.to_mem && memory(dst))
      return emit(std::uint16_t(a.base | src.reg << 9 | 0x0100 | s6 | enc.field(dst)));
    return fail("Invalid operand");
  }
  if (mn == "ADDQ" || mn == "SUBQ") {
    if (!need(2) || ops[0].mode != Mode::Imm || ops[0].value < 1 || ops[0].value > 8 || !alterable(ops[1]))
      return fail("Takes #1 to #8 and an alterable operand");
    if (enc.size == 0 && ops[1].mode == Mode::An) return fail("Invalid size");
    // The three-bit count field stores 8 as 0: ADDQ.L #8,D0 is $5080.
    return emit(std::uint16_t(0x5000 | (ops[0].value & 7) << 9 | (mn == "SUBQ" ? 0x0100 : 0) | s6 | enc.field(ops[1])));
  }
  if (mn == "CLR" || mn == "TST") {
    if (!need(1) || !data_alterable(ops[0])) return fail("Invalid operand");
    return emit(std::uint16_t((mn == "CLR" ? 0x4200 : 0x4A00) | s6 | enc.field(ops[0])));
  }
  if (mn == "LEA") {
    if (!need(2) || !control(ops[0]) || ops[1].mode != Mode::An) return fail("LEA takes <ea>,An");
    const std::uint16_t f = enc.field(ops[0]);
    return emit(std::uint16_t(0x41C0 | ops[1].reg << 9 | f));
  }
  if (mn == "JMP" || mn == "JSR") {
    if (!need(1) || !control(ops[0])) return fail("Invalid operand");
    return emit(std::uint16_t((mn == "JMP" ? 0x4EC0 : 0x4E80) | enc.field(ops[0])));
  }
  return fail("Unknown instruction: " + mn);
}

}  // namespace sim
