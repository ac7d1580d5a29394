// Host file services and the LAPB/LAPD management replies, with the
// in-process simulated board taking what the host sends back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

#include "fixture.h"
#include "host/mng/confine.h"
#include "host/mng/modules.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"
#include "sim/mng_script.h"

namespace {

using namespace mngtest;

// Plays the board's side of the file services and link-manager replies, and checks what the host
// sends back, logs and leaves on disk. The fixture puts a simulated card behind the port layer;
// request() delivers one message and unpacks the confirmation from the packets the board records.
// open() yields the handle that later requests must quote, so a test opens first and then reads,
// writes or compares. One test instead runs a script through the host's polling pass. Files are
// opened beneath a files root, which some tests move.
constexpr std::uint8_t kFt = 0x06;          // requesting module
constexpr std::uint16_t kKeep = 1u << kFt;  // rsp_req: confirmation keeps its parameters

// A confirmation with its header fields in host order; param holds the bytes after the 20-byte
// header, still in board order.
struct Reply {
  std::uint16_t code = 0, type = 0;
  std::uint8_t dst = 0, status = 0;
  std::uint16_t rsp_req = 0;
  std::uint32_t err_info = 0;
  std::uint16_t len = 0;
  Bytes param;
};

class MngServices : public MngLogs {
 protected:
  void SetUp() override {
    MngLogs::SetUp();
    platform::use_manual_clock();
    host::reset_state();
    auto backend = std::make_unique<sim::CardBackend>();
    // The raw pointer is taken before ownership moves to the port layer. board() and sent() go
    // through it, so they may be used only while this backend is installed.
    cards = backend.get();
    platform::ports_set(std::move(backend));
    // Writable strings, since argv needs char* and literals are const. The port is given in hex:
    // board() finds the card at 0x300.
    std::string a0 = "hostcon", a1 = "300", a2 = "0";
    char* argv[] = {a0.data(), a1.data(), a2.data()};
    host::process_args(3, argv);
    host::CurrentBoard = 0;
    // A name no earlier run left behind (process ids come round again).
    dir = ::testing::TempDir() + "host_mng_" + std::to_string(::getpid()) + "_" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_";
    // The board's files live in the temporary folder.
    EXPECT_EQ(host::files_root_set(::testing::TempDir().c_str(), nullptr), 0);
  }
  void TearDown() override {
    platform::ports_set(nullptr);
    platform::use_real_clock();
    MngLogs::TearDown();
  }
  sim::Board& board() { return *cards->card(0x300).board(0); }
  const std::vector<sim::Packet>& sent() { return board().management_received(); }

  // One request from module FT; the confirmation the board got back.
  Reply request(std::uint16_t type, const Bytes& param, std::uint16_t rsp_req = kKeep) {
    Head h;
    h.type = type;
    h.dst = 0x80 | kFt;
    h.rsp_req = rsp_req;
    // The host handles a message before deliver() returns, so exactly one more packet must be
    // there by then; none or two is a failure.
    const std::size_t before = sent().size();
    deliver(msg(h, param));
    Reply r;
    if (sent().size() != before + 1) {
      ADD_FAILURE() << "no confirmation for " << std::hex << type;
      return r;
    }
    // The offsets are those msg() lays down: type at 0, dst at 5, rsp_req at 6, status at 9,
    // err_info at 10, length at 18, parameters from 20.
    const sim::Packet& p = sent().back();
    const std::uint8_t* d = p.data.data();
    r.code = p.code;
    r.type = be16(d);
    r.dst = d[5];
    r.rsp_req = be16(d + 6);
    r.status = d[9];
    r.err_info = host::be32(d + 10);
    r.len = be16(d + 18);
    r.param.assign(p.data.begin() + 20, p.data.end());
    EXPECT_EQ(p.data.size(), 20u + r.len);
    return r;
  }
  static std::uint16_t be16(const std::uint8_t* p) { return host::be16(p); }

  std::uint32_t open(const std::string& path, std::uint16_t type) {
    Bytes name(path.begin(), path.end());
    name.push_back(0);
    Reply r = request(type, name);
    EXPECT_EQ(r.status, 0) << path;
    EXPECT_EQ(r.len, 4);
    // A reply too short for a handle gives 0, the same value as a failed open.
    return r.param.size() >= 4 ? host::be32(r.param.data()) : 0;
  }
  // Parameters of requests that take a handle and a number, such as a read count; close and rewind
  // send 0 as the second word.
  static Bytes words(std::uint32_t a, std::uint32_t b) {
    Bytes p;
    put32(p, a);
    put32(p, b);
    return p;
  }
  // The FW_INFO header is 4 + 2 + 2 + 1 = 9 bytes, which is the length seen when a confirmation
  // returns it without data. In a compare, flag 1 says that the file must end after these bytes.
  static Bytes fw(std::uint32_t fid, std::uint16_t loop, std::uint16_t seq, std::uint8_t flags, const std::string& data) {
    Bytes p;
    put32(p, fid);
    put16(p, loop);
    put16(p, seq);
    p.push_back(flags);
    p.insert(p.end(), data.begin(), data.end());
    return p;
  }
  // Written by the test itself, not through the host. `dir` is a prefix for names in the temporary
  // folder and not a folder, so no slash is added.
  std::string file(const std::string& name, const std::string& content) {
    std::string path = dir + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    return path;
  }

  sim::CardBackend* cards = nullptr;
  std::string dir;
};

TEST_F(MngServices, LineFileSkipsCommentsAndCutsAtTheMark) {
  const std::uint32_t h = open(file("lines.txt", "# first line\nABC # note\r\n" + std::string(100, '#') + "\nlast"),
                               0x7004);
  Reply r = request(0x700A, words(h, 0));
  EXPECT_EQ(r.code, 0x300A);
  EXPECT_EQ(r.type, 0x300A);
  EXPECT_EQ(r.dst, kFt);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.len, 5);
  // The space before the mark stays and the terminator is counted, 4 + 1 = 5. The explicit length
  // keeps that zero byte in the expected string.
  EXPECT_EQ(std::string(r.param.begin(), r.param.end()), std::string("ABC \0", 5));
  // A comment longer than the line buffer is skipped whole.
  r = request(0x700A, words(h, 0));
  EXPECT_EQ(std::string(r.param.begin(), r.param.end()), std::string("last\0", 5));
  // The end of the file has its own status, 0x10, apart from the 1 of a failure.
  EXPECT_EQ(request(0x700A, words(h, 0)).status, 0x10);
  // Rewind, then the first text line again.
  EXPECT_EQ(request(0x7007, words(h, 0)).status, 0);
  EXPECT_EQ(request(0x700A, words(h, 0)).len, 5);
}

TEST_F(MngServices, CompareReportsEofTooSoonWithDumps) {
  const std::uint32_t h = open(file("ref.bin", "ABCDEFGHIJKL"), 0x7004);
  Reply r = request(0x700C, fw(h, 1, 2, 0, "ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(r.code, 0x300C);
  EXPECT_EQ(r.status, 1);
  // Twelve of the twenty bytes match before the file ends. The log prints the same numbers in hex:
  // offset c, received length 14.
  EXPECT_EQ(r.err_info, 12u);
  EXPECT_EQ(r.len, 9);
  // The FW_INFO header goes back in board order.
  EXPECT_EQ(host::be32(r.param.data()), h);
  EXPECT_EQ(be16(r.param.data() + 4), 1);
  // A dump row shows 16 bytes and keeps the text column in place when short: the four bytes of the
  // second row leave six empty groups of five characters, hence the 30 spaces.
  EXPECT_EQ(err(),
            "------ mismatch ------\n"
            "loop 1 \tseq 2 \toffset c : EOF too soon\n"
            "\nreceived data (length 14):\n"
            "00000000:   4142 4344 4546 4748 494a 4b4c 4d4e 4f50     ABCDEFGHIJKLMNOP\n"
            "00000010:   5152 5354 " + std::string(30, ' ') + "    QRST\n"
            "\ndata in file (length c):\n"
            "00000000:   4142 4344 4546 4748 494a 4b4c " + std::string(10, ' ') + "    ABCDEFGHIJKL\n"
            "\n");
}

TEST_F(MngServices, CompareOutcomes) {
  const std::uint32_t h = open(file("cmp.bin", "hello\x01world"), 0x7004);
  // Nothing to compare, no end wanted: success, the file untouched.
  Reply r = request(0x700C, fw(h, 0, 0, 0, ""));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err_info, 0u);
  // "help" meets "hell" and differs at index 3. All four bytes are consumed all the same, so the
  // next block starts at "o".
  r = request(0x700C, fw(h, 3, 4, 0, "help"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_info, 3u);
  EXPECT_NE(err().find("loop 3 \tseq 4 \toffset 3 : Bad data\n"), std::string::npos) << err();
  // The next check compares the whole log, so the mismatch above has to be gone from it.
  fresh_err();
  // Next block matches, but the file goes on although it should end.
  r = request(0x700C, fw(h, 5, 6, 1, "o\x01wor"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_info, 0xFFFFFFFFu);
  EXPECT_EQ(err(),
            "------ mismatch ------\nloop 5 \tseq 6: EOF expected\n"
            "\nreceived data (length 5):\n"
            "00000000:   6f01 776f 72" + std::string(28 + 4, ' ') + "o.wor\n"
            "\ndata in file (length 1):\n"
            "00000000:   6c" + std::string(38 + 4, ' ') + "l\n\n");
  // Last block with the end where it should be.
  r = request(0x700C, fw(h, 7, 8, 1, "d"));
  EXPECT_EQ(r.status, 0);
}

TEST_F(MngServices, WriteHexTextAndPrintGoToTheFile) {
  const std::string path = dir + "out.txt";
  const std::uint32_t h = open(path, 0x7005);
  EXPECT_EQ(request(0x7009, fw(h, 0, 0, 0, "raw:")).status, 0);
  // An empty write is answered with status 1, unlike an empty compare, which succeeds.
  EXPECT_EQ(request(0x7009, fw(h, 0, 0, 0, "")).status, 1);
  std::string sixteen;
  for (int i = 0; i < 16; ++i) sixteen += char(i);
  // A full row of sixteen ends in a newline instead of a space, and the request adds another,
  // hence "0f\n\n". The single byte below gives "ff \n".
  request(0x700E, fw(h, 0, 0, 0, sixteen));
  request(0x700E, fw(h, 0, 0, 0, "\xff"));
  // Text as data, never as a format; announced lengths checked.
  request(0x700D, fw(h, 0, 0, 0, std::string("%s%n exact\0", 11)));
  request(0x700D, fw(h, 0, 0, 0, std::string("short\0\0\0\0", 9)));
  request(0x700D, fw(h, 0, 0, 0, std::string("toolong", 7)));
  // The file gets the board's bytes; the warning in the log gets them escaped.
  request(0x700D, fw(h, 0, 0, 0, std::string("\x1b[2J\0\0", 7)));
  // The file is read while the host still has it open, so each request must have pushed its bytes
  // out of the stream's buffer before this point.
  EXPECT_EQ(slurp(path), "raw:00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n\nff \n%s%n exactshorttoolon\x1b[2J");
  EXPECT_EQ(err(), "Warning: string too short (short)\nWarning: string too long (toolon)\n"
                   "Warning: string too short (\\x1B[2J)\n");
  EXPECT_EQ(request(0x7006, words(h, 0)).status, 0);
}

// A write that the disk takes not (the file's descriptor is /dev/full
// here) is a failure for the board, with the system's error.
TEST_F(MngServices, WritesOnAFullDiskFailWithTheError) {
  const std::uint32_t h = open(dir + "full.txt", 0x7005);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // Swaps the descriptor under the host's stream while handle and stream stay as they are. A
  // request could not open /dev/full itself, because it lies outside the files root.
  ASSERT_GE(::dup2(full, ::fileno(host::mng_file(h))), 0);
  ::close(full);
  struct Case {
    std::uint16_t type;
    // Even two bytes must fail in the request that brings them, so the host cannot confirm a write
    // that has only reached its buffer.
    std::string data;
  } cases[] = {{0x7009, std::string(990, 'x')}, {0x700D, std::string("text\0", 5)}, {0x700E, "\x01\x02"}};
  for (const Case& c : cases) {
    Reply r = request(c.type, fw(h, 1, 2, 0, c.data));
    EXPECT_EQ(r.status, 1) << std::hex << c.type;
    EXPECT_EQ(r.err_info, std::uint32_t(ENOSPC)) << std::hex << c.type;
  }
  EXPECT_EQ(request(0x7006, words(h, 0)).status, 0);
}

TEST_F(MngServices, ReadAndScanRepliesFitThePacket) {
  std::string big(2000, 'q');
  const std::uint32_t h = open(file("big.bin", big), 0x7003);
  Reply r = request(0x7008, words(h, 10));
  EXPECT_EQ(r.len, 10);
  EXPECT_EQ(std::string(r.param.begin(), r.param.end()), std::string(10, 'q'));
  // The largest 32-bit count must be taken as unsigned and capped to the 1006 data bytes a reply
  // carries, not read as -1.
  r = request(0x7008, words(h, 0xFFFFFFFF));
  EXPECT_EQ(r.len, 1006);
  EXPECT_EQ(err(), "Warning: read count 4294967295 capped to 1006\n");
  r = request(0x7008, words(h, 5000));
  // The earlier reads took 10 + 1006 bytes, so 984 are left. That is below the cap, so no second
  // warning is due, and a short read is still a success.
  EXPECT_EQ(r.len, 2000 - 1016);
  EXPECT_EQ(r.status, 0);
  const std::uint32_t s = open(file("hex.txt", "1f 2\n  abc zz 7"), 0x7004);
  r = request(0x700B, words(s, 5));
  EXPECT_EQ(r.status, 0);
  // "abc" keeps only its low byte, bc. "zz" is not hex and ends the scan, so the 7 behind it is
  // not reached although five values were asked for.
  EXPECT_EQ(r.param, (Bytes{0x1f, 0x02, 0xbc}));
}

TEST_F(MngServices, HandlesAreCheckedAndNeverReusedWhileOpen) {
  const std::string a = file("a", "a"), b = file("b", "b");
  const std::uint32_t ha = open(a, 0x7004), hb = open(b, 0x7004);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(ha, hb);
  EXPECT_EQ(request(0x7006, words(ha, 0)).status, 0);
  const std::uint32_t hc = open(a, 0x7004);
  EXPECT_NE(hc, hb);
  // A closed handle and one never given out: status 1, nothing touched.
  for (std::uint32_t bad : {ha == hc ? 0u : ha, 0u, 0xDEADu}) {
    EXPECT_EQ(request(0x7008, words(bad, 4)).status, 1);
    EXPECT_EQ(request(0x7009, fw(bad, 0, 0, 0, "x")).status, 1);
    EXPECT_EQ(request(0x700C, fw(bad, 0, 0, 0, "x")).status, 1);
    EXPECT_EQ(request(0x7006, words(bad, 0)).status, 1);
  }
  EXPECT_EQ(slurp(a), "a");
  EXPECT_NE(err().find("Warning: file request 7008 names unknown handle dead\n"), std::string::npos) << err();
  // A failed open: handle 0, status 1, the host's error number.
  const std::string missing = dir + "no-such";
  Bytes name(missing.begin(), missing.end());
  name.push_back(0);
  Reply r = request(0x7004, name);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_info, std::uint32_t(ENOENT));
  // A failed open still carries its four-byte handle parameter, here zero.
  EXPECT_EQ(host::be32(r.param.data()), 0u);
}

TEST_F(MngServices, ConfirmationWithoutKeepCarriesNoParameters) {
  const std::uint32_t h = open(file("k", "data"), 0x7004);
  // 0x0001 lacks bit 6, the bit of the requesting module, so the confirmation still comes but its
  // data is dropped.
  Reply r = request(0x7008, words(h, 4), 0x0001);
  EXPECT_EQ(r.type, 0x3008);
  EXPECT_EQ(r.len, 0);
  EXPECT_EQ(r.rsp_req, 0x0001);
  // Unknown services in the range are confirmed unchanged.
  r = request(0x7FFF, words(1, 2));
  EXPECT_EQ(r.type, 0x3FFF);
  EXPECT_EQ(r.len, 8);
}

TEST_F(MngServices, RxErrorMarkerGoesIntoTheFileUnderTest) {
  const std::string path = dir + "marked.txt";
  const std::uint32_t h = open(path, 0x7005);
  // The event's par field names the file by its handle, and its status 5 becomes the 0005 of the
  // marker. The marker line begins with #, so the line-reading service would skip it.
  deliver(msg(Head{}, event({0x06, 0, 0, 3, 5, 0, h})));
  // No file is open under this handle, so the event must leave no second marker.
  deliver(msg(Head{}, event({0x06, 0, 0, 3, 5, 0, h + 1000})));
  EXPECT_EQ(slurp(path), "\n\n# RX error 0005\n\n");
  EXPECT_EQ(ev(), "");
}

// One message to a link manager; `acts` says whether the host must answer it with a request of its
// own.
struct LinkCase {
  const char* name;
  std::uint8_t dst;
  std::uint16_t type;
  std::uint8_t status;
  bool acts;
};

TEST_F(MngServices, LinkManagersAnswerGarbageAndFailedConfirmations) {
  const LinkCase cases[] = {
      {"lapb garbage", 0x81, 0x8008, 0x15, true},  {"lapb failed confirmation", 0x81, 0x3004, 1, true},
      {"lapb confirmation ok", 0x81, 0x3004, 0, false}, {"lapb other error", 0x81, 0x8008, 0x14, false},
      {"lapd garbage", 0x91, 0x800E, 0x15, true},  {"lapd failed confirmation", 0x91, 0x3004, 1, true},
      {"lapd other indication", 0x91, 0x8008, 0x15, false}, {"x25 manager drops all", 0x82, 0x3004, 1, false},
  };
  for (const LinkCase& c : cases) {
    const std::size_t before = sent().size();
    Head h;
    h.type = c.type;
    h.dst = c.dst;
    h.status = c.status;
    deliver(msg(h, {1, 2, 3, 4}));
    // ASSERT and not EXPECT, because sent().back() below needs the packet to be there.
    ASSERT_EQ(sent().size(), before + (c.acts ? 1 : 0)) << c.name;
    if (!c.acts) continue;
    const sim::Packet& p = sent().back();
    EXPECT_EQ(p.code, 0x7004) << c.name;
    // msg() also fills the class byte and the next word, so both must come back as they were
    // received. The four parameter bytes are dropped, and src and dst both name the link module.
    Bytes want = msg(Head{0x7004, c.dst, 2, 0, 0, 0x1234, c.dst}, {});
    EXPECT_EQ(p.data, want) << c.name;
  }
  // Asked for a reply as well: the board gets the request, then the same
  // request back as the reply, both in board order.
  Head h;
  h.type = 0x8008;
  h.dst = 0x81;
  h.status = 0x15;
  h.rsp_req = 4;
  const std::size_t before = sent().size();
  deliver(msg(h, {}));
  ASSERT_EQ(sent().size(), before + 2);
  EXPECT_EQ(sent()[before].data, sent()[before + 1].data);
  EXPECT_EQ(sent()[before + 1].code, 0x7004);
}

}  // namespace

// Scripted traffic: the simulated board plays a script through the real
// polling pass; the host's confirmations come back in the board's record.
std::string hex_of(const std::string& s) {
  std::string h;
  char b[3];
  // As unsigned char, a byte above 0x7F stays two digits; a negative char would print as ffffff..
  // and be cut to "ff" by the three-byte buffer.
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%.2x", c);
    h += b;
  }
  return h;
}

TEST_F(MngServices, ScriptedBoardOpensWritesAndClosesAFile) {
  const std::string path = dir + "scripted.txt";
  const std::string name = hex_of(path) + "00";
  char len[8];
  // Two hex digits make one byte, so the parameter length is half the text, with the terminator
  // "00" included.
  std::snprintf(len, sizeof len, "%.4x", unsigned(name.size() / 2));
  // An "after" line waits for the confirmation with that code. The script is fixed in advance, so
  // it counts on the first open giving handle 1. The write's length 000b is the nine-byte header
  // plus 6869, "hi".
  const std::string script =
      "# open, write once confirmed, close; a driver event meanwhile\n"
      "7005 0001 06 86 0040 00 00 00000000 00000000 " + std::string(len) + " " + name + "\n"
      "0003 0000 00 80 0000 00 00 00000000 00000000 0032 00 00 0003 8004 0000 0001a2f0 00000000 0000\n"
      "after 3005: 7009 0002 06 86 0040 00 00 00000000 00000000 000b 00000001 0001 0002 00 6869\n"
      "\n"
      "after 3009: 7006 0003 06 86 0000 00 00 00000000 00000000 0004 00000001\n";
  std::vector<sim::ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(sim::parse_mng_script(script, "t.mng", &lines, &error)) << error;
  // The comment and the blank line yield no entry, which leaves four messages.
  ASSERT_EQ(lines.size(), 4u);
  std::FILE* record = std::tmpfile();
  sim::play_mng_script(board(), lines, record);
  // The close asks for no confirmation, so an empty script queue does not show that the host has
  // handled it; the stream of handle 1 turning null does. The bound is 400 passes of 5 ms, two
  // seconds on the manual clock.
  for (int i = 0; i < 400 && (sim::mng_script_pending(board()) > 0 || host::mng_file(1)); ++i) {
    host::com_loop(nullptr);
    platform::advance_ms(5);
  }
  sim::stop_mng_script(board());
  EXPECT_EQ(slurp(path), "hi");
  EXPECT_EQ(ev(), "time 0001a2f0:\tDRIVER\t\tid 0003 Transmit Confirm (0)\n");
  // The keep bit 0040 is cleared in the confirmations and dst 86 becomes 06. The write returns its
  // header alone, without "hi".
  EXPECT_EQ(contents(record),
            "code 3005: 3005 0001 06 06 0000 00 00 00000000 00000000 0004 00000001\n"
            "code 3009: 3009 0002 06 06 0000 00 00 00000000 00000000 0009 00000001 00010002 00\n");
  EXPECT_EQ(host::mng_file(1), nullptr);  // closed, with no confirmation asked for
  std::fclose(record);
}

// The board names files; only regular files beneath the files root open.
TEST_F(MngServices, OpensStayBeneathTheRootAndTakeRegularFilesOnly) {
  const std::string root = dir + "root";
  ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/sub").c_str(), 0700), 0);
  const std::string outside = file("outside.txt", "secret");
  const std::string inside = root + "/in.txt";
  {
    std::FILE* f = std::fopen(inside.c_str(), "w");
    std::fputs("ok", f);
    std::fclose(f);
  }
  // This link has an absolute target beyond the root and must be refused, while the relative one
  // below stays inside and opens.
  ASSERT_EQ(::symlink(outside.c_str(), (root + "/out-link").c_str()), 0);
  ASSERT_EQ(::symlink("in.txt", (root + "/in-link").c_str()), 0);
  // A plain blocking open of a fifo waits for a peer, and there is none here, so the refusal has
  // to come without waiting.
  ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
  // Replaces the wider root from SetUp; `outside` lies in the temporary folder and is now beyond
  // the root.
  ASSERT_EQ(host::files_root_set(root.c_str(), nullptr), 0);
  const std::string up = "../" + outside.substr(outside.rfind('/') + 1);
  struct Case {
    std::string name;
    std::uint16_t type;
    int err;  // 0: opens
    const char* warning;
  } cases[] = {
      {"in.txt", 0x7004, 0, nullptr},
      {inside, 0x7003, 0, nullptr},
      {"in-link", 0x7004, 0, nullptr},
      {up, 0x7004, EXDEV, "outside the files root"},
      {"sub/../../x", 0x7005, EXDEV, "outside the files root"},
      {outside, 0x7004, EXDEV, "outside the files root"},
      {dir + "created-outside", 0x7005, EXDEV, "outside the files root"},
      {"out-link", 0x7005, EXDEV, "outside the files root"},
      {"/dev/tty", 0x7003, EXDEV, "outside the files root"},
      {"fifo", 0x7004, EINVAL, "not a regular file"},
      {"fifo", 0x7005, EINVAL, "not a regular file"},
      {".", 0x7004, EINVAL, "not a regular file"},
      {"missing", 0x7004, ENOENT, nullptr},
  };
  for (const Case& c : cases) {
    fresh_err();
    Bytes name(c.name.begin(), c.name.end());
    name.push_back(0);
    Reply r = request(c.type, name);
    EXPECT_EQ(r.status, c.err ? 1 : 0) << c.name;
    EXPECT_EQ(r.err_info, std::uint32_t(c.err)) << c.name;
    // The handle must be 0 exactly when the open fails.
    EXPECT_EQ(host::be32(r.param.data()) == 0, c.err != 0) << c.name;
    if (c.warning) {
      char want[32];
      std::snprintf(want, sizeof want, "file request %x (", c.type);
      EXPECT_NE(err().find(want), std::string::npos) << c.name << ": " << err();
      EXPECT_NE(err().find(c.warning), std::string::npos) << c.name << ": " << err();
    }
  }
  // The refused 0x7005 requests must neither alter the link's target nor create a new file outside
  // the root.
  EXPECT_EQ(slurp(outside), "secret");
  EXPECT_EQ(::access((dir + "created-outside").c_str(), F_OK), -1);
  EXPECT_EQ(slurp(inside), "ok");
}

// Run from the folder where the host keeps its files, the board reaches
// none of them (by any case or link) and no dot-file; the same names in a
// folder of the board's own are plain files.
TEST_F(MngServices, HostFilesAndDotNamesAreRefused) {
  const std::string home = dir + "home";
  ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((home + "/sub").c_str(), 0700), 0);
  char back[PATH_MAX];
  ASSERT_NE(::getcwd(back, sizeof back), nullptr);
  // The null root given below stands for the current folder, so the change of folder has to come
  // first.
  ASSERT_EQ(::chdir(home.c_str()), 0);
  std::FILE* log = std::fopen("vexil.ev", "w");
  std::FILE* trace = std::fopen("frames.pcapng", "w");
  std::fputs("entry\n", log);
  std::fflush(log);
  // The fixture's own stream is kept aside: TearDown closes whatever ev_file holds, so this one
  // must be back by then.
  std::FILE* keep_ev = host::ev_file;
  host::ev_file = log;
  // The trace is made known by its stream, and must then be refused both under its own name and
  // through sub/trace-link.
  host::files_protect(trace);
  for (const char* f : {"VEXILsw.hst", ".profile"}) std::fclose(std::fopen(f, "w"));
  ASSERT_EQ(::symlink("vexil.ev", "log-link"), 0);
  ASSERT_EQ(::symlink("../frames.pcapng", "sub/trace-link"), 0);
  ASSERT_EQ(::symlink(".profile", "profile-link"), 0);
  ASSERT_EQ(host::files_root_set(nullptr, nullptr), 0);
  struct Case {
    const char* name;
    std::uint16_t type;
    const char* warning;  // nullptr: opens
  } cases[] = {
      {"vexil.ev", 0x7005, "one of the host's own files"},
      {"VEXIL.ERR", 0x7005, "one of the host's own files"},
      {"vexilbug.HST", 0x7005, "one of the host's own files"},
      {"vexilsw.hst", 0x7004, "one of the host's own files"},
      {"gui.hst", 0x7005, "one of the host's own files"},
      {"GUI-20270101-120000.txt", 0x7005, "one of the host's own files"},
      {"log-link", 0x7003, "one of the host's own files"},
      {"sub/trace-link", 0x7005, "one of the host's own files"},
      {"frames.pcapng", 0x7004, "one of the host's own files"},
      {".bashrc", 0x7005, "a name beginning with a dot"},
      {".profile", 0x7004, "a name beginning with a dot"},
      {"sub/.ssh/authorized_keys", 0x7005, "a name beginning with a dot"},
      {"profile-link", 0x7005, "a name beginning with a dot"},
      {"sub/vexil.ev", 0x7005, nullptr},
      {"./plain.txt", 0x7005, nullptr},
  };
  for (const Case& c : cases) {
    fresh_err();
    Bytes name(c.name, c.name + std::strlen(c.name) + 1);
    Reply r = request(c.type, name);
    EXPECT_EQ(r.status, c.warning ? 1 : 0) << c.name;
    if (c.warning) {
      EXPECT_EQ(r.err_info, std::uint32_t(EACCES)) << c.name;
      char want[128];
      // The log quotes the name the board sent, not the file a link leads to.
      std::snprintf(want, sizeof want, "Warning: file request %x (%s) refused: %s\n", c.type, c.name, c.warning);
      EXPECT_EQ(err(), want) << c.name;
    }
  }
  // The board's files close first. Then the host has to let go of both streams before they are
  // closed here; with `log` still in ev_file, TearDown would close it a second time.
  host::mng_files_close();
  host::files_unprotect(trace);
  host::ev_file = keep_ev;
  std::fclose(log);
  std::fclose(trace);
  // These names are relative, so the checks come before the return to the old folder. The single
  // entry shows that no refused open emptied or extended the log.
  EXPECT_EQ(slurp("vexil.ev"), "entry\n");
  EXPECT_EQ(::access(".bashrc", F_OK), -1);
  // No such file existed when it was refused, so the name alone was enough, and the refusal
  // created nothing.
  EXPECT_EQ(::access("gui.hst", F_OK), -1);
  EXPECT_EQ(::access("sub/vexil.ev", F_OK), 0);
  ASSERT_EQ(::chdir(back), 0);
}

TEST_F(MngServices, OpenFilesAreCappedAndAClosedOneMakesRoom) {
  const std::string path = file("many", "x");
  std::vector<std::uint32_t> handles;
  // The same path is opened each time, so the cap counts open handles and not distinct files.
  for (int i = 0; i < host::kMaxBoardFiles; ++i) handles.push_back(open(path, 0x7004));
  Bytes name(path.begin(), path.end());
  name.push_back(0);
  Reply r = request(0x7004, name);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err_info, std::uint32_t(EMFILE));
  EXPECT_NE(err().find("refused: 64 files are open for the board"), std::string::npos) << err();
  // Any one of the open handles will do; giving it up makes room for exactly the open that
  // follows.
  EXPECT_EQ(request(0x7006, words(handles[10], 0)).status, 0);
  EXPECT_NE(open(path, 0x7004), 0u);
}
