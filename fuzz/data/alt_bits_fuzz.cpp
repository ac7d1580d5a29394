// The alternate-table trailer of a structure record comes from the board:
// any id and any bytes must leave every field's groups inside its table.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "target/data/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int id = int(data[0]) - 8;  // a few ids below 0 and past the last
  data::attach_alt_bits(id, std::span<const std::uint8_t>(data + 1, size - 1));
  if (const data::STRUCTURE* st = data::find_structure(id)) {
    const int n = data::struct_num_fields(*st);
    for (int i = 0; i < n; ++i) {
      const data::FIELD& f = st->fields[i];
      volatile std::uint32_t sink = 0;
      for (const data::BIT& b : data::field_bits(f)) sink = sink ^ b.mask;
    }
  }
  data::reset_alt_bits();
  return 0;
}
