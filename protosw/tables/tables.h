// Descriptor tables of every structure the board's protocol software sends:
// one STRUCTURE per structure id, one FIELD per value in message order, BIT
// groups for register fields and TRANSLATION names for numeric states.
// Shared by the host front end (forms, record lengths, conversions) and the
// simulator (it builds its records from the same layouts).
//
// Everything here is constant except the fields flagged kAltBits: their bit
// table is chosen by the board with every record and re-pointed through
// attach_alt_bits() — the one place that writes to these tables. It changes
// only a field's bit table and group count, never a length or a kind flag,
// so record lengths read from the tables hold whatever the board chose.
#pragma once
#include <cstdint>
#include <span>

namespace tables {

// FIELD.num_bits: kind flags over a 13-bit count.
constexpr std::uint16_t kTranslation = 0x8000;  // `translations` names the values
constexpr std::uint16_t kAltBits = 0x4000;      // bit table chosen by the board
constexpr std::uint16_t kHushBits = 0x2000;     // reserved kind, not shown
constexpr std::uint16_t kCountMask = 0x1FFF;

// STRUCTURE.num_fields: the count and the buffer-descriptor mark, which the
// host ignores.
constexpr std::uint16_t kFieldCountMask = 0x7FFF;
constexpr std::uint16_t kBufferDescriptors = 0x8000;

// Values of 1..8 bytes are numbers shown in hexadecimal; longer ones are text.
constexpr int kMaxNumberLength = 8;

struct BIT {
  const char *name;  // nullptr: unnamed group
  std::uint32_t mask;
  const char *help;  // nullptr: no help line
};

struct TRANSLATION {
  std::int16_t value;
  const char *str;  // all names of one table have the same width
};

struct FIELD {
  const char *name;  // label; may hold TABs (shown as blanks) or be empty
  std::uint8_t row;
  std::uint8_t col;
  std::uint16_t offset;  // inside the board's structure; not on the wire
  std::uint8_t length;
  std::uint16_t num_bits;
  // kTranslation set: `translations` holds (num_bits & kCountMask) names.
  // Otherwise `bits` holds (num_bits & kCountMask) groups, or is the
  // read-only marker (num_bits 0), or nullptr.
  const BIT *bits;
  const TRANSLATION *translations;
};

struct STRUCTURE {
  const char *name;  // window title
  std::uint16_t num_fields;
  const FIELD *fields;
};

// The read-only marker: a field with num_bits 0 and bits == read_only.
extern const BIT read_only[1];

constexpr int kStructAdrEntries = 113;  // ids 0..111, then null
constexpr int kBitAdrEntries = 37;      // indexes 0..35, then null
extern const STRUCTURE *const struct_adr[kStructAdrEntries];
extern const BIT *const bit_adr[kBitAdrEntries];

// A bit table known by name, with its number of groups.
struct BIT_TABLE {
  const char *name;
  const BIT *bits;
  std::uint16_t count;
};
// Every bit table of the descriptors, each once.
std::span<const BIT_TABLE> bit_tables();
// Groups of a table from bit_tables(); 0 for an unknown pointer.
int bit_table_count(const BIT *bits);

struct TRANSLATION_TABLE {
  const char *name;
  const TRANSLATION *entries;
  std::uint16_t count;
};
// Every translation table of the descriptors, each once.
std::span<const TRANSLATION_TABLE> translation_tables();

// Number of valid ids: the entries of struct_adr before its first null.
int num_structs();
// The descriptor of id, or nullptr for an unknown id.
const STRUCTURE *find_structure(int id);
// bit_adr[index] for 0..35, else nullptr.
const BIT *find_bit_adr(int index);

int struct_num_fields(const STRUCTURE &st);
std::span<const FIELD> struct_fields(const STRUCTURE &st);
// Sum of the field lengths: the data of a record and of a write.
int struct_data_bytes(const STRUCTURE &st);
// Fields flagged kAltBits; each adds an index/count byte pair to a received
// record, after the data.
int struct_alt_fields(const STRUCTURE &st);

bool field_is_number(const FIELD &f);  // 1..8 bytes, shown in hexadecimal
bool field_read_only(const FIELD &f);
bool field_has_translation(const FIELD &f);
bool field_has_alt_bits(const FIELD &f);
// The field's groups (empty for translations, the read-only marker, HUSH).
std::span<const BIT> field_bits(const FIELD &f);
std::span<const TRANSLATION> field_translations(const FIELD &f);
// The name of value in the field's translation table, or nullptr.
const char *find_translation(const FIELD &f, int value);

// Re-points the alternate-table fields of structure id from a received
// record's trailer: one (bit_adr index, group count) pair per such field, in
// field order. An index outside 0..35 leaves that field without groups; a
// count above the table's size is cut to it. Returns 0, or -1 for an unknown
// id or a trailer shorter than 2 bytes per alternate field (nothing changed).
int attach_alt_bits(int id, std::span<const std::uint8_t> trailer);
// Puts every alternate-table field back to its built-in table.
void reset_alt_bits();

}  // namespace tables
