// ELF input for both download tools: the reader (a pure function over the
// file's bytes, every table checked before anything is sent) and the loader
// that sends what objcopy -O srec would write for the file: each allocated
// section with contents, at its load address, then the closing block at the
// entry point.
//
// Load addresses follow the program headers: a section inside a PT_LOAD (or,
// for thread-local data, PT_TLS) segment loads at the segment's physical
// address plus its offset into the segment's file image. A section in no
// segment, or a file whose program headers all say physical address 0 over
// more than one loaded segment, loads at its own address.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "download/download.h"

namespace download {
namespace {

constexpr std::size_t kEhdrSize = 52;
constexpr std::size_t kPhdrSize = 32;
constexpr std::size_t kShdrSize = 40;
constexpr std::size_t kBlock = 8192;  // data bytes per load block, as binload's

// Identification bytes.
constexpr std::size_t kEiClass = 4, kEiData = 5, kEiVersion = 6;
constexpr std::uint8_t kClass32 = 1, kClass64 = 2;
constexpr std::uint8_t kDataLsb = 1, kDataMsb = 2;
constexpr std::uint8_t kVersionCurrent = 1;

// File types.
constexpr std::uint16_t kTypeExec = 2, kTypeDyn = 3;
constexpr std::uint16_t kMachine68k = 4;

// Section and segment types and flags that decide what is loaded.
constexpr std::uint32_t kShtNull = 0, kShtRela = 4, kShtNobits = 8, kShtRel = 9;
constexpr std::uint32_t kShfAlloc = 0x2, kShfTls = 0x400;
constexpr std::uint32_t kPtLoad = 1, kPtTls = 7;
constexpr std::uint16_t kShnXindex = 0xFFFF;  // the real value is in section 0
constexpr std::uint16_t kPnXnum = 0xFFFF;

struct Name {
  unsigned value;
  const char* name;
};

constexpr Name kTypeNames[] = {
    {0, "file of no type"}, {1, "relocatable object"}, {2, "executable"}, {3, "shared object"}, {4, "core dump"},
};

constexpr Name kMachineNames[] = {
    {2, "SPARC"},  {3, "x86"},     {8, "MIPS"},     {20, "PowerPC"}, {21, "PowerPC 64-bit"}, {22, "S/390"},
    {40, "ARM"},   {42, "SuperH"}, {50, "IA-64"},   {62, "x86-64"},  {183, "AArch64"},       {243, "RISC-V"},
};

const char* lookup(std::span<const Name> table, unsigned value, const char* unknown) {
  for (const Name& n : table)
    if (n.value == value) return n.name;
  return unknown;
}

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct Phdr {
  std::uint32_t type, offset, vaddr, paddr, filesz, memsz;
};
struct Shdr {
  std::uint32_t name, type, flags, addr, offset, size;
};

std::string printf_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// A section name as a message shows it: control bytes escaped, long names cut.
std::string shown_name(const std::string& name) {
  if (name.empty()) return "no name";
  std::string s = escaped(name);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// The section lies inside the segment, by file offset and by address.
bool in_segment(const Shdr& s, const Phdr& p) {
  const bool tls = s.flags & kShfTls;
  if (!((p.type == kPtLoad && !tls) || (p.type == kPtTls && tls))) return false;
  return s.offset >= p.offset && std::uint64_t(s.offset - p.offset) + s.size <= p.filesz && s.addr >= p.vaddr &&
         std::uint64_t(s.addr - p.vaddr) + s.size <= p.memsz;
}

std::uint64_t load_address(const Shdr& s, std::span<const Phdr> phdrs, bool by_vaddr) {
  if (by_vaddr) return s.addr;
  for (const Phdr& p : phdrs)
    if (in_segment(s, p)) return std::uint64_t(p.paddr) + (s.offset - p.offset);
  return s.addr;
}

// Program headers that all say physical address 0 over more than one
// loaded segment say nothing about load addresses.
bool physical_addresses_unset(std::span<const Phdr> phdrs) {
  int loads = 0;
  for (const Phdr& p : phdrs) {
    if (p.paddr != 0) return false;
    if (p.type == kPtLoad && p.memsz != 0) ++loads;
  }
  return loads > 1;
}

bool overlaps(std::uint64_t a, std::uint64_t alen, std::uint64_t b, std::uint64_t blen) {
  return alen > 0 && blen > 0 && a < b + blen && b < a + alen;
}

// The identification and header fields: 0, or -1 with the reason.
int check_header(std::span<const std::uint8_t> f, std::string* why) {
  if (f.size() < kEhdrSize) {
    *why = printf_text("ELF header cut short (%zu of %zu bytes)", f.size(), kEhdrSize);
    return -1;
  }
  const std::uint8_t cls = f[kEiClass], data = f[kEiData];
  if (cls != kClass32) {
    *why = printf_text("ELF class %u (%s), not 32-bit", cls, cls == kClass64 ? "64-bit" : "unknown");
    return -1;
  }
  if (data != kDataMsb) {
    *why = printf_text("ELF byte order %u (%s), not big-endian", data, data == kDataLsb ? "little-endian" : "unknown");
    return -1;
  }
  if (f[kEiVersion] != kVersionCurrent) {
    *why = printf_text("ELF version %u, not %u", f[kEiVersion], kVersionCurrent);
    return -1;
  }
  const std::uint16_t machine = be16(&f[18]);
  if (machine != kMachine68k) {
    *why = printf_text("ELF file for machine %u (%s), not the 68000 family", machine,
                       lookup(kMachineNames, machine, "unknown"));
    return -1;
  }
  const std::uint16_t type = be16(&f[16]);
  if (type != kTypeExec && type != kTypeDyn) {
    *why = printf_text("ELF %s (type %u), not an executable%s", lookup(kTypeNames, type, "file of unknown type"), type,
                       type == 1 ? ": link it first" : "");
    return -1;
  }
  return 0;
}

// Reads and checks the two header tables. 0, or -1 with the reason.
int read_tables(std::span<const std::uint8_t> f, std::vector<Phdr>* phdrs, std::vector<Shdr>* shdrs,
                std::string* why) {
  const std::uint32_t phoff = be32(&f[28]), shoff = be32(&f[32]);
  const std::uint16_t phentsize = be16(&f[42]), phnum = be16(&f[44]);
  const std::uint16_t shentsize = be16(&f[46]), shnum = be16(&f[48]);
  if (phnum == kPnXnum) {
    *why = "more program headers than the ELF header can count (extended numbering is not taken)";
    return -1;
  }
  if (shnum == 0 && shoff != 0) {
    *why = "more sections than the ELF header can count (extended numbering is not taken)";
    return -1;
  }
  if (shnum == 0) {
    *why = "ELF file without a section table: nothing says what to load";
    return -1;
  }
  if (phnum > 0 && phentsize != kPhdrSize) {
    *why = printf_text("program header size %u, not %zu", phentsize, kPhdrSize);
    return -1;
  }
  if (shentsize != kShdrSize) {
    *why = printf_text("section header size %u, not %zu", shentsize, kShdrSize);
    return -1;
  }
  const std::uint64_t phlen = std::uint64_t(phnum) * kPhdrSize, shlen = std::uint64_t(shnum) * kShdrSize;
  if (std::uint64_t(phoff) + phlen > f.size()) {
    *why = printf_text("program header table (%u entries at offset 0x%X) runs past the end of the file", phnum, phoff);
    return -1;
  }
  if (std::uint64_t(shoff) + shlen > f.size()) {
    *why = printf_text("section table (%u entries at offset 0x%X) runs past the end of the file", shnum, shoff);
    return -1;
  }
  if (overlaps(phoff, phlen, 0, kEhdrSize)) {
    *why = "program header table overlaps the ELF header";
    return -1;
  }
  if (overlaps(shoff, shlen, 0, kEhdrSize)) {
    *why = "section table overlaps the ELF header";
    return -1;
  }
  if (overlaps(shoff, shlen, phoff, phlen)) {
    *why = "section table overlaps the program header table";
    return -1;
  }
  for (unsigned i = 0; i < phnum; ++i) {
    const std::uint8_t* p = &f[phoff + i * kPhdrSize];
    const Phdr ph{be32(p), be32(p + 4), be32(p + 8), be32(p + 12), be32(p + 16), be32(p + 20)};
    if (std::uint64_t(ph.offset) + ph.filesz > f.size()) {
      *why = printf_text("segment %u (offset 0x%X, %u bytes) runs past the end of the file", i, ph.offset, ph.filesz);
      return -1;
    }
    phdrs->push_back(ph);
  }
  for (unsigned i = 0; i < shnum; ++i) {
    const std::uint8_t* s = &f[shoff + i * kShdrSize];
    shdrs->push_back({be32(s), be32(s + 4), be32(s + 8), be32(s + 12), be32(s + 16), be32(s + 20)});
  }
  return 0;
}

// The section names from the name table. 0, or -1 with the reason.
int read_names(std::span<const std::uint8_t> f, const std::vector<Shdr>& shdrs, std::vector<std::string>* names,
               std::string* why) {
  const std::uint16_t strndx = be16(&f[50]);
  names->assign(shdrs.size(), std::string());
  if (strndx == 0) return 0;  // the file names no section
  if (strndx == kShnXindex) {
    *why = "section name table index beyond what the ELF header can count (extended numbering is not taken)";
    return -1;
  }
  if (strndx >= shdrs.size()) {
    *why = printf_text("section name table %u is not in the section table (%zu sections)", strndx, shdrs.size());
    return -1;
  }
  const Shdr& st = shdrs[strndx];
  if (st.type == kShtNobits || std::uint64_t(st.offset) + st.size > f.size()) {
    *why = printf_text("section name table (section %u) runs past the end of the file", strndx);
    return -1;
  }
  const auto* table = reinterpret_cast<const char*>(&f[st.offset]);
  for (std::size_t i = 1; i < shdrs.size(); ++i) {
    const std::uint32_t at = shdrs[i].name;
    if (at >= st.size) {
      *why = printf_text("name of section %zu lies outside the section name table", i);
      return -1;
    }
    const void* end = std::memchr(table + at, '\0', st.size - at);
    if (!end) {
      *why = printf_text("name of section %zu runs past the end of the section name table", i);
      return -1;
    }
    (*names)[i].assign(table + at, static_cast<const char*>(end));
  }
  return 0;
}

}  // namespace

bool is_elf(std::span<const std::uint8_t> file) {
  return file.size() >= 4 && file[0] == 0x7F && file[1] == 'E' && file[2] == 'L' && file[3] == 'F';
}

int parse_elf(std::span<const std::uint8_t> f, ELF_IMAGE* image, std::string* why) {
  image->entry = 0;
  image->sections.clear();
  why->clear();
  std::vector<Phdr> phdrs;
  std::vector<Shdr> shdrs;
  std::vector<std::string> names;
  if (!is_elf(f)) {
    *why = "not an ELF file";
    return -1;
  }
  if (check_header(f, why) != 0 || read_tables(f, &phdrs, &shdrs, why) != 0 || read_names(f, shdrs, &names, why) != 0)
    return -1;
  const bool dyn = be16(&f[16]) == kTypeDyn;
  const bool by_vaddr = physical_addresses_unset(phdrs);
  std::vector<ELF_SECTION> loaded;
  for (unsigned i = 1; i < shdrs.size(); ++i) {
    const Shdr& s = shdrs[i];
    if (dyn && (s.type == kShtRel || s.type == kShtRela)) {
      *why = printf_text("ELF shared object (type %u) with relocations (section %u, %s), not a fixed-address executable",
                         kTypeDyn, i, shown_name(names[i]).c_str());
      return -1;
    }
    // NOBITS sections have no contents in the file.
    if (s.type != kShtNobits && std::uint64_t(s.offset) + s.size > f.size()) {
      *why = printf_text("section %u (%s, offset 0x%X, %u bytes) runs past the end of the file", i,
                         shown_name(names[i]).c_str(), s.offset, s.size);
      return -1;
    }
    // An inactive (type 0) entry is no section, whatever its flags say.
    if (s.type == kShtNull || !(s.flags & kShfAlloc) || s.type == kShtNobits || s.size == 0) continue;
    const std::uint64_t at = load_address(s, phdrs, by_vaddr);
    if (at + s.size > (std::uint64_t(1) << 32)) {
      *why = printf_text("section %u (%s, %u bytes at %08llX) runs past the end of the address space", i,
                         shown_name(names[i]).c_str(), s.size, (unsigned long long)at);
      return -1;
    }
    loaded.push_back({names[i], i, std::uint32_t(at), s.offset, s.size});
  }
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const ELF_SECTION& a, const ELF_SECTION& b) { return a.address < b.address; });
  // Two sections on the same board bytes: one of them would be lost, and a
  // repeated section table entry shows up the same way.
  for (std::size_t i = 1; i < loaded.size(); ++i) {
    const ELF_SECTION &a = loaded[i - 1], &b = loaded[i];
    if (std::uint64_t(a.address) + a.size > b.address) {
      *why = printf_text("sections %u (%s) and %u (%s) overlap at %08X", a.index, shown_name(a.name).c_str(), b.index,
                         shown_name(b.name).c_str(), unsigned(b.address));
      return -1;
    }
  }
  image->entry = be32(&f[24]);
  image->sections = std::move(loaded);
  return 0;
}

bool load_if_elf(DL_TOOL& t, const char* name, std::FILE* f, bool progress_dots) {
  std::uint8_t magic[4];
  const std::size_t got = std::fread(magic, 1, sizeof magic, f);
  if (!is_elf(std::span(magic, got))) {
    // Back for the tool's own reader, which meets any read error again.
    std::clearerr(f);
    bool back = true;
    for (std::size_t i = got; i-- > 0;) back = back && std::ungetc(magic[i], f) != EOF;
    if (back) return false;
    clear_progress(t);
    std::fprintf(t.err, "%s: cannot read it again after its first bytes (nothing loaded)\n", name);
    ++t.faults;
    std::fclose(f);
    return true;
  }
  // The whole file first: nothing goes to the board before every table
  // has been checked.
  std::vector<std::uint8_t> file(magic, magic + got);
  std::uint8_t buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + n);
  const int read_error = std::ferror(f) ? (errno ? errno : EIO) : 0;
  std::fclose(f);
  if (read_error) {
    clear_progress(t);
    sys_error(t, "read", read_error);
    std::fprintf(t.err, "%s: ELF file not read to its end (nothing loaded)\n", name);
    ++t.faults;
    return true;
  }
  ELF_IMAGE image;
  std::string why;
  if (parse_elf(file, &image, &why) != 0) {
    clear_progress(t);
    std::fprintf(t.err, "%s: %s (nothing loaded)\n", name, why.c_str());
    ++t.faults;
    return true;
  }
  if (image.sections.empty()) {
    clear_progress(t);
    std::fprintf(t.err, "Warning: %s holds no section to load (nothing loaded)\n", name);
    ++t.faults;
  }
  // The entry point is the file's termination record.
  t.start = image.entry;
  for (const ELF_SECTION& s : image.sections) {
    std::uint32_t address = offset_address(t, s.address);
    if (t.verbose) {
      clear_progress(t);
      std::fprintf(t.err, "%s: %s at %08X, %u bytes\n", name, shown_name(s.name).c_str(), unsigned(address),
                   unsigned(s.size));
    }
    for (std::uint32_t done = 0; done < s.size && !t.gave_up;) {
      const std::uint32_t len = std::min<std::uint32_t>(std::uint32_t(kBlock), s.size - done);
      if (!send_block(t, kCmdData, address, std::span(file.data() + s.offset + done, len))) break;
      if (progress_dots) {
        std::fputc('.', t.out);
        std::fflush(t.out);
      }
      address += len;
      done += len;
    }
    if (t.gave_up) break;
  }
  if (progress_dots) std::fputc('\n', t.out);
  if (t.verbose && !t.gave_up) {
    clear_progress(t);
    std::fprintf(t.err, "%s: entry %08X\n", name, unsigned(offset_address(t, image.entry)));
  }
  send_closing(t, image.entry);
  return true;
}

}  // namespace download
