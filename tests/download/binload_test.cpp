// binload in-process against the simulated card: image blocking by magic,
// offsets, bad and cut-short files.
#include "fixture.h"

namespace {
using dltest::Block;
using Done = dltest::LoadConsole::Done;

// Stores the high byte first, as the header fields need: 0x3000 becomes 00 00 30 00.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (24 - 8 * i));
}

// A header for magic, text, data and entry, followed by image bytes
// (i * 7 + 1 for the i-th byte after the header).
std::string aout(std::uint16_t magic, std::uint32_t text, std::uint32_t data, std::uint32_t entry, std::size_t image) {
  // The header is 32 bytes: magic in bytes 2 and 3, text size at 4, data size at 8, entry address
  // at 20. Unset bytes stay zero.
  std::string s(32, '\0');
  s[0] = 0x01;  // machine and tool bytes, not looked at
  s[1] = 0x02;
  s[2] = char(magic >> 8);
  s[3] = char(magic);
  put32(s, 4, text);
  put32(s, 8, data);
  put32(s, 12, 0x100);  // bss, symbols, relocations: not used
  put32(s, 16, 0x200);
  put32(s, 20, entry);
  for (std::size_t i = 0; i < image; ++i) s += char(i * 7 + 1);
  return s;
}

// Builds the expected bytes from the same formula as aout, where from counts from the end of the
// header.
std::vector<std::uint8_t> image(std::size_t from, std::size_t n) {
  std::vector<std::uint8_t> v;
  for (std::size_t i = from; i < from + n; ++i) v.push_back(std::uint8_t(i * 7 + 1));
  return v;
}

class Binload : public dltest::ToolOnSimCard {};

TEST_F(Binload, ImagesGoOutInBlocksOf8192FromTheEntryAddress) {
  struct Case {
    std::uint16_t magic;
    std::vector<std::string> opts;
    // The second block follows the first directly: 0x10000 + 8192 = 0x12000.
    std::uint32_t at, second;  // where the blocks land
    // Text and data are 0x3000 + 0x0800 = 14336 bytes, which leaves 6144 after the first 8192.
    // With 0413 the 32 header bytes come off the text size, which leaves 6112.
    std::size_t last;           // second block's size
  } cases[] = {
      {0407, {}, 0x10000, 0x12000, 6144},
      {0410, {}, 0x10000, 0x12000, 6144},
      {0413, {}, 0x10000, 0x12000, 6144 - 32},  // the header counts as text
      {0407, {"-add", "400"}, 0x10400, 0x12400, 6144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magic);
    // The card records across runs; without this, blocks() would also return the blocks of the row
    // before.
    card->strobed.clear();
    // The file holds 0x4000 image bytes, more than the 14336 its sizes name, so the surplus must
    // not be sent.
    auto f = file("a.out", aout(c.magic, 0x3000, 0x0800, 0x10000, 0x4000));
    auto args = c.opts;
    args.push_back(f);
    args.push_back("300");
    auto r = binload(args);
    EXPECT_EQ(r.rc, 0);
    // One dot for each data block; the closing block prints none.
    EXPECT_EQ(r.out, "..\n");
    EXPECT_EQ(r.err, "");
    // Command 0 carries data. The closing block has no data: command 3 without -g, 7 with it, and
    // the address is where the image begins.
    EXPECT_EQ(blocks(), (std::vector<Block>{{0, c.at, image(0, 8192)},
                                            {0, c.second, image(8192, c.last)},
                                            {3, c.at, {}}}));
    EXPECT_EQ(memory(c.at, std::uint32_t(8192 + c.last)), image(0, 8192 + c.last));
  }
}

TEST_F(Binload, GoStartsAtTheEntryAddressOfEachFile) {
  auto a = file("a.out", aout(0407, 0x10, 0, 0x2000, 0x10));
  auto b = file("b.out", aout(0410, 0x10, 0x10, 0x3000, 0x20));
  // Options act on the files behind them. -sub 1000 is hexadecimal and moves only the second file,
  // from 0x3000 to 0x2000, where it overwrites the first.
  auto r = binload({"-g", a, "-sub", "1000", b, "300"});
  EXPECT_EQ(r.out, ".\n.\n");
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x2000, image(0, 0x10)},
                                          {7, 0x2000, {}},
                                          {0, 0x2000, image(0, 0x20)},
                                          {7, 0x2000, {}}}));
  EXPECT_EQ(done(), (std::vector<Done>{{7, 0x2000}, {7, 0x2000}}));
}

TEST_F(Binload, BadMagicSendsNothingForThatFile) {
  auto text = file("notes.txt", "hello, this is no image at all\n");
  auto good = file("a.out", aout(0407, 4, 0, 0x100, 4));
  auto r = binload({text, good, "300"});
  // The exit code reports the bad file even though the good one behind it was loaded.
  EXPECT_EQ(r.rc, download::kExitFileFault);
  EXPECT_EQ(r.out, "bad magic (066154)\n.\n");  // "ll"
  // A file with bad magic gets no closing block either, unlike one with a cut-short header.
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x100, image(0, 4)}, {3, 0x100, {}}}));
}

TEST_F(Binload, ImageShorterThanItsSizesLoadsWhatThereIsAndCloses) {
  auto f = file("short.out", aout(0407, 0x3000, 0x800, 0x10000, 9000));
  auto r = binload({"-g", f, "300"});
  EXPECT_EQ(r.out, "..\n");
  EXPECT_NE(r.err.find("image ends after 9000 of 14336 bytes"), std::string::npos) << r.err;
  // 9000 - 8192 = 808 bytes go out in the second block. With -g the load still closes with command
  // 7, despite the missing rest.
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x10000, image(0, 8192)},
                                          {0, 0x12000, image(8192, 9000 - 8192)},
                                          {7, 0x10000, {}}}));
}

TEST_F(Binload, OddHeaders) {
  struct Case {
    std::string name, content;
    std::string err;
    // The cut at 20 bytes falls just before the entry address, so even with -g the load closes
    // with command 3 at address 0. Where the entry is known, command 7 is sent, even for an empty
    // image.
    std::vector<Block> sent;
  } cases[] = {
      // Cut-short header: no entry address, so the load is closed without a start.
      {"cut.out", aout(0407, 0x10, 0, 0x100, 0).substr(0, 20), "header cut short (20 of 32 bytes)",
       {{3, 0, {}}}},
      {"empty.out", "", "header cut short (0 of 32 bytes)", {{3, 0, {}}}},
      // Sizes near 2^32 neither wrap nor overrun: the file's end stops them.
      {"huge.out", aout(0407, 0xFFFFFFFF, 0xFFFFFFFF, 0x100, 3), "image ends after 3 of 8589934590 bytes",
       {{0, 0x100, image(0, 3)}, {7, 0x100, {}}}},
      // 0413 with text smaller than the header: nothing to send.
      {"tiny.out", aout(0413, 8, 0, 0x100, 0), "the image is empty", {{7, 0x100, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    card->strobed.clear();
    auto r = binload({"-g", file(c.name, c.content), "300"});
    EXPECT_EQ(r.rc, download::kExitFileFault);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(blocks(), c.sent);
  }
}

TEST_F(Binload, ReadErrorStillClosesTheLoad) {
  // A directory can be opened for reading, but the read itself fails, which gives a read error
  // after the file was opened.
  auto r = binload({dir, "300"});
  // rfind with position 0 tests only the start of the text, so more messages may follow.
  EXPECT_EQ(r.err.rfind("read: Is a directory\n", 0), 0u) << r.err;
  EXPECT_EQ(blocks(), (std::vector<Block>{{3, 0, {}}}));
}

TEST_F(Binload, UsageIsSrloads) {
  // With a single argument there is no board to load into, so the usage goes to standard output
  // and the exit code is 1.
  auto r = binload({"a.out"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "Usage: binload [-g] file board\n");
  EXPECT_EQ(binload({"--version"}).out, "binload (TERNA host suite) 1.0\n");
}

}  // namespace

// Output that cannot be written (a full disk, a closed pipe) fails the run,
// though everything was loaded: the dots, the messages, the help text.
TEST_F(Binload, UnwritableOutputFailsTheRun) {
  auto f = file("a.out", aout(0407, 0x10, 0, 0x2000, 0x10));
  struct Case {
    std::vector<std::string> args;
    bool out_full, err_full;
    std::string said;  // on the stream that works
  } cases[] = {
      {{"binload", f, "300"}, true, false, "binload: cannot write standard output: No space left on device\n"},
      {{"binload", "-v", f, "300"}, false, true, ".\n"},  // the closing summary is lost
      {{"binload", "--help"}, true, false, "binload: cannot write standard output: No space left on device\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* eb = nullptr;
    std::size_t en = 0;
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* mem = open_memstream(&eb, &en);
    std::FILE* out = c.out_full ? full : mem;
    std::FILE* err = c.err_full ? full : mem;
    board();
    const int rc = download::tool_main(int(args.size()), argv.data(), {download::load_aout_file, "", false}, out, err);
    std::fclose(full);
    std::fclose(mem);
    const std::string said(eb, en);
    std::free(eb);
    EXPECT_EQ(rc, download::kExitNoOutput);
    EXPECT_EQ(said, c.said);
  }
  EXPECT_EQ(memory(0x2000, 0x10), image(0, 0x10));
}
