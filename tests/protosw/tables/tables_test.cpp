// Checks of the descriptor tables against the record figures the board relies on:
// what a record of each id carries, the indexes, and the consistency of every
// bit group and translation table with the fields that use it.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <string>

#include "protosw/tables/tables.h"

namespace {

using tables::BIT;
using tables::FIELD;
using tables::STRUCTURE;

// Expected figures for one structure id. EveryIdHasItsPublishedFigures finds the structure by the
// row's own id and compares each column with what the table helpers work out from the descriptors,
// so a change to a descriptor has to be matched in its row.
struct StructCase {
  int id;
  // Compared with struct_num_fields, not with the raw num_fields, which also carries the
  // kBufferDescriptors flag.
  int fields;
  // Leaves out the trailer of alternate-table pairs. The console test adds two bytes per alternate
  // field, so id 1 carries 110 + 2 * 1 = 112 bytes behind its four-byte header.
  int data_bytes;
  // Fields whose bit table is chosen per record. Each takes one pair of trailer bytes, a bit_adr
  // index and a group count, so the 8 of id 109 use 16 bytes.
  int alt_fields;
  bool buffer_descriptors;
  // Compared character for character, blanks included, so a title edited in the tables must be
  // edited here as well.
  const char *title;
};

// One row per id: fields, data bytes, alternate-table fields, title.
constexpr StructCase kStructs[] = {
    {0, 13, 30, 0, false, "Driver Global Work Area"},
    {1, 42, 110, 1, false, "Channel Driver"},
    {2, 18, 40, 0, false, "BISYNC child"},
    {3, 46, 191, 0, false, "Transmit frame"},
    {4, 18, 89, 0, false, "Receive frame"},
    {5, 45, 182, 0, false, "Transmit frame"},
    {6, 17, 80, 0, false, "Receive frame"},
    {7, 8, 19, 0, false, "DMA registers"},
    {8, 7, 17, 0, false, "DMA registers"},
    {9, 6, 22, 0, false, "Memory Controller registers"},
    {10, 6, 24, 0, false, "Memory Controller registers"},
    {11, 6, 24, 0, false, "Memory Controller registers"},
    {12, 9, 18, 0, false, "Parallel I/O registers"},
    {13, 3, 8, 0, false, "Interrupt Controller registers"},
    {14, 4, 8, 0, false, "Interrupt Controller registers"},
    {15, 10, 20, 0, false, "Timer registers"},
    {16, 11, 18, 0, false, "Timer registers"},
    {17, 2, 8, 0, false, "SCC1 registers"},
    {18, 6, 11, 4, false, "SCC1 registers"},
    {19, 2, 8, 0, false, "SCC2 registers"},
    {20, 6, 11, 4, false, "SCC2 registers"},
    {21, 2, 8, 0, false, "SCC3 registers"},
    {22, 6, 11, 4, false, "SCC3 registers"},
    {23, 2, 8, 0, false, "SCC4 registers"},
    {24, 6, 11, 4, false, "SCC4 registers"},
    {25, 35, 88, 0, false, "HDLC parameter ram"},
    {26, 40, 94, 0, false, "UART parameter ram"},
    {27, 36, 96, 0, false, "ETHERNET parameter ram"},
    {28, 26, 68, 0, false, "ETHERNET parameter ram"},
    {29, 21, 52, 0, false, "SMC UART parameter ram"},
    {30, 8, 16, 0, false, "SMC GCI parameter ram"},
    {31, 20, 50, 0, false, "SMC TRANSPARENT parameter ram"},
    {32, 32, 80, 0, false, "BISYNC parameter ram"},
    {33, 10, 22, 0, false, "Communication Processor Commands"},
    {34, 3, 4, 3, false, "SMC registers"},
    {35, 3, 4, 3, false, "SMC register"},
    {36, 6, 18, 0, false, "Parallel Interface Port (PIP)"},
    {37, 4, 5, 0, false, "Serial Peripheral Interface"},
    {38, 15, 40, 0, false, "Sensrial Peripheral Interface RAM"},
    {39, 4, 6, 0, false, "Serial Channels Physical Interface"},
    {40, 4, 13, 0, false, "Serial Channels Physical Interface"},
    {41, 5, 14, 0, false, "DRAM Refresh"},
    {42, 10, 17, 0, false, "System Intergration Module"},
    {43, 5, 13, 0, false, "System Intergration Module"},
    {44, 3, 7, 0, false, "Serial DMA"},
    {45, 4, 16, 0, false, "Baudrate Generator"},
    {46, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 0-15) RXa route"},
    {47, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 16-31 ) RXa route"},
    {48, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 32-47) RXa route"},
    {49, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 48-63 ) RXa route"},
    {50, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 0-15) TXa route"},
    {51, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 16-31 ) TXa route"},
    {52, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 32-47) TXa route"},
    {53, 16, 32, 0, false, "One Multiplexed Channel with static frames(Entries 48-63 ) TXa route"},
    {54, 16, 32, 0, false, "One Multiplexed Channel with dynamic frames(Entries 0-15) RXa route"},
    {55, 16, 32, 0, false, "One Multiplexed Channel with dynamicframes(Entries 16-31 ) RXa route"},
    {56, 16, 32, 0, false, "One Multiplexed Channel with dynamic frames(Entries 0-15) Rxa Shadow"},
    {57, 16, 32, 0, false, "One Multiplexed Channel with dynamicframes(Entries 16-31 ) Rxa Shadow"},
    {58, 16, 32, 0, false, "One Multiplexed Channel with dynamic frames(Entries 0-15) TXa route"},
    {59, 16, 32, 0, false, "One Multiplexed Channel with dynamicframes(Entries 16-31 ) TXa route"},
    {60, 16, 32, 0, false, "One Multiplexed Channel with dynamic frames(Entries 0-15) Txa Shadow"},
    {61, 16, 32, 0, false, "One Multiplexed Channel with dynamicframes(Entries 16-31 ) Txa Shadow"},
    {62, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 0-15) RXa route"},
    {63, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 16-31 ) RXa route"},
    {64, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 0-15) RXb route"},
    {65, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 16-31 ) RXb route"},
    {66, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 0-15) TXa route"},
    {67, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 16-31 ) TXa route"},
    {68, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 0-15) TXb route"},
    {69, 16, 32, 0, false, "Two Multiplexed Channel with static frames(Entries 16-31 ) TXb route"},
    {70, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15) RXa route"},
    {71, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15 ) RXa Shadow"},
    {72, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15) RXb route"},
    {73, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15 ) RXb Shadow"},
    {74, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15) TXa route"},
    {75, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15 ) TXa Shadow"},
    {76, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15) TXb route"},
    {77, 16, 32, 0, false, "Two Multiplexed Channel with dynamic frames(Entries 0-15 ) TXb Shadow"},
    {78, 34, 127, 0, false, "FT CHILD"},
    {79, 4, 7, 0, false, "FT CHILD CONFIGURATION"},
    {80, 8, 28, 0, false, "FT BSS"},
    {81, 2, 8, 0, false, "FT CONFIGURATION"},
    {82, 8, 52, 0, false, "FT TRANSMIT"},
    {83, 5, 28, 0, false, "FT TRANSPARENT TRANSMIT"},
    {84, 24, 58, 0, false, "LAPB LINK"},
    {85, 5, 8, 0, false, "LAPB LINK Parameters"},
    {86, 11, 44, 0, false, "LAPB LINK Statistics"},
    {87, 8, 12, 0, false, "LAPB LINK CONFIGURATION"},
    {88, 1, 2, 0, false, "LAPB EVENT MASK"},
    {89, 16, 52, 0, false, "LAPB BSS"},
    {90, 5, 14, 0, false, "LAPB CONFIGURATION"},
    {91, 28, 66, 0, false, "LAPD LINK"},
    {92, 5, 8, 0, false, "LAPD LINK Parameters"},
    {93, 13, 52, 0, false, "LAPD LINK Statistics"},
    {94, 3, 4, 0, false, "LAPD LINK CONFIGURATION"},
    {95, 6, 10, 0, false, "ASSIGN LINK PARAMETERS"},
    {96, 1, 2, 0, false, "LAPD EVENT MASK"},
    {97, 20, 68, 0, false, "LAPD BSS"},
    {98, 5, 14, 0, false, "LAPD CONFIGURATION"},
    {99, 36, 85, 0, false, "X25 LOGICAL CHANNEL"},
    {100, 15, 50, 0, false, "X25 BSS"},
    {101, 13, 20, 0, false, "X25 LOGICAL CHANNEL CONFIGURATION"},
    {102, 14, 23, 0, false, "X25 INTERFACE STRUCTURE"},
    {103, 10, 15, 0, false, "X25 INTERFACE CONFIGURATION"},
    {104, 7, 20, 0, false, "X25 CONFIGURATION"},
    {105, 18, 58, 0, false, "X25 CALL PRIMITIVES"},
    {106, 13, 66, 0, false, "X25 CLEAR REQUEST"},
    {107, 9, 10, 0, false, "X25 REGISTRATION REQUEST"},
    {108, 11, 671, 0, false, "FT status zoom"},
    {109, 10, 184, 8, true, "Receive buffer descriptors"},
    {110, 10, 184, 8, true, "Transmit buffer descriptors"},
    {111, 5, 10, 0, false, "BiSync Configuration"},
};

// Expected table behind one bit_adr index. The index is what a record's trailer sends, so moving
// an entry would give a field the wrong groups without any lookup failing.
struct BitAdrCase {
  int index;
  // Name under which bit_tables() lists the table. The test gets from the bit_adr pointer back to
  // this name through bit_table_names.
  const char *table;
  int width;  // bits of the register the board points it at
};

// Several indexes may lead to one table: 1 and 26 both name Bhintr, 4 and 27 both Buintr. A check
// that the entries are distinct would therefore be wrong.
constexpr BitAdrCase kBitAdr[] = {
    {0, "Bhmode", 16},
    {1, "Bhintr", 16},
    {2, "Bumode", 16},
    {3, "Bemode", 16},
    {4, "Buintr", 16},
    {5, "Beintr", 16},
    {6, "Bdintr", 16},
    {7, "Bvintr", 16},
    {8, "Bbmode", 16},
    {9, "Bbintr", 16},
    {10, "Busmcr", 16},
    {11, "Bgsmcr", 16},
    {12, "Btsmcr", 16},
    {13, "Busmcev", 8},
    {14, "Bgsmcev", 8},
    {15, "Btsmcev", 8},
    {16, "Bhtx", 16},
    {17, "Bhrx", 16},
    {18, "Betx", 16},
    {19, "Berx", 16},
    {20, "Butx", 16},
    {21, "Burx", 16},
    {22, "Bbtx", 16},
    {23, "Bbrx", 16},
    {24, "Buccr", 16},
    {25, "Buchar", 16},
    {26, "Bhintr", 16},
    {27, "Buintr", 16},
    {28, "Bbintr", 16},
    {29, "Beintr", 16},
    {30, "Bdintr", 16},
    {31, "Bvintr", 16},
    {32, "BsccsU", 8},
    {33, "BsccsH", 8},
    {34, "BsccsB", 8},
    {35, "BsccsE", 8},
};

// Expected shape of one translation table, which maps a field's value to the text shown beside it.
struct TranslationCase {
  const char *table;
  // Must agree with the table's own count and with the count kept in the low bits of num_bits of
  // each field that uses the table.
  int entries;
  // Length of every string in the table, padding included. The form layout test measures entry 0
  // alone, so a longer string further down would escape its overlap check.
  int width;
};

// Rows are found by name, so their order is free, but their number must equal that of
// translation_tables().
constexpr TranslationCase kTranslations[] = {
    {"Tmodules", 6, 14},    {"Tdr_states", 7, 6},  {"Tlapb_states", 6, 20},
    {"Tlapd_states", 9, 19}, {"Tft_states", 10, 28}, {"Tlchan_st", 9, 35},
    {"Tst", 6, 37},          {"Tthroput", 11, 8},   {"Tpacktsz", 9, 9},
};

// Maps a group table's address back to its listed name. Fields and bit_adr hold bare pointers, so
// the address is the identity. Were one address listed twice, the later name would win;
// AllKnownOnceAndWithinLimits rules that out.
std::map<const BIT *, std::string> bit_table_names() {
  std::map<const BIT *, std::string> names;
  for (const tables::BIT_TABLE &t : tables::bit_tables()) names[t.bits] = t.name;
  return names;
}

// Bits of a field's value that its groups describe; an 8-byte buffer
// descriptor carries its groups in the 16-bit status word.
int group_width(const FIELD &f) { return f.length >= 8 ? 16 : f.length * 8; }

// Faults of one group table within a value of `width` bits, or "".
std::string group_faults(std::span<const BIT> groups, int width) {
  // Faults are gathered rather than returned at the first one, so a failing comparison with ""
  // prints all that is wrong with the table.
  std::string faults;
  // Union of the masks of the groups already passed.
  std::uint32_t seen = 0;
  for (std::size_t j = 0; j < groups.size(); ++j) {
    std::uint32_t m = groups[j].mask;
    std::string at = " group " + std::to_string(j);
    // An empty mask must leave the loop here: countr_zero(0) is 32, and shifting a 32-bit value by
    // 32 is undefined.
    if (m == 0) {
      faults += at + " empty";
      continue;
    }
    // Moves the lowest set bit to bit 0, so an unbroken run becomes 2^n - 1 and shares no bit with
    // its successor. Mask 0x70 gives 7, and 7 & 8 is 0; mask 0x50 gives 5, and 5 & 6 is 4, a
    // fault. A full 32-bit mask wraps to 0 on the + 1 and passes.
    std::uint32_t run = m >> std::countr_zero(m);
    if ((run & (run + 1)) != 0) faults += at + " not a single run";
    // The width test comes first because a shift by 32 would be undefined; at width 32 no mask can
    // lie outside anyway.
    if (width < 32 && (m >> width) != 0) faults += at + " outside the value";
    if (m & seen) faults += at + " overlaps an earlier group";
    // A null name is legal and marks a group without a label, which the form builder places
    // differently. An empty string would pass for a named group with nothing to show.
    if (groups[j].name != nullptr && groups[j].name[0] == '\0') faults += at + " empty name";
    // Added only after the overlap check, or each group would collide with itself.
    seen |= m;
  }
  return faults;
}

TEST(Structures, EveryIdHasItsPublishedFigures) {
  // With 112 rows here and 112 structures in the tables, a new id cannot be added without a row of
  // expected figures.
  ASSERT_EQ(std::size(kStructs), 112u);
  EXPECT_EQ(tables::num_structs(), 112);
  // The pointer array ends with a null entry one past the last id, and find_structure gives null
  // for that id as well as for a negative one.
  EXPECT_EQ(tables::struct_adr[112], nullptr);
  EXPECT_EQ(tables::find_structure(112), nullptr);
  EXPECT_EQ(tables::find_structure(-1), nullptr);
  for (const StructCase &c : kStructs) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    const STRUCTURE *st = tables::find_structure(c.id);
    // Must be an ASSERT, since the lines below dereference the pointer.
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st, tables::struct_adr[c.id]);
    EXPECT_STREQ(st->name, c.title);
    EXPECT_EQ(tables::struct_num_fields(*st), c.fields);
    EXPECT_EQ((st->num_fields & tables::kBufferDescriptors) != 0, c.buffer_descriptors);
    EXPECT_EQ(tables::struct_data_bytes(*st), c.data_bytes);
    EXPECT_EQ(tables::struct_alt_fields(*st), c.alt_fields);
  }
}

// Compares field table addresses, not contents: an equal copy of a table would fail.
TEST(Structures, SharedFieldTablesGiveOneLayout) {
  // The time-slot routing windows differ only in their titles; the short
  // frame views are the full ones without the frame number.
  for (int id = 47; id <= 77; ++id) EXPECT_EQ(tables::struct_adr[id]->fields, tables::struct_adr[46]->fields);
  // Ids 5 and 3 use one table and differ in field count, 45 against 46. The field cut off is the
  // nine-byte frame number, hence 182 data bytes against 191; ids 6 and 4 differ by the same nine.
  EXPECT_EQ(tables::struct_adr[5]->fields, tables::struct_adr[3]->fields);
  EXPECT_EQ(tables::struct_adr[6]->fields, tables::struct_adr[4]->fields);
  // The frame number has to stay last. A field appended behind it would bring the number into the
  // short view, whose count simply stops one earlier.
  EXPECT_STREQ(tables::struct_adr[3]->fields[45].name, "frame number");
}

TEST(Structures, LabelsAreEmptyOnlyOnTheTextRecords) {
  // Status zoom and buffer descriptors show bare lines of text.
  const std::set<int> bare = {108, 109, 110};
  for (int id = 0; id < tables::num_structs(); ++id) {
    for (const FIELD &f : tables::struct_fields(*tables::struct_adr[id])) {
      SCOPED_TRACE("id " + std::to_string(id));
      // Checks both directions: a missing label on an ordinary record fails, and so does a label
      // on one of the bare ones.
      EXPECT_EQ(f.name[0] == '\0', bare.count(id) == 1) << '"' << f.name << '"';
    }
  }
}

// Sorts each field into one kind, in this order: translated, read-only, plain number or text, bit
// groups. Each branch ends with a continue, so the checks further down may rely on the earlier
// kinds being gone. It expects the built-in tables, which is why the alternate-table tests reset
// them after each run.
TEST(Fields, KindsAreConsistent) {
  const auto names = bit_table_names();
  for (int id = 0; id < tables::num_structs(); ++id) {
    const STRUCTURE &st = *tables::struct_adr[id];
    for (std::size_t k = 0; k < tables::struct_fields(st).size(); ++k) {
      const FIELD &f = st.fields[k];
      SCOPED_TRACE("id " + std::to_string(id) + " field " + std::to_string(k) + " \"" + f.name + '"');
      // Strips the flags from the count: 0x8009 leaves 9.
      int count = f.num_bits & tables::kCountMask;
      EXPECT_EQ(f.num_bits & tables::kHushBits, 0);
      // A translated field holds no group table and cannot be an alternate field, so its value has
      // a single way of being shown.
      if (f.num_bits & tables::kTranslation) {
        EXPECT_EQ(f.bits, nullptr);
        ASSERT_NE(f.translations, nullptr);
        EXPECT_EQ(f.num_bits & tables::kAltBits, 0);
        EXPECT_TRUE(tables::field_is_number(f));
        continue;
      }
      EXPECT_EQ(f.translations, nullptr);
      // Left out before the table lookup below, because a read-only field need not have groups:
      // the frame number of id 3 has none.
      if (tables::field_read_only(f)) continue;
      if (f.bits == nullptr) {
        EXPECT_EQ(f.num_bits, 0);
        continue;
      }
      // A field with groups names a known table and shows all of it.
      ASSERT_EQ(names.count(f.bits), 1u) << "groups from no known table";
      // A count below the table's would hide groups, and one above it would read past the end.
      // Only a record's trailer may set a different count.
      EXPECT_EQ(count, tables::bit_table_count(f.bits)) << names.at(f.bits);
      EXPECT_TRUE(tables::field_is_number(f));
      // The groups must fit the field itself: a one-byte field allows masks up to 0xFF, a buffer
      // descriptor up to 0xFFFF.
      EXPECT_EQ(group_faults(tables::field_bits(f), group_width(f)), "") << names.at(f.bits);
    }
  }
}

TEST(Fields, ReadOnlyMarkerOnlyOnText) {
  // Frames and status lines are text; the processor's RAM data registers are
  // numbers the board alone changes.
  const std::set<std::string> ro_numbers = {"rmds", "rmdr", "rctr1", "rctr2", "rctr3", "rctr4"};
  for (int id = 0; id < tables::num_structs(); ++id) {
    for (const FIELD &f : tables::struct_fields(*tables::struct_adr[id])) {
      if (tables::field_read_only(f)) {
        // Works one way only: a read-only field must be text or a listed register, while text that
        // is not read-only passes.
        EXPECT_TRUE(!tables::field_is_number(f) || ro_numbers.count(f.name)) << id << " " << f.name;
      }
    }
  }
}

TEST(BitTables, AllKnownOnceAndWithinLimits) {
  // The local variable may share the namespace's name, since a name before :: is looked up among
  // namespaces and types only.
  auto tables = tables::bit_tables();
  EXPECT_EQ(tables.size(), 102u);
  std::set<std::string> names;
  std::set<const BIT *> ptrs;
  int largest = 0;
  std::string largest_name;
  for (const tables::BIT_TABLE &t : tables) {
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    // Distinct addresses are what make the reverse lookup in bit_table_names unambiguous.
    EXPECT_TRUE(ptrs.insert(t.bits).second) << t.name;
    EXPECT_GT(t.count, 0) << t.name;
    if (t.count > largest) largest = t.count, largest_name = t.name;
    // Width 32 turns off the outside-the-value check, as a table alone has no field to fit; the
    // field and bit_adr tests apply the real widths.
    EXPECT_EQ(group_faults({t.bits, t.count}, 32), "") << t.name;
  }
  EXPECT_EQ(largest, 18);
  EXPECT_EQ(largest_name, "Bbrg");
}

TEST(BitAdr, EveryIndexNamesItsTable) {
  const auto names = bit_table_names();
  ASSERT_EQ(std::size(kBitAdr), 36u);
  EXPECT_EQ(tables::bit_adr[36], nullptr);
  EXPECT_EQ(tables::find_bit_adr(36), nullptr);
  EXPECT_EQ(tables::find_bit_adr(-1), nullptr);
  for (const BitAdrCase &c : kBitAdr) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    const BIT *t = tables::find_bit_adr(c.index);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(names.count(t), 1u);
    EXPECT_EQ(names.at(t), c.table);
    // The bare pointer carries no length, so the group count is looked up from the address.
    EXPECT_EQ(group_faults({t, static_cast<std::size_t>(tables::bit_table_count(t))}, c.width), "");
  }
}

TEST(BitAdr, DefaultTablesOfAlternateFieldsAreBoardChoices) {
  // What an alternate field shows before the first record must be a layout
  // the board could have chosen, and fit the field.
  std::set<const BIT *> choices(tables::bit_adr, tables::bit_adr + 36);
  for (int id = 0; id < tables::num_structs(); ++id)
    for (const FIELD &f : tables::struct_fields(*tables::struct_adr[id]))
      if (tables::field_has_alt_bits(f)) {
        // The set is built from entries 0 to 35 without the null end, so an alternate field with
        // no default table fails here too.
        EXPECT_EQ(choices.count(f.bits), 1u) << id << " " << f.name;
        EXPECT_EQ(group_faults(tables::field_bits(f), group_width(f)), "") << id << " " << f.name;
      }
}

TEST(Translations, TablesMatchTheirFields) {
  auto tables = tables::translation_tables();
  ASSERT_EQ(tables.size(), std::size(kTranslations));
  std::map<const tables::TRANSLATION *, const tables::TRANSLATION_TABLE *> by_ptr;
  for (const TranslationCase &c : kTranslations) {
    SCOPED_TRACE(c.table);
    const tables::TRANSLATION_TABLE *t = nullptr;
    for (const auto &x : tables)
      if (std::string(x.name) == c.table) t = &x;
    ASSERT_NE(t, nullptr);
    // Only tables named in kTranslations get in, so the field loop below also catches a field that
    // points to any other table.
    by_ptr[t->entries] = t;
    EXPECT_EQ(t->count, c.entries);
    std::set<int> values;
    for (int i = 0; i < t->count; ++i) {
      EXPECT_EQ(std::string(t->entries[i].str).size(), static_cast<std::size_t>(c.width)) << i;
      // A value listed twice would leave find_translation with two texts for one number.
      EXPECT_TRUE(values.insert(t->entries[i].value).second) << "value twice: " << t->entries[i].value;
    }
  }
  for (int id = 0; id < tables::num_structs(); ++id)
    for (const FIELD &f : tables::struct_fields(*tables::struct_adr[id]))
      if (tables::field_has_translation(f)) {
        // Must stop the test on failure: by_ptr[] would insert a null pointer for an unknown
        // table, and the next line would dereference it.
        ASSERT_EQ(by_ptr.count(f.translations), 1u) << id << " " << f.name;
        EXPECT_EQ(f.num_bits & tables::kCountMask, by_ptr[f.translations]->count) << id << " " << f.name;
      }
}

// Pins a few num_bits words as literal numbers, so that a change in the flag constants shows up
// even where the tables and helpers still agree with each other.
TEST(Fields, WrittenOutFlagsAndLookups) {
  const FIELD &state = tables::struct_adr[99]->fields[6];
  EXPECT_EQ(state.num_bits, 0x8009);
  EXPECT_EQ(tables::field_translations(state).size(), 9u);
  EXPECT_TRUE(tables::field_bits(state).empty());
  EXPECT_STREQ(tables::find_translation(state, 3), "Call collision-p5                  ");
  // The table has nine entries but none for the value 9, and the lookup answers null rather than a
  // neighbouring text. A field without translations gives null as well.
  EXPECT_EQ(tables::find_translation(state, 9), nullptr);
  EXPECT_EQ(tables::find_translation(tables::struct_adr[99]->fields[0], 0), nullptr);

  EXPECT_EQ(tables::struct_adr[42]->fields[0].num_bits, 0x000A);
  // Alternate flag with a default of three groups. A trailer pair of 32, 2 lowers the count to
  // two, as the alternate-table test shows.
  EXPECT_EQ(tables::struct_adr[18]->fields[5].num_bits, 0x4003);
  EXPECT_EQ(tables::struct_adr[109]->fields[2].num_bits, 0x4010);
  // The built-in choice for receive descriptors is index 17, Bhrx; it holds until a trailer names
  // another, such as 21 for a UART channel.
  EXPECT_EQ(tables::find_bit_adr(17), tables::struct_adr[109]->fields[2].bits);

  // Nine bytes of text, the difference between the full and the short frame views.
  const FIELD &number = tables::struct_adr[3]->fields[45];
  EXPECT_EQ(number.length, 9);
  EXPECT_FALSE(tables::field_is_number(number));
  EXPECT_TRUE(tables::field_read_only(number));
  EXPECT_TRUE(tables::field_bits(number).empty());
}

}  // namespace
