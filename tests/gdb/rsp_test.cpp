// gdb's remote protocol against a fake board: the bytes gdb sends and the
// bytes it gets back, whole.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gdb/rsp.h"
#include "gdb/server.h"

namespace {

using gdb::Server;

// A board with 64 KiB of memory at 0x1000 and a register file.
struct FakeTarget : gdb::Target {
  // Valid addresses run from 0x1000 up to 0x10FFF; the tests use 0x20000 as one the board refuses.
  static constexpr std::uint32_t kBase = 0x1000, kSize = 0x10000;
  std::vector<std::uint8_t> mem = std::vector<std::uint8_t>(kSize);
  std::uint32_t regs[gdb::kNumRegs] = {};
  // Register writes, breakpoints, run control and monitor commands in the order they came.
  // Register reads and memory accesses are not logged.
  std::vector<std::string> calls;

  int read_registers(std::uint32_t (&r)[gdb::kNumRegs]) override {
    std::memcpy(r, regs, sizeof regs);
    return 0;
  }
  int write_register(int n, std::uint32_t v) override {
    calls.push_back("reg " + std::to_string(n) + "=" + gdb::hex32(v));
    regs[n] = v;
    return 0;
  }
  int read_memory(std::uint32_t a, std::uint8_t* out, std::size_t len) override {
    if (a < kBase || a >= kBase + kSize) return -1;
    // A read that starts inside memory is cut at its end: 4 bytes at 0x10FFE give 0x11000 -
    // 0x10FFE = 2, and the count returned tells the server so.
    const std::size_t n = std::min<std::size_t>(len, kBase + kSize - a);
    std::memcpy(out, mem.data() + (a - kBase), n);
    return int(n);
  }
  int write_memory(std::uint32_t a, const std::uint8_t* d, std::size_t len) override {
    // Unlike a read, a write must fit as a whole; otherwise nothing is stored.
    if (a < kBase || a + len > kBase + kSize) return -1;
    std::memcpy(mem.data() + (a - kBase), d, len);
    return 0;
  }
  int breakpoint(std::uint32_t a, bool insert) override {
    calls.push_back(std::string(insert ? "BR " : "NOBR ") + gdb::hex32(a));
    // An odd address is refused, but only after the call was logged.
    return a & 1 ? -1 : 0;
  }
  int resume(bool step) override {
    // Returns at once and the board never stops by itself: a test ends the run by calling
    // server.stopped().
    calls.push_back(step ? "T" : "GO");
    return 0;
  }
  void interrupt() override { calls.push_back("abort"); }
  int monitor_command(std::string_view cmd, std::string& out) override {
    calls.push_back("monitor " + std::string(cmd));
    // Filled in for the failing command too, so that a test can see output followed by an error.
    out = "D0 =00000000\r\n";
    return cmd == "bad" ? -1 : 0;
  }
  void kill() override { calls.push_back("kill"); }
};

struct Link {
  FakeTarget board;
  std::string sent;
  // Declared last because members are initialised in order and the server is built from board,
  // with a callback that appends to sent. The callback holds this, so a Link must stay where it
  // was made.
  Server server{board, [this](std::string_view s) { sent += s; }};
  // What the server answered to these bytes.
  std::string talk(std::string_view in) {
    // Leaves only the answer to these bytes. Tests that call output() or stopped() directly clear
    // sent themselves.
    sent.clear();
    server.input(in);
    return sent;
  }
};

// The framed packet, checksum computed here from its definition.
std::string pkt(std::string_view payload) {
  unsigned sum = 0;
  // The low byte of the sum, as two lower-case digits: "OK" is 4f + 4b = 9a, giving "$OK#9a".
  // Nothing is escaped here, so a payload with special bytes must come escaped already.
  for (char c : payload) sum += std::uint8_t(c);
  char b[4];
  std::snprintf(b, sizeof b, "%02x", sum & 0xFF);
  return "$" + std::string(payload) + "#" + b;
}

TEST(RspExchange, TableOfPackets) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"good packet acknowledged and answered", "$qAttached#8f", "+$1#31"},
      {"upper-case checksum digits", "$qAttached#8F", "+$1#31"},
      {"bad checksum refused, nothing done", "$qAttached#00", "-"},
      {"checksum not hex", "$qAttached#zz", "-"},
      {"the same packet again is taken", "$qAttached#00$qAttached#8f", "-+$1#31"},
      {"unknown packet: empty reply", pkt("qFrobnicate"), "+$#00"},
      {"unknown letter: empty reply", pkt("j"), "+$#00"},
      {"malformed m: error", pkt("m1000"), "+$E01#a6"},
      {"malformed address", pkt("mzz,4"), "+$E01#a6"},
      {"register out of range", pkt("p12"), "+$E01#a6"},
      {"P with a short value", pkt("P0=12"), "+$E01#a6"},
      {"G of the wrong length", pkt("G0011"), "+$E01#a6"},
      {"M whose data is not its length", pkt("M1000,2:aa"), "+$E01#a6"},
      {"over-long packet: error, then the next is served",
       "$" + std::string(gdb::kMaxPacket + 10, 'q') + "#" + [] {
         char b[4];
         // The right checksum for a run of equal letters, so that the packet is refused for its
         // length alone.
         std::snprintf(b, sizeof b, "%02x", unsigned((gdb::kMaxPacket + 10) * 'q') & 0xFF);
         return std::string(b);
       }() + "$qAttached#8f",
       "+$E01#a6+$1#31"},
      {"noise between packets ignored", "xyz\r\n$qAttached#8f", "+$1#31"},
      {"a packet cut short by a new start", "$qAtt$qAttached#8f", "+$1#31"},
      {"memory the board refuses", pkt("m20000,4"), "+$E01#a6"},
      {"read memory", "$m1000,4#8e", "+$4e714e75#06"},
      {"zero-length X probe", pkt("X1000,0:"), "+" + pkt("OK")},
      {"watchpoints are not offered", pkt("Z2,1000,4"), "+$#00"},
      {"stop reason before any run", pkt("?"), "+$S05#b8"},
      {"thread queries", pkt("qfThreadInfo") + pkt("qsThreadInfo") + pkt("qC") + pkt("Hg0"),
       "+" + pkt("m1") + "+" + pkt("l") + "+" + pkt("QC1") + "+" + pkt("OK")},
      {"vCont actions offered", pkt("vCont?"), "+" + pkt("vCont;c;C;s;S")},
      {"qSupported names the packet size", pkt("qSupported:multiprocess+;xmlRegisters=i386"),
       "+" + pkt("PacketSize=4000;QStartNoAckMode+;qXfer:features:read+")},
      {"unknown annex of qXfer", pkt("qXfer:features:read:other.xml:0,10"), "+" + pkt("E00")},
  };
  for (const auto& c : cases) {
    Link l;
    // These four bytes are the 4e714e75 that the "read memory" case expects.
    l.board.mem[0] = 0x4e;
    l.board.mem[1] = 0x71;
    l.board.mem[2] = 0x4e;
    l.board.mem[3] = 0x75;
    EXPECT_EQ(l.talk(c.in), c.out) << c.what;
    // No packet in the table may start the board, not even a refused one.
    EXPECT_FALSE(l.server.running()) << c.what;
  }
}

TEST(RspExchange, NakResendsTheLastReply) {
  Link l;
  EXPECT_EQ(l.talk("$qAttached#8f"), "+$1#31");
  // The packet alone is repeated, without a second '+', because no new packet came in.
  EXPECT_EQ(l.talk("-"), "$1#31");
  EXPECT_EQ(l.talk("+"), "");
}

TEST(RspExchange, NoAckModeDropsAcknowledgements) {
  Link l;
  // The request itself is still acknowledged; the mode takes effect from the next packet on.
  EXPECT_EQ(l.talk(pkt("QStartNoAckMode")), "+" + pkt("OK"));
  // The leading '+' is gdb's acknowledgement of that OK and must be swallowed quietly.
  EXPECT_EQ(l.talk("+$qAttached#8f"), "$1#31");
  EXPECT_EQ(l.talk("$qAttached#00"), "");  // a bad one is dropped without a '-'
  EXPECT_EQ(l.talk("-"), "");
  l.server.reset();  // the next gdb starts in ack mode
  EXPECT_EQ(l.talk("$qAttached#8f"), "+$1#31");
}

TEST(RspRegisters, ReadAndWrite) {
  Link l;
  l.board.regs[0] = 0x12345678;
  l.board.regs[gdb::kRegPc] = 0x1000;
  const std::string g = l.talk(pkt("g"));
  // '+', '$', 18 registers of 8 digits, then '#' and two checksum digits: 149 characters.
  ASSERT_EQ(g.size(), 1 + 1 + 18 * 8 + 3);
  EXPECT_EQ(g.substr(2, 8), "12345678");
  // Two characters of framing, then 8 digits for each register before it; the PC is number 17.
  EXPECT_EQ(g.substr(2 + 17 * 8, 8), "00001000");
  // Register numbers are hex on the wire: p11 asks for 17, the PC, and P10 below sets 16, the
  // status register.
  EXPECT_EQ(l.talk(pkt("p11")), "+" + pkt("00001000"));
  EXPECT_EQ(l.talk(pkt("P10=00002700")), "+" + pkt("OK"));
  // G writes only what differs from the board: d1, and ps back to what g showed.
  std::string all = g.substr(2, 18 * 8);
  // Digits 8 to 15 are register 1.
  all.replace(8, 8, "000000ff");
  // Drops the P10 write from the log, so that the comparison below sees only what G wrote.
  l.board.calls.clear();
  EXPECT_EQ(l.talk(pkt("G" + all)), "+" + pkt("OK"));
  EXPECT_EQ(l.board.calls, (std::vector<std::string>{"reg 1=000000ff", "reg 16=00000000"}));
}

TEST(RspMemory, WritesHexAndBinaryAndReadsPartly) {
  Link l;
  EXPECT_EQ(l.talk(pkt("M1002,2:abcd")), "+" + pkt("OK"));
  EXPECT_EQ(l.board.mem[2], 0xab);
  // Binary data: '#', '$', '}' and '*' arrive escaped.
  const std::string esc = std::string("X1004,4:") + "}\x03" + "}\x04" + "}]" + "}\x0a";
  // The byte after '}' is the real one xor 0x20: 03 becomes '#', 04 '$', ']' '}' and 0a '*'. The
  // length 4 counts the decoded bytes, not the eight that were sent.
  EXPECT_EQ(l.talk(pkt(esc)), "+" + pkt("OK"));
  EXPECT_EQ(std::string(l.board.mem.begin() + 4, l.board.mem.begin() + 8), "#$}*");
  // A read that runs past the end of memory gets what there is.
  EXPECT_EQ(l.talk(pkt("m10ffe,4")), "+" + pkt("0000"));
  EXPECT_EQ(l.talk(pkt("M20000,1:00")), "+$E01#a6");
}

TEST(RspMemory, CrcIsGdbsCrc32) {
  Link l;
  // The catalogued check value of this CRC (MPEG-2 parameters) over "123456789".
  std::memcpy(l.board.mem.data(), "123456789", 9);
  // The value goes out as eight digits, with its leading zero.
  EXPECT_EQ(l.talk(pkt("qCRC:1000,9")), "+" + pkt("C0376e6e7"));
  EXPECT_EQ(l.talk(pkt("qCRC:20000,9")), "+$E01#a6");
}

TEST(RspBreakpoints, BothKindsAreMonitorBreakpoints) {
  Link l;
  EXPECT_EQ(l.talk(pkt("Z0,1010,2") + pkt("Z1,1020,2") + pkt("z0,1010,2")),
            "+" + pkt("OK") + "+" + pkt("OK") + "+" + pkt("OK"));
  // Software and hardware breakpoints end in the same board call, and the length 2 is not passed
  // on.
  EXPECT_EQ(l.board.calls, (std::vector<std::string>{"BR 00001010", "BR 00001020", "NOBR 00001010"}));
  EXPECT_EQ(l.talk(pkt("Z0,1011,2")), "+$E01#a6");
}

TEST(RspRun, InterruptHoldsAndStopReplies) {
  Link l;
  // Only the acknowledgement: the reply to a run command is the later stop.
  EXPECT_EQ(l.talk(pkt("vCont;c")), "+");
  EXPECT_TRUE(l.server.running());
  l.sent.clear();
  l.server.output("hi\n");
  EXPECT_EQ(l.sent, pkt("O68690a"));
  // Ctrl-C aborts once; a packet sent meanwhile waits for the stop.
  EXPECT_EQ(l.talk("\x03\x03" + pkt("qAttached")), "+");
  l.sent.clear();
  l.server.stopped({false, gdb::kSigInt, 0});
  EXPECT_EQ(l.sent, "$S02#b5$1#31");
  EXPECT_EQ(l.board.calls, (std::vector<std::string>{"GO", "abort"}));
  // A step, and c with an address, which sets the PC first.
  EXPECT_EQ(l.talk(pkt("vCont;s:1;c")), "+");
  // This stop only ends the run, so that the next command is served and not held.
  l.server.stopped({});
  EXPECT_EQ(l.talk(pkt("c2000")), "+");
  l.sent.clear();
  l.server.stopped({true, 0, 0});
  EXPECT_EQ(l.sent, "$W00#b7");
  // Entries 0 and 1 are the GO and the abort from above.
  EXPECT_EQ(l.board.calls[2], "T");
  EXPECT_EQ(l.board.calls[3], "reg 17=00002000");
}

TEST(RspMonitor, OutputThenOk) {
  Link l;
  // One packet in, so one '+', though two packets come back.
  EXPECT_EQ(l.talk(pkt("qRcmd," + gdb::to_hex(std::string_view("rd")))),
            "+" + pkt("O" + gdb::to_hex(std::string_view("D0 =00000000\r\n"))) + pkt("OK"));
  EXPECT_EQ(l.board.calls.back(), "monitor rd");
  // 626164 is "bad" in hex, which the fake board refuses: its output still comes first, then the
  // error. The single digit below is not a whole byte and fails before the board is asked.
  EXPECT_EQ(l.talk(pkt("qRcmd,626164")).substr(0, 2), "+$");
  EXPECT_NE(l.sent.find("$E01#a6"), std::string::npos);
  EXPECT_EQ(l.talk(pkt("qRcmd,6")), "+$E01#a6");
}

TEST(RspFeatures, TargetDescriptionInPieces) {
  Link l;
  std::string xml;
  for (std::uint32_t off = 0;;) {
    char q[64];
    // Offset and length are both hex, so each request asks for up to 256 bytes.
    std::snprintf(q, sizeof q, "qXfer:features:read:target.xml:%x,100", unsigned(off));
    const std::string r = l.talk(pkt(q));
    ASSERT_GE(r.size(), 6u);
    // Cuts "+$" in front and "#xx" behind. What remains is 'm' (more follows) or 'l' (last piece)
    // and then the text; the size check above guarantees at least that letter.
    const std::string body = r.substr(2, r.size() - 5);
    xml += body.substr(1);
    // The next offset counts text only, without the letter.
    off += std::uint32_t(body.size() - 1);
    if (body[0] == 'l') break;
    ASSERT_EQ(body[0], 'm');
  }
  EXPECT_EQ(xml, gdb::kTargetXml);
}

TEST(RspSession, DetachAndKillEndIt) {
  Link l;
  EXPECT_EQ(l.talk(pkt("D")), "+" + pkt("OK"));
  EXPECT_TRUE(l.server.ended());
  Link k;
  // A kill is acknowledged but gets no reply packet, unlike the detach above.
  EXPECT_EQ(k.talk(pkt("k")), "+");
  EXPECT_TRUE(k.server.ended());
  EXPECT_EQ(k.board.calls, std::vector<std::string>{"kill"});
}

}  // namespace
