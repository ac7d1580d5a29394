// Frame trace: which events become packets and how they are read, the
// pcapng blocks written for them, and the event log left as it is.
#include <string>
#include <vector>

#include "fixture.h"
#include "host/mng/pcap.h"

namespace {

using namespace mngtest;

// Feeds board events through the host's message handling and reads back the pcapng file it writes,
// comparing interfaces, packets and options. A test builds an event, wraps it with trace() and
// hands it to deliver(); the Pcap fixture has attached a temporary file beforehand, so file()
// returns what was traced. blocks() cuts that text into blocks, and packet() and options() take
// the bodies apart. The classification test calls the classifier directly and needs no file.
// Numbers in the pcapng blocks are read little-endian, while messages and the upper-PDU header are
// big-endian.
Bytes trace(const Ev& e) { return msg(Head{}, event(e)); }

// Each byte goes through uint8_t because char may be signed: 0xFC would otherwise widen to
// 0xFFFFFFFC and swamp the bytes above it. The caller must have four bytes from `at`.
std::uint32_t le32(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

struct Block {
  std::uint32_t type;
  std::string body;  // between the leading and the trailing length
};

// The file's blocks; a block whose two lengths differ or that runs past the
// end fails the test.
std::vector<Block> blocks(const std::string& file) {
  std::vector<Block> out;
  std::size_t at = 0;
  while (at < file.size()) {
    EXPECT_LE(at + 12, file.size());
    // Twelve bytes are the smallest block: type and two lengths. EXPECT only records the failure,
    // so this break is what keeps le32 inside the string.
    if (at + 12 > file.size()) break;
    const std::uint32_t len = le32(file, at + 4);
    EXPECT_EQ(len % 4, 0u);
    EXPECT_LE(at + len, file.size());
    // A length under 12 would make len - 12 wrap round, and a length of 0 would leave `at` in
    // place for ever.
    if (len < 12 || at + len > file.size()) break;
    EXPECT_EQ(le32(file, at + len - 4), len);
    out.push_back({le32(file, at), file.substr(at + 8, len - 12)});
    at += len;
  }
  return out;
}

// The options of a block from offset `at` of its body: (code, value) pairs.
std::vector<std::pair<int, std::string>> options(const std::string& body, std::size_t at) {
  std::vector<std::pair<int, std::string>> out;
  while (at + 4 <= body.size()) {
    const int code = std::uint8_t(body[at]) | std::uint8_t(body[at + 1]) << 8;
    const std::size_t len = std::uint8_t(body[at + 2]) | std::uint8_t(body[at + 3]) << 8;
    if (code == 0) break;
    out.emplace_back(code, body.substr(at + 4, len));
    // Values are padded to four bytes, but the stored length is not: the 27 characters of "board 0
    // channel 3 HDLC LAPB" move `at` on by 4 + 28.
    at += 4 + ((len + 3) & ~std::size_t(3));
  }
  return out;
}

struct Packet {
  std::uint32_t iface, caplen, origlen;
  std::string data;  // upper-PDU header and frame
  std::vector<std::pair<int, std::string>> opts;
};
Packet packet(const Block& b) {
  Packet p{le32(b.body, 0), le32(b.body, 12), le32(b.body, 16), b.body.substr(20, le32(b.body, 12)), {}};
  // Options follow the padded data: a caplen of 14 rounds up to 16, so they begin at 20 + 16 = 36.
  p.opts = options(b.body, 20 + ((p.caplen + 3) & ~3u));
  return p;
}

class Pcap : public MngLogs {
 protected:
  void SetUp() override {
    MngLogs::SetUp();
    trace_file_ = std::tmpfile();
    host::pcap_attach(trace_file_, "test");
  }
  void TearDown() override {
    // The host lets go of the trace before its stream is closed; the fixture opened that stream
    // and closes it itself.
    host::pcap_close();
    std::fclose(trace_file_);
    MngLogs::TearDown();
  }
  std::string file() { return contents(trace_file_); }
  std::FILE* trace_file_ = nullptr;
};

TEST(PcapClassify, FramesByModuleModeAndAddress) {
  struct Case {
    const char* name;
    std::uint8_t src, mode;
    std::uint16_t type;
    Bytes frame;
    const char* dissector;
    const char* protocol;  // null: none
    std::uint32_t direction;
  } cases[] = {
      {"LAPB command address sent", 0x00, 0, 0xC000, {0x01, 0x3f}, "lapb", nullptr, 2},
      {"LAPB response address received", 0x00, 0, 0x8001, {0x03, 0x73}, "lapb", nullptr, 1},
      {"LAPD two-byte address", 0x00, 0, 0x8004, {0x02, 0x81, 0x7f}, "lapd", nullptr, 2},
      {"LAPD address cut to one byte", 0x00, 0, 0x8008, {0x02}, "data", "HDLC", 1},
      {"HDLC, neither address", 0x00, 0, 0x8005, {0x05, 0x00}, "data", "HDLC", 2},
      {"LAPB address on a UART channel", 0x00, 1, 0x8001, {0x01, 0x3f}, "data", "UART", 1},
      {"BISYNC channel of the driver", 0x00, 3, 0xC002, {0x32, 0x32}, "data", "BISYNC", 0},
      {"unknown mode", 0x00, 7, 0x8001, {0x01}, "data", "SCC", 1},
      {"BISYNC module", 0x41, 0, 0x8001, {0x32, 0x02}, "data", "BISYNC", 1},
      {"DDCMP module", 0x51, 0, 0xC000, {0x81}, "data", "DDCMP", 2},
  };
  for (const Case& c : cases) {
    host::EVENT_INFO e{};
    e.src = c.src;
    // For a driver event (src 0) the dst byte carries the channel mode, which picks the protocol;
    // for src 0x41 and 0x51 the module decides.
    e.dst = c.mode;
    e.type = c.type;
    e.data_length = std::uint16_t(c.frame.size());
    EXPECT_TRUE(host::pcap_carries_frame(&e)) << c.name;
    const host::PcapFrame k = host::pcap_classify(&e, c.frame);
    EXPECT_STREQ(k.dissector, c.dissector) << c.name;
    EXPECT_STREQ(k.protocol, c.protocol) << c.name;
    EXPECT_EQ(k.direction, c.direction) << c.name;
  }
  host::EVENT_INFO none{};
  none.src = 0x01;  // LAPB primitives carry no frame of the channel
  none.data_length = 4;
  EXPECT_FALSE(host::pcap_carries_frame(&none));
  none.src = 0x00;
  // Back to the driver, whose events can carry frames, so that only the zero length is left to
  // refuse this one.
  none.data_length = 0;
  EXPECT_FALSE(host::pcap_carries_frame(&none));
}

TEST_F(Pcap, FrameEventIsOnePacketAndTheEventLogStaysTheSame) {
  deliver(trace({0x00, 0, 3, 0x8008, 6, 0x1a2f0, 0, 2, {0x01, 0x73}}));
  deliver(trace({0x01, 0x81, 1, 0x8008, 21, 0x2c410}));  // no frame: log only
  EXPECT_EQ(ev(),
            "time 0001a2f0:\tDRIVER\t\tid 0003 Rx error (0)\n Error Status: 6 (CRC error, Overrun)\n"
            " -> Data: 01 73 \n"
            "time 0002c410 LAPB --> LAPB mng id 0001 MDL_ERR_IND   (GARBAGE_IND  )\n");

  const auto b = blocks(file());
  // Section header, one interface, one packet: the LAPB primitive added nothing.
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].type, 0x0A0D0D0Au);
  // Reading the byte-order magic correctly through le32 shows the section is little-endian, which
  // the other reads depend on.
  EXPECT_EQ(le32(b[0].body, 0), 0x1A2B3C4Du);
  ASSERT_EQ(b[1].type, 1u);
  EXPECT_EQ(b[1].body[0], char(252));
  EXPECT_EQ(options(b[1].body, 8), (std::vector<std::pair<int, std::string>>{{2, "board 0 channel 3 HDLC LAPB"}}));
  ASSERT_EQ(b[2].type, 6u);
  const Packet p = packet(b[2]);
  EXPECT_EQ(p.iface, 0u);
  // The length is explicit because the header holds zero bytes: tag 12 and length 4, "lapb", then
  // a zero tag and length as the end, 2 + 2 + 4 + 4 = 12.
  const std::string head("\0\x0c\0\x04lapb\0\0\0\0", 12);
  EXPECT_EQ(p.data, head + "\x01\x73");
  EXPECT_EQ(p.origlen, p.caplen);
  ASSERT_EQ(p.opts.size(), 3u);
  EXPECT_EQ(p.opts[0], (std::pair<int, std::string>{2, std::string("\1\0\0\0", 4)})) << "received";
  EXPECT_EQ(p.opts[1].second, "board time 0001a2f0");
  EXPECT_EQ(p.opts[2].second,
            "time 0001a2f0:\tDRIVER\t\tid 0003 Rx error (0)\n Error Status: 6 (CRC error, Overrun)\n -> Data: 01 73 ");
}

TEST_F(Pcap, LongAndCutFramesAndOneInterfacePerChannelAndDissector) {
  Bytes frame(40, 0x55);
  frame[0] = 0x01;
  deliver(trace({0x00, 0, 1, 0xC000, 0, 1, 0, 40, frame}));  // 40 bytes said, 32 carried
  deliver(trace({0x00, 0, 1, 0xC000, 0, 2, 0, 2, {0x01, 0x3f}}));
  deliver(trace({0x00, 0, 1, 0x8001, 0, 3, 0, 3, {0x02, 0x81, 0x7f}}));
  deliver(trace({0x41, 0, 1, 0x8001, 0, 4, 0, 3, {0x32, 0x02, 0x41}}));
  // A message that ends inside the frame: only the bytes it holds.
  Bytes cut = trace({0x00, 0, 2, 0x8001, 0, 5, 0, 8, {0x01, 0x3f, 1, 2, 3, 4, 5, 6}});
  // The message is 20 header and 50 event bytes; 41 remain, namely the header, the 18 bytes of
  // event fields and three bytes of frame.
  cut.resize(cut.size() - 50 + 18 + 3);
  cut[18] = 0;
  cut[19] = 18 + 3;
  deliver(cut);

  std::vector<Packet> packets;
  std::vector<std::string> names;
  for (const Block& b : blocks(file())) {
    if (b.type == 6) packets.push_back(packet(b));
    if (b.type == 1) names.push_back(options(b.body, 8).at(0).second);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"board 0 channel 1 HDLC LAPB", "board 0 channel 1 HDLC LAPD",
                                             "board 0 BISYNC id 1", "board 0 channel 2 HDLC LAPB"}));
  ASSERT_EQ(packets.size(), 5u);
  const std::uint32_t lapb_head = 12;
  EXPECT_EQ(packets[0].caplen, lapb_head + 32);
  EXPECT_EQ(packets[0].origlen, lapb_head + 40);
  EXPECT_EQ(packets[1].iface, 0u);
  EXPECT_EQ(packets[2].iface, 1u);
  EXPECT_EQ(packets[3].iface, 2u);
  // The literal is split because \x04 and \x08 would swallow the hex digits d, a and B after them.
  // "BISYNC" is padded to eight bytes, giving 8 + 12 + 4 = 24.
  EXPECT_EQ(packets[3].data.substr(0, 24), std::string("\0\x0c\0\x04" "data\0\x21\0\x08" "BISYNC\0\0\0\0\0\0", 24));
  EXPECT_EQ(packets[4].caplen, lapb_head + 3);
  EXPECT_EQ(packets[4].origlen, lapb_head + 8);
}

TEST_F(Pcap, AChannelHasAnInterfacePerMode) {
  const Bytes frame{0x55, 0x56};
  // Mode 1 returns after 2 and 9 and must find its first interface again, hence 0, 1, 2, 0, 3.
  // Modes 9 and 5 have no protocol name, yet stay apart.
  for (std::uint8_t mode : {1, 2, 9, 1, 5})
    deliver(trace({0x00, mode, 3, 0x8001, 0, 1, 0, 2, frame}));
  std::vector<std::uint32_t> ifaces;
  std::vector<std::string> names;
  for (const Block& b : blocks(file())) {
    if (b.type == 6) ifaces.push_back(packet(b).iface);
    if (b.type == 1) names.push_back(options(b.body, 8).at(0).second);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"board 0 channel 3 UART", "board 0 channel 3 DDCMP",
                                             "board 0 channel 3 mode 9", "board 0 channel 3 mode 5"}));
  EXPECT_EQ(ifaces, (std::vector<std::uint32_t>{0, 1, 2, 0, 3}));
}

TEST(PcapOpen, UnwritablePathIsReported) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(host::pcap_open("/nonexistent-dir/trace.pcapng", "test"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("can't open trace file /nonexistent-dir/trace.pcapng"),
            std::string::npos);
  EXPECT_FALSE(host::pcap_on());
}

}  // namespace
