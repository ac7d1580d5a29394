// Re-pointing of alternate-table fields from a record's trailer: the one
// change the tables take at run time, and what a bad trailer must not do.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "protosw/tables/tables.h"

namespace {

class AltBits : public ::testing::Test {
 protected:
  void TearDown() override { tables::reset_alt_bits(); }
  static const tables::FIELD &field(int id, int k) { return tables::struct_adr[id]->fields[k]; }
};

TEST_F(AltBits, EachPairRepointsItsFieldInOrder) {
  // Receive descriptors of a UART channel: eight status words, UART layout.
  std::vector<std::uint8_t> trailer;
  for (int k = 0; k < 8; ++k) trailer.insert(trailer.end(), {21, 16});
  ASSERT_EQ(tables::attach_alt_bits(109, trailer), 0);
  for (int k = 2; k < 10; ++k) {
    EXPECT_EQ(field(109, k).bits, tables::bit_adr[21]);
    EXPECT_EQ(field(109, k).num_bits, tables::kAltBits | 16);
  }
  EXPECT_EQ(field(109, 0).num_bits, 0);  // the text lines keep their marker
  EXPECT_TRUE(tables::field_read_only(field(109, 0)));

  // SCC1: mode, events, mask, status — four pairs for four fields.
  const std::array<std::uint8_t, 8> scc = {2, 14, 4, 14, 27, 14, 32, 2};
  ASSERT_EQ(tables::attach_alt_bits(18, scc), 0);
  EXPECT_EQ(field(18, 0).bits, tables::bit_adr[2]);
  EXPECT_EQ(field(18, 3).bits, tables::bit_adr[4]);
  EXPECT_EQ(field(18, 4).bits, tables::bit_adr[27]);
  EXPECT_EQ(field(18, 5).bits, tables::bit_adr[32]);
  EXPECT_EQ(tables::field_bits(field(18, 5)).size(), 2u);
  EXPECT_EQ(field(18, 1).bits, nullptr);  // plain fields untouched

  // Another channel's table is its own.
  EXPECT_EQ(field(20, 0).bits, field(22, 0).bits);
  EXPECT_NE(field(20, 0).bits, field(18, 0).bits);
}

TEST_F(AltBits, BadTrailersStayInsideTheTables) {
  const tables::FIELD before = field(34, 0);
  // Index past the used entries (36 is the null end, 200 is far out): no groups.
  const std::array<std::uint8_t, 6> far = {36, 9, 200, 9, 13, 7};
  ASSERT_EQ(tables::attach_alt_bits(34, far), 0);
  EXPECT_TRUE(tables::field_bits(field(34, 0)).empty());
  EXPECT_TRUE(tables::field_bits(field(34, 1)).empty());
  EXPECT_TRUE(tables::field_has_alt_bits(field(34, 0)));  // still chosen per record
  EXPECT_EQ(tables::field_bits(field(34, 2)).size(), 7u);

  // More groups than the table has: cut to the table.
  const std::array<std::uint8_t, 6> many = {10, 255, 13, 255, 13, 0};
  ASSERT_EQ(tables::attach_alt_bits(34, many), 0);
  EXPECT_EQ(tables::field_bits(field(34, 0)).size(), static_cast<std::size_t>(tables::bit_table_count(tables::bit_adr[10])));
  EXPECT_EQ(tables::field_bits(field(34, 2)).size(), 0u);

  // Short trailer, unknown id: refused, nothing changed.
  const tables::FIELD now = field(34, 0);
  const std::array<std::uint8_t, 5> shorter = {0, 1, 0, 1, 0};
  EXPECT_EQ(tables::attach_alt_bits(34, shorter), -1);
  EXPECT_EQ(field(34, 0).bits, now.bits);
  EXPECT_EQ(field(34, 0).num_bits, now.num_bits);
  EXPECT_EQ(tables::attach_alt_bits(112, far), -1);
  EXPECT_EQ(tables::attach_alt_bits(-1, far), -1);

  // Structures without alternate fields take any trailer and stay as they are.
  EXPECT_EQ(tables::attach_alt_bits(42, {}), 0);

  tables::reset_alt_bits();
  EXPECT_EQ(field(34, 0).bits, before.bits);
  EXPECT_EQ(field(34, 0).num_bits, before.num_bits);
}

TEST_F(AltBits, ResetRestoresEveryBuiltInTable) {
  std::vector<const tables::BIT *> bits;
  std::vector<std::uint16_t> counts;
  std::vector<std::uint8_t> trailer(32, 35);
  for (int id = 0; id < tables::num_structs(); ++id)
    for (const tables::FIELD &f : tables::struct_fields(*tables::struct_adr[id]))
      bits.push_back(f.bits), counts.push_back(f.num_bits);
  for (int id = 0; id < tables::num_structs(); ++id) tables::attach_alt_bits(id, trailer);
  tables::reset_alt_bits();
  std::size_t i = 0;
  for (int id = 0; id < tables::num_structs(); ++id)
    for (const tables::FIELD &f : tables::struct_fields(*tables::struct_adr[id])) {
      EXPECT_EQ(f.bits, bits[i]) << id;
      EXPECT_EQ(f.num_bits, counts[i]) << id;
      ++i;
    }
}

}  // namespace
