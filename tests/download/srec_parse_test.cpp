// The record parser on its own: what it takes out of a line, at the limits.
#include <gtest/gtest.h>

#include "download/download.h"

namespace {
using download::SrecKind;

// One SREC_LINE serves all rows, so a row expecting address 0 after a nonzero one, such as S0
// after S9 at 0x0400, also shows that parse_srec clears old fields.
TEST(ParseSrec, FieldsOfEachRecordType) {
  struct Case {
    const char* line;
    SrecKind kind;
    std::uint32_t address;
    // Data bytes only: in S113 the byte count 0x13 is 19 pairs, less 2 for the address and 1 for
    // the checksum, which leaves 16.
    int count;
  } cases[] = {
      {"S1131000000102030405060708090A0B0C0D0E0FXX", SrecKind::BadDigit, 0, 0},
      {"S1131000000102030405060708090A0B0C0D0E0F64", SrecKind::Data, 0x1000, 16},
      {"S2080A0B0C11223344FF", SrecKind::Data, 0x0A0B0C, 4},
      {"S30900010203AABBCCDDFF", SrecKind::Data, 0x00010203, 4},
      {"S70512345678FF\r", SrecKind::Start, 0x12345678, 0},
      {"S804ABCDEFFF", SrecKind::Start, 0xABCDEF, 0},
      {"S9030400F8", SrecKind::Start, 0x0400, 0},
      {"S00600004844521B", SrecKind::Ignored, 0, 0},
      {"S5030001FB", SrecKind::Count, 1, 0},
      {"S6040100020A", SrecKind::Count, 0x10002, 0},  // past 65,535 records
      {"S50200FD", SrecKind::BadCount, 0, 0},
      {"X1131000", SrecKind::NotSrec, 0, 0},
  };
  download::SREC_LINE r;
  for (const auto& c : cases) {
    download::parse_srec(c.line, &r);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.address, c.address) << c.line;
    EXPECT_EQ(r.count, c.count) << c.line;
  }
  download::parse_srec("S2080A0B0C11223344FF", &r);
  EXPECT_EQ(r.data[0], 0x11);
  EXPECT_EQ(r.data[3], 0x44);
}

TEST(ParseSrec, LongestLineTakenAndOneMore) {
  // 514 characters: S3, count 255, address, 250 data bytes, checksum (what
  // srec_cat -obs=250 and objcopy --srec-len=252 write).
  std::string line = "S3FF00000000";
  for (int i = 0; i < 250; ++i) line += "5A";
  line += "00";
  ASSERT_EQ(line.size(), 514u);
  download::SREC_LINE r;
  download::parse_srec(line, &r);
  EXPECT_EQ(r.kind, SrecKind::Data);
  EXPECT_EQ(r.count, 250);
  EXPECT_EQ(r.data[249], 0x5A);
  // Trailing blanks and CR do not count towards the limit: 516 characters are passed here and the
  // record is still taken.
  download::parse_srec(line + " \r", &r);
  EXPECT_EQ(r.kind, SrecKind::Data);
  // One more pair of digits makes 516. Extra pairs after the checksum are tolerated on shorter
  // lines, but not past the limit.
  download::parse_srec(line + "00", &r);
  EXPECT_EQ(r.kind, SrecKind::TooLong);
}

}  // namespace
