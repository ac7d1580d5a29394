// The 68020/68881 decoder of GNU binutils (libopcodes, the one objdump
// uses) over a copy of the bytes at the address, its text turned into the
// monitor's notation: Motorola operand order and forms, upper case, '$' hex.
#include "sim/disasm.h"

#include <dis-asm.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sim/asm.h"

namespace sim {
namespace {

constexpr std::size_t kLongest = 22;  // bytes of the longest 68020 instruction
constexpr char kAddrMark = '\x01';   // marks an address the decoder printed
constexpr std::size_t kMnemonicColumn = 8;

// The bytes of one instruction and the decoder's text of it.
struct Fetch {
  std::uint8_t code[kLongest]{};
  std::size_t have = 0;
  std::uint32_t address = 0;
  std::string text;
};

int append(void* stream, const char* fmt, va_list ap) {
  char b[128];
  const int n = std::vsnprintf(b, sizeof b, fmt, ap);
  static_cast<Fetch*>(stream)->text += b;
  return n;
}

int put_text(void* stream, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = append(stream, fmt, ap);
  va_end(ap);
  return n;
}

// The decoder's styles (mnemonic, register, address...) make no difference here.
int put_styled(void* stream, enum disassembler_style, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = append(stream, fmt, ap);
  va_end(ap);
  return n;
}

int read_bytes(bfd_vma at, bfd_byte* out, unsigned int len, disassemble_info* info) {
  const auto& f = *static_cast<const Fetch*>(info->stream);
  if (at < f.address || at - f.address + len > f.have) return -1;
  std::memcpy(out, f.code + (at - f.address), len);
  return 0;
}

void no_memory(int, bfd_vma, disassemble_info*) {}

void put_address(bfd_vma a, disassemble_info* info) {
  char b[16];
  std::snprintf(b, sizeof b, "%c%X", kAddrMark, unsigned(a & 0xFFFFFFFF));
  static_cast<Fetch*>(info->stream)->text += b;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string hex(std::uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "$%llX", static_cast<unsigned long long>(v));
  return b;
}

std::string signed_hex(std::int64_t v) { return v < 0 ? "-" + hex(std::uint64_t(-v)) : hex(std::uint64_t(v)); }

// ---- mnemonics ----

// Every mnemonic the decoder prints, without its size letter.
const std::unordered_set<std::string>& bases() {
  static const std::unordered_set<std::string> set = [] {
    std::unordered_set<std::string> s = {
        "abcd", "add", "adda", "addi", "addq", "addx", "and", "andi", "asl", "asr", "bchg", "bclr", "bfchg",
        "bfclr", "bfexts", "bfextu", "bfffo", "bfins", "bfset", "bftst", "bkpt", "bset", "btst", "callm", "cas",
        "cas2", "chk", "chk2", "clr", "cmp", "cmpa", "cmpi", "cmpm", "cmp2", "divs", "divu", "eor", "eori", "exg",
        "ext", "extb", "illegal", "jmp", "jsr", "lea", "link", "lsl", "lsr", "move", "movea", "movec", "movem",
        "movep", "moveq", "moves", "muls", "mulu", "nbcd", "neg", "negx", "nop", "not", "or", "ori", "pack", "pea",
        "reset", "rol", "ror", "roxl", "roxr", "rtd", "rte", "rtm", "rtr", "rts", "sbcd", "stop", "sub", "suba",
        "subi", "subq", "subx", "swap", "tas", "trap", "trapv", "tst", "unlk", "unpk",
        "fabs", "facos", "fadd", "fasin", "fatan", "fatanh", "fcmp", "fcos", "fcosh", "fdiv", "fetox", "fetoxm1",
        "fgetexp", "fgetman", "fint", "fintrz", "flog10", "flog2", "flogn", "flognp1", "fmod", "fmove", "fmovecr",
        "fmovem", "fmul", "fneg", "fnop", "frem", "frestore", "fsave", "fscale", "fsgldiv", "fsglmul", "fsin",
        "fsincos", "fsinh", "fsqrt", "fsub", "ftan", "ftanh", "ftentox", "ftst", "ftwotox"};
    const char* cc[] = {"t", "f", "hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le",
                        "ra", "sr"};
    for (const char* c : cc) {
      const std::string k = c;
      if (k != "t" && k != "f") s.insert("b" + k);
      if (k != "ra" && k != "sr") {
        s.insert("db" + k);
        s.insert("s" + k);
        s.insert("trap" + k);
      }
    }
    s.insert("dbra");
    const char* fcc[] = {"f",  "eq", "ogt", "oge", "olt", "ole", "ogl", "or",  "un", "ueq", "ugt",
                         "uge", "ult", "ule", "ne",  "t",  "sf",  "seq", "gt",  "ge", "lt",  "le",
                         "gl", "gle", "ngle", "ngl", "nle", "nlt", "nge", "ngt", "sne", "st"};
    for (const char* c : fcc) {
      const std::string k = c;
      for (const char* p : {"fb", "fdb", "fs", "ftrap"}) s.insert(p + k);
    }
    return s;
  }();
  return set;
}

struct Mnemonic {
  std::string base;  // as the decoder names it
  char size = 0;     // b w l s d x p, 0 for none
};

Mnemonic split_mnemonic(const std::string& m) {
  if (bases().count(m)) return {m, 0};
  const char last = m.empty() ? 0 : m.back();
  if (std::strchr("bwlsdxp", last) && last && bases().count(m.substr(0, m.size() - 1)))
    return {m.substr(0, m.size() - 1), last};
  return {m, 0};
}

bool is_branch(const std::string& base) {
  return (base.size() >= 2 && base[0] == 'b' && bases().count(base) && !base.starts_with("bf") &&
          base != "bchg" && base != "bclr" && base != "bset" && base != "btst" && base != "bkpt") ||
         base.starts_with("db") || base.starts_with("fb") || base.starts_with("fdb");
}

// ---- operands ----

// What the opcode word and the extension words say of an instruction's
// general operands (its effective address fields), in the order the text
// shows them: whether an absolute address is the short form, and for an
// indexed mode the layout the text does not show (objdump prints a brief
// and a full extension, a word and a long displacement alike).
struct EaField {
  bool absolute_short = false;
  bool indexed = false;
  bool full = false;    // full extension word
  int bd = 0, od = 0;   // full format: displacement bytes, 0 when null
};

// Bytes of extension words an instruction has before its general operand's.
std::size_t words_before_ea(std::uint16_t op) {
  if ((op & 0xF100) == 0x0000) {
    const unsigned kind = op >> 9 & 7, size = op >> 6 & 3;
    if (kind == 4) return 2;                        // BTST BCHG BCLR BSET #n
    if (size == 3) return 2;                        // CHK2/CMP2, CALLM, CAS
    if (kind == 7) return 2;                        // MOVES
    return size == 2 ? 4 : 2;                       // ORI ANDI SUBI ADDI EORI CMPI: the immediate
  }
  if ((op & 0xFF80) == 0x4C00) return 2;  // MULL, DIVL
  if ((op & 0xFB80) == 0x4880) return 2;  // MOVEM: the register mask
  if ((op & 0xF8C0) == 0xE8C0) return 2;  // bit fields
  if ((op & 0xFF00) == 0xF200) return 2;  // FPU: the command word
  return 0;
}

// Length of the extension words of mode/reg at code[at], filling f.
std::size_t ea_extension(const std::uint8_t* code, std::size_t have, std::size_t at, int mode, int reg, char size,
                         EaField& f) {
  f.absolute_short = mode == 7 && reg == 0;
  f.indexed = mode == 6 || (mode == 7 && reg == 3);
  if (f.indexed) {
    if (at + 2 > have) return 0;
    const std::uint16_t w = std::uint16_t(code[at] << 8 | code[at + 1]);
    if (!(w & 0x0100)) return 2;
    f.full = true;
    const int bds = w >> 4 & 3, ods = w & 3;
    f.bd = bds == 2 ? 2 : bds == 3 ? 4 : 0;
    f.od = (w & 7) == 0 || (w & 7) == 4 ? -1 : ods == 2 ? 2 : ods == 3 ? 4 : 0;  // -1: not memory indirect
    return 2 + std::size_t(f.bd) + std::size_t(f.od > 0 ? f.od : 0);
  }
  if (mode == 5 || (mode == 7 && (reg == 0 || reg == 2))) return 2;
  if (mode == 7 && reg == 1) return 4;
  if (mode == 7 && reg == 4) return size == 'l' ? 4 : 2;
  return 0;
}

struct Context {
  Mnemonic m;
  std::vector<EaField> fields;  // MOVE: source, destination; others: the one field
  bool is_move = false;
  const Fetch* fetch = nullptr;
  std::size_t length = 0;
  const EaField& field(std::size_t operand) const {
    static const EaField none;
    const std::size_t k = is_move ? operand : 0;
    return k < fields.size() ? fields[k] : none;
  }
};

std::string reg_name(std::string_view r) {
  if (r == "%fp") return "A6";
  if (r == "%sp") return "A7";
  if (r.starts_with("%")) r.remove_prefix(1);
  return upper(r);
}

// A number the decoder printed inside an indexed mode: hex without prefix,
// negative ones as 64-bit patterns; or an address it marked.
std::string indexed_number(std::string_view s) {
  if (!s.empty() && s[0] == kAddrMark) return "$" + std::string(s.substr(1));
  const auto v = std::uint32_t(std::strtoull(std::string(s).c_str(), nullptr, 16));
  return signed_hex(std::int32_t(v));
}

// "%d0:l:4" -> "D0.L*4".
std::string index_reg(std::string_view s) {
  std::string out;
  std::size_t c1 = s.find(':');
  out = reg_name(s.substr(0, c1));
  if (c1 == std::string_view::npos) return out;
  std::string_view rest = s.substr(c1 + 1);
  std::size_t c2 = rest.find(':');
  out += "." + upper(rest.substr(0, c2));
  if (c2 != std::string_view::npos) out += "*" + std::string(rest.substr(c2 + 1));
  return out;
}

// The parts of one "@(...)" group, split at its commas (at least one).
std::vector<std::string> group_parts(std::string_view g) {
  std::vector<std::string> parts = split_operands(g);
  if (parts.empty()) parts.emplace_back();
  return parts;
}

// A displacement of a full extension word with its size (.W, .L), or
// nothing when it is null.
std::string sized(const std::string& number, int bytes) {
  if (bytes == 0) return "";
  return number + (bytes == 2 ? ".W" : ".L");
}

// "(" + the parts that are there, joined by commas + ")".
std::string join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : ",") + p;
  return out;
}

std::string memory_operand(std::string_view base, const std::vector<std::string>& groups, const EaField& field) {
  const bool pc = base == "%pc" || base == "%zpc";
  const std::string b = base.empty() ? "" : reg_name(base);
  const auto inner = group_parts(groups[0]);
  if (groups.size() == 1 && inner.size() == 1) {
    const std::string& p = inner[0];
    if (p.starts_with("%")) return "(" + reg_name(p) + ")";  // CAS2's (Rn)
    if (!field.indexed) {
      if (pc) return "(" + indexed_number(p) + "," + b + ")";
      return signed_hex(std::strtoll(p.c_str(), nullptr, 10)) + "(" + b + ")";
    }
  }
  // Indexed: brief (d8,An,Xn) or full, whose null parts are left out.
  const std::string bd = field.full ? sized(indexed_number(inner[0]), field.bd) : indexed_number(inner[0]);
  const std::string in_index = inner.size() > 1 ? index_reg(inner[1]) : "";
  if (groups.size() == 1) return "(" + join({bd, b, in_index}) + ")";
  const auto outer = group_parts(groups[1]);
  const std::string od = sized(indexed_number(outer[0]), field.od);
  const std::string out_index = outer.size() > 1 ? index_reg(outer[1]) : "";
  return "([" + join({bd, b, in_index}) + "]" + (out_index.empty() && od.empty() ? "" : ",") +
         join({out_index, od}) + ")";
}

// An immediate of an FPU instruction in a floating format: the bits as they
// stand in the instruction (its last bytes), in hex.
std::string float_immediate(const Context& c) {
  const std::size_t n = c.m.size == 's' ? 4 : c.m.size == 'd' ? 8 : 12;
  std::string out = "#$";
  char b[4];
  for (std::size_t i = c.length - std::min(n, c.length); i < c.length; ++i) {
    std::snprintf(b, sizeof b, "%02X", unsigned(c.fetch->code[i]));
    out += b;
  }
  return out;
}

std::string immediate(std::string_view v, const Context& c) {
  const bool fpu = c.m.base.starts_with("f");
  if (fpu && c.m.base != "fmovecr" && (c.m.size == 's' || c.m.size == 'd' || c.m.size == 'x' || c.m.size == 'p')) return float_immediate(c);
  const long long n = std::strtoll(std::string(v).c_str(), nullptr, 10);
  // Quick values and LINK's displacement are signed; the rest is the
  // operand's bit pattern.
  if (c.m.base == "moveq" || c.m.base == "link") return "#" + signed_hex(n);
  const std::uint64_t mask = c.m.size == 'b' ? 0xFF : c.m.size == 'w' ? 0xFFFF : 0xFFFFFFFF;
  return "#" + hex(std::uint64_t(n) & mask);
}

std::string operand(std::string_view op, std::size_t index, const Context& c) {
  if (op.empty()) return "";
  if (op[0] == '#') return immediate(op.substr(1), c);
  if (op[0] == kAddrMark) {
    const auto v = std::uint32_t(std::strtoull(std::string(op.substr(1)).c_str(), nullptr, 16));
    if (is_branch(c.m.base)) return hex(v);
    return c.field(index).absolute_short ? hex(v & 0xFFFF) + ".W" : hex(v) + ".L";
  }
  if (op[0] == '{') return upper(op);  // FMOVE.P's static k-factor, already joined
  const std::size_t at = op.find('@');
  if (at == std::string_view::npos) {
    // A register list ("%d0-%d2/%a0", "%fpsr/%fpcr") or one register.
    std::string out;
    std::size_t i = 0;
    while (i < op.size()) {
      const std::size_t j = op.find_first_of("-/", i);
      out += reg_name(op.substr(i, j - i));
      if (j == std::string_view::npos) break;
      out += op[j];
      i = j + 1;
    }
    return out;
  }
  const std::string_view base = op.substr(0, at);
  std::string_view rest = op.substr(at);
  std::string kfactor;
  if (const std::size_t brace = rest.find('{'); brace != std::string_view::npos) {
    kfactor = upper(rest.substr(brace));
    rest = rest.substr(0, brace);
  }
  if (rest == "@") return "(" + reg_name(base) + ")" + kfactor;
  if (rest == "@+") return "(" + reg_name(base) + ")+";
  if (rest == "@-") return "-(" + reg_name(base) + ")";
  std::vector<std::string> groups;
  while (rest.starts_with("@(")) {
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) break;
    groups.emplace_back(rest.substr(2, close - 2));
    rest = rest.substr(close + 1);
  }
  if (groups.empty() || groups.size() > 2 || !rest.empty()) return upper(op);  // nothing else is printed
  return memory_operand(base, groups, c.field(index)) + kfactor;
}

std::string size_suffix(char s) {
  if (!s) return "";
  return std::string(".") + char(std::toupper(static_cast<unsigned char>(s)));
}

// A bit field's offset or width: a register or a decimal number (width 0
// means 32).
std::string field_part(const std::string& s, bool width) {
  if (s.starts_with("%")) return reg_name(s);
  const long v = std::strtol(s.c_str(), nullptr, 10);
  return std::to_string(width && v == 0 ? 32 : v);
}

std::string to_monitor(const Fetch& f, std::size_t length) {
  std::string_view t = f.text;
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  const std::size_t sp = t.find(' ');
  const std::string mn(t.substr(0, sp));
  const std::string_view rest = sp == std::string_view::npos ? std::string_view() : t.substr(sp + 1);
  Context c;
  c.fetch = &f;
  c.length = length;
  c.m = split_mnemonic(mn);
  const std::uint16_t op = std::uint16_t(f.code[0] << 8 | f.code[1]);
  c.is_move = (op >> 12) >= 1 && (op >> 12) <= 3;
  EaField first, second;
  const std::size_t after_first =
      ea_extension(f.code, f.have, 2 + (c.is_move ? 0 : words_before_ea(op)), op >> 3 & 7, op & 7, c.m.size, first);
  c.fields.push_back(first);
  if (c.is_move) {
    ea_extension(f.code, f.have, 2 + after_first, op >> 6 & 7, op >> 9 & 7, c.m.size, second);
    c.fields.push_back(second);
  }

  std::vector<std::string> raw = split_operands(rest);
  std::vector<std::string> ops;
  for (std::size_t i = 0; i < raw.size(); ++i) ops.push_back(operand(raw[i], i, c));

  std::string name = upper(c.m.base);
  std::string size = size_suffix(c.m.size);
  const std::string& b = c.m.base;
  // Forms the decoder prints with separate operands where the monitor's
  // notation joins them.
  if (b.starts_with("bf") && ops.size() >= 3) {
    // bfins Dn,<ea>,off,width; the others <ea>,off,width[,Dn].
    const std::size_t ea = b == "bfins" ? 1 : 0;
    std::string joined = ops[ea] + "{" + field_part(raw[ea + 1], false) + ":" + field_part(raw[ea + 2], true) + "}";
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ea; ++i) out.push_back(ops[i]);
    out.push_back(joined);
    for (std::size_t i = ea + 3; i < ops.size(); ++i) out.push_back(ops[i]);
    ops = out;
  } else if (b == "cas2" && ops.size() == 6) {
    ops = {ops[0] + ":" + ops[1], ops[2] + ":" + ops[3], ops[4] + ":" + ops[5]};
  } else if ((mn == "divsll" || mn == "divull") && ops.size() == 3) {
    // The 32-bit dividend: DIVSL.L with a remainder register, DIVS.L without.
    name = mn == "divsll" ? "DIVS" : "DIVU";
    size = ".L";
    if (ops[1] == ops[2]) ops = {ops[0], ops[2]};
    else {
      name += "L";
      ops = {ops[0], ops[1] + ":" + ops[2]};
    }
  } else if ((mn == "divsl" || mn == "divul" || mn == "mulsl" || mn == "mulul") && ops.size() == 3) {
    ops = {ops[0], ops[1] + ":" + ops[2]};  // the 64-bit forms
  } else if (b == "fsincos" && ops.size() == 3) {
    ops = {ops[0], ops[1] + ":" + ops[2]};
  } else if (b == "fmove" && c.m.size == 'p' && ops.size() == 3) {
    ops = {ops[0], ops[1] + "{" + ops[2] + "}"};  // dynamic k-factor
  } else if (b == "bkpt" && ops.size() == 1 && !ops[0].starts_with("#")) {
    ops[0] = "#" + hex(std::strtoul(raw[0].c_str(), nullptr, 10));
  }
  if (b == "dbra") name = "DBF";
  std::string text = name + size;
  std::string list;
  for (std::size_t i = 0; i < ops.size(); ++i) list += (i ? "," : "") + ops[i];
  // The operand list is one word (a coprocessor's note such as "(cpid=2) "
  // or an MMU register's name would split it).
  std::erase(list, ' ');
  if (!list.empty()) text += std::string(std::max<std::size_t>(1, kMnemonicColumn - std::min(text.size(), kMnemonicColumn)), ' ') + list;
  return text;
}

struct Decoder {
  disassemble_info info{};
  Fetch fetch;
  disassembler_ftype print = disassembler(bfd_arch_m68k, true, bfd_mach_m68020, nullptr);
  Decoder() {
    init_disassemble_info(&info, &fetch, put_text, put_styled);
    info.arch = bfd_arch_m68k;
    info.mach = bfd_mach_m68020;
    info.endian = BFD_ENDIAN_BIG;
    info.read_memory_func = read_bytes;
    info.memory_error_func = no_memory;
    info.print_address_func = put_address;
    disassemble_init_for_target(&info);
  }
};

// FTRAPcc with an operand: the decoder counts one word short.
std::size_t fixed_length(const Fetch& f, std::size_t n) {
  const std::uint16_t op = std::uint16_t(f.code[0] << 8 | f.code[1]);
  if (op == 0xF27A) return 6;
  if (op == 0xF27B) return 8;
  return n;
}

}  // namespace

bool known_mnemonic(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  return bases().count(n) || n == "divsl" || n == "divul";
}

Insn disassemble(const Memory& mem, std::uint32_t address) {
  thread_local Decoder d;
  Fetch& f = d.fetch;
  f = Fetch{};
  f.address = address;
  while (f.have < kLongest && mem.contains(address + std::uint32_t(f.have))) {
    f.code[f.have] = mem.read8(address + std::uint32_t(f.have));
    ++f.have;
  }
  Insn out;
  const int n = f.have >= 2 && d.print ? d.print(address, &d.info) : -1;
  const std::size_t length = n > 0 ? fixed_length(f, std::size_t(n)) : 0;
  if (n <= 0 || length > f.have || f.text.starts_with(".short") || f.text.starts_with(".long")) {
    char w[16];
    std::snprintf(w, sizeof w, "DC.W    $%04X", unsigned(mem.read16(address)));
    out.length = 2;
    out.text = w;
    return out;
  }
  out.length = std::uint32_t(length);
  out.text = to_monitor(f, length);
  return out;
}

}  // namespace sim
