// ELF files from the m68k cross compiler, loaded by srload and binload into
// the in-process board: the board memory equals that after loading what
// m68k objcopy -O srec writes for the same file; broken files are refused
// whole with their reason.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "fixture.h"

namespace {
using dltest::Block;
using Done = dltest::LoadConsole::Done;

#ifdef BOARD_ELF_DIR
const std::string kElfDir = BOARD_ELF_DIR "/";
#else
const std::string kElfDir;
#endif

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::uint32_t get32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}
void put16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = char(v >> 8);
  s[at + 1] = char(v);
}

// An ELF file's bytes with the offsets of its tables, for patching.
struct Elf {
  std::string bytes;
  std::size_t shoff() const { return get32(bytes, 32); }
  std::size_t phoff() const { return get32(bytes, 28); }
  std::size_t sh(unsigned i, std::size_t field) const { return shoff() + i * 40 + field; }
  std::size_t ph(unsigned i, std::size_t field) const { return phoff() + i * 32 + field; }
  unsigned phnum() const { return unsigned(std::uint8_t(bytes[44]) << 8 | std::uint8_t(bytes[45])); }
  unsigned shstrndx() const { return unsigned(std::uint8_t(bytes[50]) << 8 | std::uint8_t(bytes[51])); }
  unsigned section(const char* name) const {
    const std::size_t names = get32(bytes, sh(shstrndx(), 16));
    for (unsigned i = 1;; ++i)
      if (std::strcmp(bytes.c_str() + names + get32(bytes, sh(i, 0)), name) == 0) return i;
  }
};

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

class ElfLoad : public dltest::ToolOnSimCard {
 protected:
  void SetUp() override {
    dltest::ToolOnSimCard::SetUp();
    if (kElfDir.empty() || !have("m68k-linux-gnu-objcopy")) GTEST_SKIP() << "no m68k cross compiler and binutils";
  }
  Elf elf(const char* name) { return Elf{slurp(kElfDir + name)}; }
  std::vector<std::uint8_t> whole_memory(int zeb, std::uint16_t base = 0x300) {
    const sim::Memory& m = board(base, zeb).memory();
    return std::vector<std::uint8_t>(m.data(), m.data() + m.size());
  }
  std::string shell(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }
  // What -v should say of path's sections: objdump -h's sections that are
  // loaded and not empty, with their load address and size, in address order.
  std::string objdump_sections(const std::string& path, const std::string& shown) {
    std::istringstream in(shell("m68k-linux-gnu-objdump -h " + path));
    std::string line, flags;
    std::vector<std::pair<std::string, std::string>> lines;  // by load address
    while (std::getline(in, line)) {
      std::istringstream w(line);
      unsigned idx;
      std::string name, size, vma, lma;
      if (!(w >> idx >> name >> size >> vma >> lma)) continue;
      std::getline(in, flags);
      const unsigned long n = std::stoul(size, nullptr, 16);
      if (flags.find("LOAD") == std::string::npos || n == 0) continue;
      for (auto& c : lma) c = char(std::toupper(c));
      lines.push_back({lma, shown + ": " + name + " at " + lma + ", " + std::to_string(n) + " bytes\n"});
    }
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string out;
    for (auto& l : lines) out += l.second;
    return out;
  }
};

// Each file goes to three boards: its objcopy'd S-records by srload, the
// ELF by srload, the ELF by binload. Their memories and closing blocks must
// be the same.
TEST_F(ElfLoad, BoardMemoryEqualsTheObjcopyRecordsLoad) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void(Elf&)> patch;
    const char* change;  // objcopy --change-addresses, srload's -add/-sub
  } cases[] = {
      {"default layout", "hello.elf", nullptr, nullptr},
      {"data stored apart from where it runs", "rom.elf", nullptr, nullptr},
      {"physical addresses all 0: sections load where they run", "rom.elf",
       [](Elf& e) {
         for (unsigned i = 0; i < e.phnum(); ++i) put32(e.bytes, e.ph(i, 12), 0);
       },
       nullptr},
      {"one loaded segment, at physical address 0", "rom.elf",
       [](Elf& e) {
         for (unsigned i = 0; i < e.phnum(); ++i) put32(e.bytes, e.ph(i, 12), 0);
         for (unsigned i = 1; i < e.phnum(); ++i) put32(e.bytes, e.ph(i, 0), 0);  // PT_NULL
       },
       nullptr},
      {"an inactive entry (type 0) is no section", "hello.elf",
       [](Elf& e) { put32(e.bytes, e.sh(e.section(".rodata"), 4), 0); }, nullptr},
      {"an image of type shared object without relocations", "hello.elf", [](Elf& e) { put16(e.bytes, 16, 3); },
       nullptr},
      {"data segment stored elsewhere", "rom.elf", [](Elf& e) { put32(e.bytes, e.ph(1, 12), 0x48000); }, nullptr},
      {"a section in no segment loads where it runs", "rom.elf",
       [](Elf& e) { put32(e.bytes, e.sh(e.section(".rodata"), 12), 0x50000); }, nullptr},
      {"thread-local data", "tls.elf", nullptr, nullptr},
      {"thread-local data stored apart from its loaded segment", "tls.elf",
       [](Elf& e) {
         for (unsigned i = 0; i < e.phnum(); ++i)
           if (get32(e.bytes, e.ph(i, 0)) == 7) put32(e.bytes, e.ph(i, 12), 0x48000);  // PT_TLS
       },
       nullptr},
      {"moved up", "rom.elf", nullptr, "0x1000"},
      {"moved down", "hello.elf", nullptr, "-0x2000"},
  };
  std::uint16_t base = 0x300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A card of its own for each case, with fresh boards 1-3.
    base = std::uint16_t(base + 0x10);
    char at[8];
    auto board_arg = [&](int zeb) { return std::snprintf(at, sizeof at, "%X", base + zeb), std::string(at); };
    Elf e = elf(c.file);
    if (c.patch) c.patch(e);
    const std::string path = file("in.elf", e.bytes), srec = dir + "in.srec";
    std::string cmd = "m68k-linux-gnu-objcopy -O srec ";
    if (c.change) cmd += std::string("--change-addresses ") + c.change + " ";
    ASSERT_EQ(std::system((cmd + path + " " + srec).c_str()), 0) << cmd;
    std::vector<std::string> opts;
    if (c.change) {
      const bool down = c.change[0] == '-';
      opts = {down ? "-sub" : "-add", down ? c.change + 1 : c.change};
    }
    auto with = [&](std::vector<std::string> a, const std::string& f, const std::string& b) {
      a.insert(a.begin(), opts.begin(), opts.end());
      a.push_back(f);
      a.push_back(b);
      return a;
    };
    for (int zeb = 1; zeb <= 3; ++zeb) done(base, zeb);  // recording consoles
    auto by_records = srload({srec, board_arg(1)});  // objcopy moved them already
    auto by_srload = srload(with({"-v"}, path, board_arg(2)));
    auto by_binload = binload(with({}, path, board_arg(3)));
    EXPECT_EQ(by_records.rc, 0) << by_records.err;
    EXPECT_EQ(by_srload.rc, 0) << by_srload.err;
    EXPECT_EQ(by_binload.rc, 0) << by_binload.err;
    const auto expect = whole_memory(1, base);
    EXPECT_TRUE(whole_memory(2, base) == expect) << "srload of the ELF file differs";
    EXPECT_TRUE(whole_memory(3, base) == expect) << "binload of the ELF file differs";
    EXPECT_EQ(done(base, 2), done(base, 1));
    EXPECT_EQ(done(base, 3), done(base, 1));
    EXPECT_EQ(done(base, 1).size(), 1u);
    if (!c.change) {
      // -v names the sections as objdump does, then the entry.
      char entry[16];
      std::snprintf(entry, sizeof entry, "%08X", get32(e.bytes, 24));
      EXPECT_EQ(by_srload.err.substr(0, by_srload.err.find("entry")),
                objdump_sections(path, path) + path + ": ");
      EXPECT_NE(by_srload.err.find(std::string("entry ") + entry + "\n"), std::string::npos) << by_srload.err;
    }
  }
}

// .bss is not sent, and the sections go in blocks of at most 8192 bytes,
// each with its dot in binload.
TEST_F(ElfLoad, SectionsGoInBlocksWithoutTheZeroedData) {
  Elf e = elf("hello.elf");
  const unsigned text = e.section(".text");
  const std::uint32_t text_at = get32(e.bytes, e.sh(text, 12));
  // .text becomes 20000 bytes kept at the end of the file.
  const std::uint32_t off = std::uint32_t(e.bytes.size());
  for (int i = 0; i < 20000; ++i) e.bytes += char(i * 13 + 5);
  put32(e.bytes, e.sh(text, 16), off);
  put32(e.bytes, e.sh(text, 20), 20000);
  for (unsigned i = 0; i < e.phnum(); ++i) put32(e.bytes, e.ph(i, 12), 0);  // the sections load where they run
  for (const char* gone : {".rodata", ".data"}) put32(e.bytes, e.sh(e.section(gone), 8), 0);  // not allocated
  auto r = binload({"-g", file("big.elf", e.bytes), "300"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "...\n");
  const auto b = blocks();
  ASSERT_EQ(b.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t len = i < 2 ? 8192 : 20000 - 16384;
    EXPECT_EQ(b[i].address, text_at + 8192 * i);
    EXPECT_EQ(b[i].data, std::vector<std::uint8_t>(e.bytes.begin() + long(off + 8192 * i),
                                                   e.bytes.begin() + long(off + 8192 * i + len)));
  }
  EXPECT_EQ(b[3], (Block{download::kCmdStart, get32(e.bytes, 24), {}}));
}

// A file that holds nothing to load says so, like an S-record file without
// data, and is still closed at its entry point.
TEST_F(ElfLoad, NothingToLoadIsAWarningAndStillClosed) {
  Elf e = elf("hello.elf");
  for (const char* name : {".text", ".rodata", ".data"}) put32(e.bytes, e.sh(e.section(name), 8), 0);
  const std::string path = file("empty.elf", e.bytes);
  auto r = srload({"-g", path, "300"});
  EXPECT_EQ(r.rc, download::kExitFileFault);
  EXPECT_EQ(r.err, "Warning: " + path + " holds no section to load (nothing loaded)\n");
  EXPECT_EQ(blocks(), (std::vector<Block>{{download::kCmdStart, get32(e.bytes, 24), {}}}));
}

// ELF beside the tools' own formats on one command line: each file its
// closing block, and the ELF entry stands for a termination record.
TEST_F(ElfLoad, MixedWithSrecordsAndAoutImages) {
  const std::string hello = kElfDir + "hello.elf";
  const std::uint32_t entry = get32(slurp(hello), 24);
  auto s1 = file("a.s19", "S107700041424344D9\nS9030400F8\n");
  auto s2 = file("b.s19", "S1057100454620\n");
  auto r = srload({s1, hello, s2, "300"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(done(), (std::vector<Done>{{3, 0x400}, {3, entry}, {3, entry}}));
  EXPECT_EQ(memory(0x7000, 4), dltest::bytes({'A', 'B', 'C', 'D'}));
  EXPECT_EQ(memory(0x7100, 2), dltest::bytes({'E', 'F'}));

  std::string aout(32, '\0');
  aout[2] = 0x01, aout[3] = 0x07;  // 0407, 4 bytes of text at 0x8000
  put32(aout, 4, 4);
  put32(aout, 20, 0x8000);
  aout += "WXYZ";
  done().clear();
  r = binload({file("a.out", aout), hello, "300"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, ".\n...\n");
  EXPECT_EQ(done(), (std::vector<Done>{{3, 0x8000}, {3, entry}}));
  EXPECT_EQ(memory(0x8000, 4), dltest::bytes({'W', 'X', 'Y', 'Z'}));
}

// A pipe cannot be read twice: the first bytes read to tell ELF from the
// tool's own format go back to its reader.
TEST_F(ElfLoad, FilesThroughAPipe) {
  auto through_pipe = [&](const std::string& content, std::vector<std::string> args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      for (std::size_t at = 0; at < content.size();) {
        const ssize_t n = ::write(fds[1], content.data() + at, content.size() - at);
        if (n <= 0) break;
        at += std::size_t(n);
      }
      _exit(0);
    }
    ::close(fds[1]);
    args.insert(args.end() - 1, "/dev/fd/" + std::to_string(fds[0]));
    auto r = args[0] == "binload" ? binload({args.begin() + 1, args.end()}) : srload({args.begin() + 1, args.end()});
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return r;
  };
  const std::string hello = slurp(kElfDir + "hello.elf");
  auto r = through_pipe("S107700041424344D9\n", {"srload", "300"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(memory(0x7000, 4), dltest::bytes({'A', 'B', 'C', 'D'}));
  r = through_pipe(hello, {"srload", "301"});
  EXPECT_EQ(r.rc, 0) << r.err;
  auto by_file = srload({kElfDir + "hello.elf", "302"});
  EXPECT_TRUE(whole_memory(1) == whole_memory(2));
  std::string aout(32, '\0');
  aout[2] = 0x01, aout[3] = 0x07;
  put32(aout, 4, 2);
  put32(aout, 20, 0x9000);
  r = through_pipe(aout + "QR", {"binload", "300"});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(memory(0x9000, 2), dltest::bytes({'Q', 'R'}));
}

// Files that are not what the board runs, or whose tables do not hold
// together: one line with the reason, exit status 2, nothing sent.
TEST_F(ElfLoad, BrokenFilesAreRefusedWhole) {
  struct Case {
    const char* reason;  // the message after "FILE: "
    std::function<void(Elf&)> patch;
  } cases[] = {
      {"ELF header cut short (40 of 52 bytes)", [](Elf& e) { e.bytes.resize(40); }},
      {"ELF class 2 (64-bit), not 32-bit", [](Elf& e) { e.bytes[4] = 2; }},
      {"ELF byte order 1 (little-endian), not big-endian", [](Elf& e) { e.bytes[5] = 1; }},
      {"ELF version 0, not 1", [](Elf& e) { e.bytes[6] = 0; }},
      {"ELF file for machine 62 (x86-64), not the 68000 family", [](Elf& e) { put16(e.bytes, 18, 62); }},
      {"ELF relocatable object (type 1), not an executable: link it first",
       [](Elf& e) { e.bytes = slurp(kElfDir + "hello.o"); }},
      {"ELF core dump (type 4), not an executable", [](Elf& e) { put16(e.bytes, 16, 4); }},
      {"section table (", [](Elf& e) { e.bytes.resize(e.bytes.size() - 20); }},  // cut short
      {"section 1 (.text, offset 0x", [](Elf& e) { put32(e.bytes, e.sh(1, 16), std::uint32_t(e.bytes.size())); }},
      {"section 1 (.text, offset 0x", [](Elf& e) { put32(e.bytes, e.sh(1, 20), 0xFFFFFFF0); }},
      {"section 2 (.rodata, offset 0x",
       [](Elf& e) {
         // Inactive, allocated, and past the end: it is neither read nor loaded.
         put32(e.bytes, e.sh(2, 4), 0);
         put32(e.bytes, e.sh(2, 16), 0xFFFFFF00);
       }},
      {"segment 0 (offset 0x", [](Elf& e) { put32(e.bytes, e.ph(0, 16), 0xFFFFFFF0); }},
      {"runs past the end of the address space", [](Elf& e) { put32(e.bytes, e.ph(0, 12), 0xFFFFFF80); }},
      {"section table overlaps the program header table", [](Elf& e) { put32(e.bytes, 32, std::uint32_t(e.phoff())); }},
      {"section table overlaps the ELF header", [](Elf& e) { put32(e.bytes, 32, 12); }},
      {"sections 1 (.text) and 2 (.text) overlap at 00010000",
       [](Elf& e) { e.bytes.replace(e.sh(2, 0), 40, e.bytes, e.sh(1, 0), 40); }},  // a repeated entry
      {"sections 1 (.t\\x1Bxt) and 2 (.t\\x1Bxt) overlap at 00010000",
       [](Elf& e) {
         // A name that would steer the terminal is shown, not obeyed.
         e.bytes[get32(e.bytes, e.sh(e.shstrndx(), 16)) + get32(e.bytes, e.sh(1, 0)) + 2] = '\x1b';
         e.bytes.replace(e.sh(2, 0), 40, e.bytes, e.sh(1, 0), 40);
       }},
      {"ELF shared object (type 3) with relocations (section 5, .comment)",
       [](Elf& e) {
         put16(e.bytes, 16, 3);
         put32(e.bytes, e.sh(e.section(".comment"), 4), 4);  // SHT_RELA
       }},
      {"runs past the end of the section name table",
       [](Elf& e) {
         // The table's last name loses its end.
         const std::size_t st = e.shstrndx();
         e.bytes[get32(e.bytes, e.sh(unsigned(st), 16)) + get32(e.bytes, e.sh(unsigned(st), 20)) - 1] = 'x';
       }},
      {"name of section 1 lies outside the section name table", [](Elf& e) { put32(e.bytes, e.sh(1, 0), 0x7FFF); }},
      {"section name table 99 is not in the section table", [](Elf& e) { put16(e.bytes, 50, 99); }},
      {"program header size 33, not 32", [](Elf& e) { put16(e.bytes, 42, 33); }},
      {"ELF file without a section table", [](Elf& e) { put32(e.bytes, 32, 0), put16(e.bytes, 48, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Elf e = elf("hello.elf");
    c.patch(e);
    const std::string path = file("bad.elf", e.bytes);
    for (bool bin : {false, true}) {
      card->strobed.clear();
      done().clear();
      auto r = bin ? binload({"-g", path, "300"}) : srload({"-g", path, "300"});
      EXPECT_EQ(r.rc, download::kExitFileFault);
      EXPECT_EQ(r.out, "");
      const std::string head = path + ": ";
      EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
      EXPECT_EQ(r.err.size() - r.err.find(" (nothing loaded)\n"), 18u) << r.err;  // one line, at its end
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
      EXPECT_TRUE(card->strobed[0x300].empty()) << "something was sent";
      EXPECT_TRUE(done().empty());
    }
  }
}

}  // namespace
