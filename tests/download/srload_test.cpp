// srload in-process against the simulated card: the blocks on the card, the
// closing blocks the board took, and the board's memory.
#include "fixture.h"

namespace {
using dltest::Block;
using dltest::bytes;
using Done = dltest::LoadConsole::Done;

// One record line of a data or start type, its address as long as the type says.
std::string rec(char type, std::uint32_t addr, const std::vector<std::uint8_t>& data = {}) {
  // S1 and S9 carry 2 address bytes, S2 and S8 carry 3; whatever else is passed gets 4, which is
  // right for S3 and S7.
  const int alen = type == '1' || type == '9' ? 2 : type == '2' || type == '8' ? 3 : 4;
  return dltest::srec_line(type - '0', alen, addr, data);
}

// Values count up from the given start and wrap past 255, so a shifted or swapped byte shows in a
// comparison.
std::vector<std::uint8_t> seq(int n, int from = 0) {
  std::vector<std::uint8_t> v;
  for (int i = 0; i < n; ++i) v.push_back(std::uint8_t(from + i));
  return v;
}

class Srload : public dltest::ToolOnSimCard {};

// The S0 header and the S5 count produce no block of their own. The S9 record only supplies the
// address of the closing block, which is type 3 here because -g is not given.
TEST_F(Srload, S1RecordBecomesOneBlockInBoardMemory) {
  auto f = file("a.s19", "S00600004844521B\n" + rec('1', 0x1000, seq(16, 0x40)) + "S5030001FB\n" + rec('9', 0));
  auto r = srload({f, "300"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x1000, seq(16, 0x40)}, {3, 0, {}}}));
  EXPECT_EQ(memory(0x1000, 16), seq(16, 0x40));
  EXPECT_EQ(done(), (std::vector<Done>{{3, 0}}));
}

// Pairs each data type with the start type of the same address length. With -g the closing block
// is type 7 instead of 3 and carries the start address unchanged, even one as large as 0x12345678.
TEST_F(Srload, AddressLengthsAndStartRecords) {
  struct Case {
    char data_type, start_type;
    std::uint32_t addr, start;
  } cases[] = {
      {'1', '9', 0xFFF0, 0x0400},
      {'2', '8', 0x0ABCDE, 0x0A0000},
      {'3', '7', 0x000F1234, 0x12345678},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("S") + c.data_type);
    // The card keeps collecting strobed bytes from run to run; without this, blocks() would also
    // return the blocks of the rows before.
    card->strobed.clear();
    // The bytes start at the character code of the type, 0x31 for '1', so each row loads different
    // data and cannot pass on what an earlier row left behind.
    auto f = file("f.srec", rec(c.data_type, c.addr, seq(5, c.data_type)) + rec(c.start_type, c.start));
    EXPECT_EQ(srload({"-g", f, "300"}).rc, 0);
    EXPECT_EQ(blocks(), (std::vector<Block>{{0, c.addr, seq(5, c.data_type)}, {7, c.start, {}}}));
    EXPECT_EQ(memory(c.addr, 5), seq(5, c.data_type));
  }
}

// Offsets apply to data and start addresses alike, modulo 2^32: 0x1000 - 0x10000 gives 0xFFFF1000,
// and 0x1000 + 0xFFFFF000 gives 0. An offset acts on the files named after it, which is why some
// rows name the file once before the option as well.
TEST_F(Srload, OffsetsMoveEveryAddressWithWrapAround) {
  auto f = file("a.s19", rec('1', 0x1000, seq(16)) + rec('9', 0x0400));
  struct Case {
    std::vector<std::string> args;
    std::uint32_t data, start;
  } cases[] = {
      {{f, "300"}, 0x1000, 0x400},
      {{f, "-add", "10000", f, "300"}, 0x11000, 0x10400},
      {{f, "-sub", "10000", f, "300"}, 0xFFFF1000, 0xFFFF0400},
      {{"-add", "FFFFF000", f, "300"}, 0x0000, 0xFFFFF400},
      {{"-add", "10000", "-sub", "800", f, "300"}, 0x0800, 0xFFFFFC00},  // the last one replaces
      {{"-add", "0x10000", f, "300"}, 0x11000, 0x10400},  // the C prefix, as users type it
      {{"-sub", "0X800", f, "300"}, 0x0800, 0xFFFFFC00},
  };
  for (const auto& c : cases) {
    card->strobed.clear();
    EXPECT_EQ(srload(c.args).rc, 0);
    auto b = blocks();
    // Rows that name the file twice give four blocks, so only the last data block and its closing
    // block are compared. The size must be asserted first, or size() - 2 could wrap below zero.
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[b.size() - 2].address, c.data) << c.args[1];
    EXPECT_EQ(b.back(), (Block{3, c.start, {}})) << c.args[1];
  }
  EXPECT_EQ(memory(0x11000, 16), seq(16));
}

// The first file has no start record and closes with 0, the second sets 0x400, and the third has
// none again but closes with the 0x400 it inherits. Each file gets its own closing block, and
// done() shows that the board took all three.
TEST_F(Srload, StartAddressIsKeptFromFileToFileAndEachFileIsClosed) {
  auto none = file("none.s19", rec('1', 0x100, seq(2)));
  auto with = file("with.s19", rec('1', 0x200, seq(2)) + rec('9', 0x0400));
  auto r = srload({"-g", none, with, none, "300"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x100, seq(2)},
                                          {7, 0, {}},
                                          {0, 0x200, seq(2)},
                                          {7, 0x400, {}},
                                          {0, 0x100, seq(2)},
                                          {7, 0x400, {}}}));
  EXPECT_EQ(done(), (std::vector<Done>{{7, 0}, {7, 0x400}, {7, 0x400}}));
}

TEST_F(Srload, GoOnlyAsFirstArgumentOtherwiseAFileName) {
  auto f = file("a.s19", rec('1', 0x100, seq(2)));
  // Here -g is opened as a file and fails. The file before it is still loaded, and its closing
  // block is type 3, not 7, so the late -g has no effect on the mode. The file that could not be
  // opened gets no closing block.
  auto r = srload({f, "-g", "300"});
  EXPECT_EQ(r.rc, download::kExitFileFault);
  EXPECT_EQ(r.err, "-g: No such file or directory\n");
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x100, seq(2)}, {3, 0, {}}}));
}

// The low three bits of the argument pick the board and the rest is the card's port base: 0x30B is
// base 0x308 with board 3, for which the card must see the select value 0x30.
TEST_F(Srload, BoardArgumentSelectsCardAndZeb) {
  auto f = file("a.s19", rec('1', 0x100, seq(3)));
  // Taken before the load, to prove that board 0 on the same card keeps its memory when board 3 is
  // loaded.
  const auto other = memory(0x100, 3, 0x308, 0);
  EXPECT_EQ(srload({f, "30B"}).rc, 0);
  EXPECT_EQ(blocks(0x308).size(), 2u);
  for (auto sel : card->selects[0x308]) ASSERT_EQ(sel, 0x30);
  EXPECT_EQ(memory(0x100, 3, 0x308, 3), seq(3));
  EXPECT_EQ(memory(0x100, 3, 0x308, 0), other);
}

// The last argument is the board, so a lone "300" leaves no file and gives the usage text. A board
// address takes no 0x prefix, while an offset takes exactly one and must fit in 32 bits. Usage
// goes to standard output, other messages to standard error.
TEST_F(Srload, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string out, err;
  } cases[] = {
      {{}, 1, "Usage: srload [-g] file board\n", ""},
      {{"300"}, 1, "Usage: srload [-g] file board\n", ""},
      {{"f", "30G"}, 1, "", "Bad target address: 30G\n"},
      {{"f", "0x300"}, 1, "", "Bad target address: 0x300\n"},
      {{"f", ""}, 1, "", "Bad target address: \n"},
      {{"f", "10300"}, 1, "", "Bad target address: 10300\n"},  // beyond the port space
      {{"-add", "300"}, 1, "Usage: srload [-g] file board\n", ""},
      {{"-sub", "12G", "f", "300"}, 1, "", "Bad offset: 12G\n"},
      {{"-add", "100000000", "f", "300"}, 1, "", "Bad offset: 100000000\n"},
      {{"-add", "0x", "f", "300"}, 1, "", "Bad offset: 0x\n"},
      {{"-add", "0x0x10", "f", "300"}, 1, "", "Bad offset: 0x0x10\n"},
      {{"-g", "300"}, 1, "Usage: srload [-g] file board\n", ""},  // no file: nothing would be loaded
      {{"-g", "-add", "10", "300"}, 1, "Usage: srload [-g] file board\n", ""},
      {{"missing.s19", "300"}, 2, "", "missing.s19: No such file or directory\n"},
      {{"--timeout", "f", "300"}, 1, "", "srload: --timeout takes whole seconds from 1 to 86400, not \"f\"\n"},
      {{"--timeout=0", "f", "300"}, 1, "", "srload: --timeout takes whole seconds from 1 to 86400, not \"0\"\n"},
      {{"f", "300", "--timeout"}, 1, "", "srload: --timeout needs a number of seconds\n"},
      {{"--timeout", "5", "300"}, 1, "Usage: srload [-g] file board\n", ""},
  };
  for (const auto& c : cases) {
    auto r = srload(c.args);
    EXPECT_EQ(r.rc, c.rc) << testing::PrintToString(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
  }
  // The strobes are not cleared between rows, so this one check covers them all: not even a
  // closing block goes out, also when the only file named cannot be opened.
  EXPECT_TRUE(card->strobed[0x300].empty());
}

TEST_F(Srload, HelpAndVersion) {
  auto h = srload({"--help"});
  EXPECT_EQ(h.rc, 0);
  // rfind with position 0 can match only at the very start, so this compares the beginning of the
  // help text and leaves the rest free to change.
  EXPECT_EQ(h.out.rfind("Usage: srload [-g] file... [-add hex] [-sub hex]... [--timeout SEC] [-v] [--]\n       board\n", 0), 0u)
      << h.out;
  EXPECT_EQ(srload({"-h"}).out, h.out);
  auto v = srload({"--version"});
  EXPECT_EQ(v.rc, 0);
  EXPECT_EQ(v.out, "srload (TERNA host suite) 1.0\n");
}

TEST_F(Srload, BadRecordsAreSkippedWithTheirLineNumber) {
  const std::string good = rec('1', 0x2000, seq(4, 0x10));
  struct Case {
    std::string line, warning;
  } cases[] = {
      {"S1" + std::string(514, '0') + "\n", "line 2: record longer than 514 characters"},
      {"S1130000" + std::string(32 * 20, 'A') + "\n", "line 2: record longer than 514 characters"},
      {"S10710000102030\n", "line 2: bad hex digits"},         // odd
      {"S1071000010203G4\n", "line 2: bad hex digits"},        // not hex
      {"S1071000 10203F4\n", "line 2: bad hex digits"},        // blank inside
      {"S1FF10000102\n", "line 2: byte count does not fit"},  // claims more pairs than the line holds
      {"S1071000010203\n", "line 2: byte count does not fit"},  // checksum missing
      {"S10210ED\n", "line 2: byte count does not fit"},      // shorter than address + checksum
      {"S2031000EC\n", "line 2: byte count does not fit"},
      {"S3\n", "line 2: byte count does not fit"},
      {"S90200FD\n", "line 2: byte count does not fit"},
      {"hello\n", "hello is not an S-record"},
      {"S4030000FC\n", "S4030000FC is not an S-record"},
      {"S\n", "S is not an S-record"},
      {"\n", "Warning:  is not an S-record"},
      // The line is echoed to a terminal: control bytes are shown, not obeyed.
      {"\x1b]2;owned\x07\x1b[2J\x9b\r\n", "Warning: \\x1B]2;owned\\x07\\x1B[2J\\x9B is not an S-record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    card->strobed.clear();
    auto f = file("bad.s19", good + c.line + good);
    auto r = srload({f, "300"});
    EXPECT_EQ(r.rc, download::kExitFileFault);
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    // Exactly one line of warning for each bad record: an overlong line must not be reported again
    // for its remainder, and echoed control bytes must not add line ends.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x2000, seq(4, 0x10)}, {0, 0x2000, seq(4, 0x10)}, {3, 0, {}}}));
  }
}

TEST_F(Srload, LenientForms) {
  // Lower case, CR LF line ends, trailing blanks, a last line without line
  // end, extra pairs after the checksum, a record with no data bytes.
  auto f = file("ok.s19",
                "s1071000aabbccdd5a\r\n"
                "S1071004AABBCCDD56   \n"
                "S1031008F4\n"
                "S1071010A1A2A3A4DEAD\n"
                "S9030400F8");
  // None of these forms may give a warning. S103 has room only for the address and checksum, yet
  // it still becomes an empty block at 0x1008; in the S1071010 line DE stands in the checksum's
  // place and the AD after it is dropped.
  auto r = srload({f, "300"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x1000, bytes({0xAA, 0xBB, 0xCC, 0xDD})},
                                          {0, 0x1004, bytes({0xAA, 0xBB, 0xCC, 0xDD})},
                                          {0, 0x1008, {}},
                                          {0, 0x1010, bytes({0xA1, 0xA2, 0xA3, 0xA4})},
                                          {3, 0x400, {}}}));
}

TEST_F(Srload, ReadErrorEndsTheFileWhichIsStillClosed) {
  // Unlike a missing file, this one did open, so its closing block is sent, with start address 0
  // since no record was read.
  auto r = srload({dir, "300"});  // a directory opens but cannot be read
  EXPECT_EQ(r.rc, download::kExitFileFault);
  EXPECT_EQ(r.err, "read: Is a directory\n");
  EXPECT_EQ(blocks(), (std::vector<Block>{{3, 0, {}}}));
}

TEST_F(Srload, UnansweredHandshakeWarnsOnceASecondAndKeepsWaiting) {
  auto f = file("a.s19", rec('1', 0x100, seq(2)));
  // The board takes the first byte 2.5 s late and drops its acknowledge a
  // round of tests and a second later.
  card->ack_from_ms = platform::now_ms() + 2500;
  // One full round of tests runs out and gives the single "stuck high" warning; the 40 further
  // tests end the stall before a second one is due.
  card->stall_ack_high = download::kAckTests + 40;
  auto r = srload({f, "300"});
  EXPECT_EQ(r.rc, 0);
  // The low acknowledge is reported three times within the 2.5 s, but the "still trying" hint
  // comes once, after the first warning. A late answer is no failure: the exit code stays 0 and
  // the block arrives once, not repeated.
  EXPECT_EQ(r.err,
            "Warning: Communication failure: ACK stuck low\n"
            "srload: the board does not answer; still trying (Ctrl-C stops the load, --timeout SEC ends it)\n"
            "Warning: Communication failure: ACK stuck low\n"
            "Warning: Communication failure: ACK stuck low\n"
            "Warning: Communication failure: ACK stuck high\n");
  EXPECT_EQ(blocks(), (std::vector<Block>{{0, 0x100, seq(2)}, {3, 0, {}}}));
  EXPECT_EQ(memory(0x100, 2), seq(2));
}

// --timeout counts time, however long the port layer takes over one status
// test (a card socket waits up to 2 s for a stopped ternasim), and nothing
// more is sent after it.
TEST_F(Srload, TimeoutEndsALoadIntoAnAbsentBoard) {
  auto f = file("a.s19", rec('1', 0x100, seq(2)) + rec('1', 0x200, seq(2)));
  struct Case {
    // With a limit of 5 s, reads of 1 ms allow about 5000 tests and reads of 2 s only about three.
    // A limit that counted tests instead of time would fail one of the two rows.
    int ms_per_read;
    long most_reads;
  } cases[] = {{1, 20000}, {2000, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ms_per_read);
    card->strobed.clear();
    card->status_reads = 0;
    card->ms_per_stalled_read = c.ms_per_read;
    card->stall_ack_low = 1L << 40;  // nobody there
    const std::int64_t start = platform::now_ms();
    auto r = srload({"--timeout", "5", f, f, "300"});
    EXPECT_EQ(r.rc, download::kExitNoBoard);
    // The hint leaves out the advice to use --timeout, since the option is already given.
    EXPECT_EQ(r.err.rfind("Warning: Communication failure: ACK stuck low\n"
                          "srload: the board does not answer; still trying (Ctrl-C stops the load)\n",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("Warning: Communication failure: ACK stuck low\n"
                         "srload: no answer from the board for 5 s: load stopped\n"),
              std::string::npos)
        << r.err;
    EXPECT_GE(platform::now_ms() - start, 5000);
    // Two slow reads of slack, because the time can run out while a read is under way: up to 9200
    // ms in the 2 s row.
    EXPECT_LT(platform::now_ms() - start, 5000 + 2 * c.ms_per_read + 200);
    EXPECT_LT(card->status_reads, c.most_reads);
    // The single strobe is the first byte, which was never acknowledged. Neither the rest of the
    // file, its closing block nor the second file may follow.
    EXPECT_EQ(card->strobed[0x300].size(), 1u) << "nothing more is sent after giving up";
  }
}

// No --timeout is given, so the load must end because the card is gone. The message is the whole
// error output: no acknowledge warning comes before it, and the second file adds nothing.
TEST_F(Srload, CardThatWentAwayEndsTheLoad) {
  auto f = file("a.s19", rec('1', 0x100, seq(2)));
  card->stall_ack_low = 1L << 40;
  card->gone = true;
  auto r = srload({f, f, "300"});
  EXPECT_EQ(r.rc, download::kExitNoBoard);
  EXPECT_EQ(r.err, "srload: the card went away (ternasim stopped?): load stopped\n");
}

TEST_F(Srload, VerboseClosingSummary) {
  auto f = file("a.s19", rec('1', 0x1000, seq(16)) + rec('2', 0x20000, seq(4)));
  auto quiet = srload({f, "300"});
  EXPECT_EQ(quiet.err, "");
  // Unlike -g, the verbose option is also accepted between the file and the board, and giving it
  // twice still leads to one summary.
  auto r = srload({"-v", f, "--verbose", "300"});
  EXPECT_EQ(r.rc, 0);
  // 16 + 4 data bytes in two blocks: the closing block is not counted. Only the start and the end
  // of the summary are compared, not the part between.
  EXPECT_EQ(r.err.rfind("srload: 20 bytes, 2 blocks, ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("at 00020000\n"), std::string::npos) << r.err;
}

}  // namespace
