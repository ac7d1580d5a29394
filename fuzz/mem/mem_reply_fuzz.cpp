// Fuzz target: arbitrary bytes as the monitor's dump and disassembly
// listings, and as text typed into the dump's word and character fields.
// Popups are answered at once. Every field must stay terminated inside its
// length, an accepted word must be four hexadecimal digits, and the
// character column must stay 16 characters.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debugger/mem.h"
#include "fuzz/inert_devices.h"
#include "fuzz/reply_lines.h"

namespace {

constexpr const char* kListing =
    "00001000  4142 4344 0001 7E7F  0000 0000 0000 0000  ABCD..~.........\n"
    "00001010  0000 0000 0000 0000  0000 0000 0000 0000  ................\n"
    "00001020  0000 0000 0000 0000  0000 0000 0000 0000  ................\n"
    "00001030  0000 0000 0000 0000  0000 0000 0000 0000  ................\n";
constexpr const char* kDasmListing =
    "00001000  303C 1234                              MOVE.W  #$1234,D0\n"
    "00001004  4E71                                   NOP\n"
    "00001006  4E71                                   NOP\n"
    "00001008  4E71                                   NOP\n"
    "0000100A  4E71                                   NOP\n"
    "0000100C  4E71                                   NOP\n"
    "0000100E  4E71                                   NOP\n"
    "00001010  4E71                                   NOP\n"
    "00001012  4E75                                   RTS\n";

void check_terminated(const char* data, int ofs, int len) {
  if (strnlen(data + ofs, std::size_t(len) + 1) > std::size_t(len)) std::abort();
}

void check_forms() {
  for (int i = 0; dbg::dump_fields[i].type; ++i)
    if (dbg::dump_fields[i].type & win::kItemField)
      check_terminated(dbg::dump_data, dbg::dump_fields[i].ofs, dbg::dump_fields[i].len);
  for (int k = 0; k < dbg::kDasmLines; ++k) {
    check_terminated(dbg::dasm_data, dbg::kDasmLine * k, 8);
    check_terminated(dbg::dasm_data, dbg::kDasmLine * k + dbg::kDasmText, dbg::kDasmTextLen);
  }
}

// A listing, either the input itself or (odd first byte) a good one with the
// rest of the input as (position, byte) changes, so that the parse gets deep.
std::string listing(const std::uint8_t* data, std::size_t size, const char* good) {
  if (size == 0 || !(data[0] & 1)) return std::string(reinterpret_cast<const char*>(data), size);
  std::string s = good;
  for (std::size_t i = 1; i + 1 < size; i += 2) s[data[i] % s.size()] = char(data[i + 1]);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::open_window_library(std::uint16_t(' '));
  dbg::reset_mem_state();

  std::string s = listing(data, size, kListing);
  fuzzdev::set_reply_lines(s.data(), s.size());
  dbg::dump_read_lines();
  check_forms();

  // The input typed into each word and character field in turn.
  const char* typed = reinterpret_cast<const char*>(data);
  for (int item = 1; item < 40 && size > 0; ++item) {
    const win::STRUCT_ITEM& it = dbg::dump_fields[item];
    if (!(it.type & win::kItemField) || (it.type & win::kItemReadOnly)) continue;
    const std::size_t from = std::size_t(item) * 3 % size;
    const std::size_t n = std::min<std::size_t>(it.len, size - from);
    std::memcpy(dbg::dump_data + it.ofs, typed + from, n);
    dbg::dump_data[it.ofs + n] = 0;
    dbg::treat_dump(win::kActChosen, item);
    check_forms();
    if (item % 10 != 9) {
      const char* w = dbg::dump_data + it.ofs;
      for (int i = 0; i < 4; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(w[i])) && w[i] != 0) std::abort();
    } else if (std::strlen(dbg::dump_data + it.ofs) != 16) {
      std::abort();
    }
  }

  s = listing(data, size, kDasmListing);
  fuzzdev::set_reply_lines(s.data(), s.size());
  dbg::dasm_read_lines();
  check_forms();
  fuzzdev::free_reply_lines();
  return 0;
}
