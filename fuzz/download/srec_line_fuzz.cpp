// Fuzz target: arbitrary bytes as one S-record line. The parser must stay
// inside the line and only ever hand out data that the line spelled.
#include <cstdlib>
#include <string>
#include <string_view>

#include "download/download.h"

namespace {

void check(std::string_view line) {
  // Trailing blanks and a CR are not part of the record.
  std::size_t size = line.size();
  while (size > 0 && (line[size - 1] == '\r' || line[size - 1] == ' ' || line[size - 1] == '\t')) --size;
  download::SREC_LINE rec;
  download::parse_srec(line, &rec);
  using download::SrecKind;
  if (rec.kind == SrecKind::Data) {
    // Type, count, at least a 2-byte address and the checksum surround the data.
    if (size < 4 + 2 * (std::size_t(rec.count) + 3) || size > download::kMaxLine) std::abort();
  } else if (rec.count != 0) {
    std::abort();
  }
  if (rec.kind == SrecKind::TooLong && size <= download::kMaxLine) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(std::string_view(reinterpret_cast<const char*>(data), size));
  // The same bytes spelled mostly as a record, so that random input reaches
  // the count and address rules: "S", a type digit, then hex digits (a byte
  // of 0xF0 or more stays as it is).
  if (size == 0) return 0;
  std::string line = "S";
  line += char('0' + data[0] % 10);
  for (std::size_t i = 1; i < size; ++i) line += data[i] < 0xF0 ? "0123456789ABCDEF"[data[i] & 15] : char(data[i]);
  check(line);
  return 0;
}
