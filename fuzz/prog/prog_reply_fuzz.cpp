// Fuzz target: arbitrary bytes as the monitor's breakpoint listing and as
// the disassembly lines the program window draws. Every breakpoint field
// must stay terminated inside its 8 characters, a count read must be 8
// hexadecimal digits, and drawing a line must stay inside its row.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debugger/prog.h"
#include "fuzz/inert_devices.h"
#include "fuzz/reply_lines.h"

namespace {
constexpr const char* kListing = "BREAKPOINTS\n00004024:00000000  00004026:00000003\n00001000 :5  2000\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::open_window_library(std::uint16_t(' '));
  dbg::reset_prog_state();
  std::string s(reinterpret_cast<const char*>(data), size);
  if (size > 0 && (data[0] & 1)) {  // a good listing with (position, byte) changes
    s = kListing;
    for (std::size_t i = 1; i + 1 < size; i += 2) s[data[i] % s.size()] = char(data[i + 1]);
  }
  fuzzdev::set_reply_lines(s.data(), s.size());
  dbg::bp_read_lines();
  for (int k = 0; k < dbg::kBreakpoints; ++k) {
    const char* a = dbg::bp_data + dbg::kBpEntry * k;
    if (strnlen(a, 9) > 8 || strnlen(a + 9, 9) > 8) std::abort();
    const std::size_t n = std::strlen(a + 9);
    if (n != 0 && n != 8) std::abort();
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(a[9 + i]))) std::abort();
  }

  // Each reply line drawn as a program line, in a window of the program
  // window's size (the PC unknown: nothing is asked of the monitor).
  static win::WIND* w = win::wopen(1, &dbg::prog_wi, " PROGRAM ", 49, 13, 80, 24);
  dbg::prog_win = w;
  for (int i = 0; dbg::lines[i] && i < 20; ++i) dbg::print_prog_line(1 + i % dbg::kProgLines, dbg::lines[i]);
  dbg::prog_win = nullptr;
  fuzzdev::free_reply_lines();
  return 0;
}
