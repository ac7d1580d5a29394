// The script form of scripted management traffic: what parses, what is
// refused with its line number, and the record form read back as a script.
#include <gtest/gtest.h>

#include "sim/mng_script.h"

namespace {

TEST(MngScript, ParsesCodesHoldsAndGroups) {
  // A line without "code" takes its code from its first two bytes and keeps them in the data, so
  // the 7004 line gives six bytes. With "code 200:" the data holds just what follows the colon.
  std::vector<sim::ScriptLine> lines;
  std::string error;
  const char* text =
      "  # comment\n"
      "\n"
      "7004 00 01\t0203\r\n"
      "after 3004:code 200: 48 69\n"
      "after   f:  0001\n";
  ASSERT_TRUE(sim::parse_mng_script(text, "s", &lines, &error)) << error;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line, 3);
  EXPECT_FALSE(lines[0].waits);
  EXPECT_EQ(lines[0].packet.code, 0x7004);
  EXPECT_EQ(lines[0].packet.data, (std::vector<std::uint8_t>{0x70, 0x04, 0x00, 0x01, 0x02, 0x03}));
  EXPECT_TRUE(lines[1].waits);
  EXPECT_EQ(lines[1].after, 0x3004);
  EXPECT_EQ(lines[1].packet.code, 0x0200);
  EXPECT_EQ(lines[1].packet.data, (std::vector<std::uint8_t>{'H', 'i'}));
  // A short code is padded on the left: f becomes 0x000f.
  EXPECT_EQ(lines[2].after, 0x000f);
  EXPECT_EQ(lines[2].packet.code, 0x0001);
}

TEST(MngScript, BadLinesAreRefusedWithTheirNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"7004\n700 4\n", "s:2: odd number of hex digits in a group"},
      {"# x\n70zz\n", "s:2: not a hex digit: 'z'"},
      {"after 3004 7004\n", "s:1: after needs a code of 1-4 hex digits and a colon"},
      {"code 12345: 00\n", "s:1: code needs a code of 1-4 hex digits and a colon"},
      {"70\n", "s:1: a packet without \"code HHHH:\" needs at least its two type bytes"},
  };
  for (const auto& c : cases) {
    std::vector<sim::ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(sim::parse_mng_script(c.text, "s", &lines, &error)) << c.text;
    // The prefix is the name passed in plus a line number counted from 1.
    EXPECT_EQ(error, c.error);
  }
  std::vector<sim::ScriptLine> lines;
  std::string error;
  // A file that can't be opened has no line to blame, so the path and the system's error text
  // stand alone.
  EXPECT_FALSE(sim::load_mng_script("/no/such/script", &lines, &error));
  EXPECT_EQ(error, "/no/such/script: No such file or directory");
}

TEST(MngScript, RecordLineReadsBackAsTheSamePacket) {
  // Twenty header bytes, with the length 0005 at offset 18, then five parameter bytes, which print
  // as one group of four and a remainder.
  sim::Packet p{0x3008, {0x30, 0x08, 0, 1, 6, 6, 0, 0, 7, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 5, 9, 8, 7, 6, 5}};
  const std::string line = sim::format_packet_line(p);
  EXPECT_EQ(line, "code 3008: 3008 0001 06 06 0000 07 00 00000000 01020304 0005 09080706 05");
  std::vector<sim::ScriptLine> lines;
  std::string error;
  ASSERT_TRUE(sim::parse_mng_script(line, "r", &lines, &error)) << error;
  EXPECT_EQ(lines[0].packet.code, p.code);
  EXPECT_EQ(lines[0].packet.data, p.data);
}

}  // namespace
