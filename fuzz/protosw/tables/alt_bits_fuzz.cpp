// The alternate-table trailer of a structure record comes from the board:
// any id and any bytes must leave every field's groups inside its table.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "protosw/tables/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int id = int(data[0]) - 8;  // a few ids below 0 and past the last
  tables::attach_alt_bits(id, std::span<const std::uint8_t>(data + 1, size - 1));
  if (const tables::STRUCTURE* st = tables::find_structure(id)) {
    const int n = tables::struct_num_fields(*st);
    for (int i = 0; i < n; ++i) {
      const tables::FIELD& f = st->fields[i];
      volatile std::uint32_t sink = 0;
      for (const tables::BIT& b : tables::field_bits(f)) sink = sink ^ b.mask;
    }
  }
  tables::reset_alt_bits();
  return 0;
}
