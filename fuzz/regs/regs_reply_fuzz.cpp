// Fuzz target: arbitrary bytes as the monitor's register and offset-register
// listings, and as a typed SR mnemonic. Popups are answered at once. Every
// field must stay terminated inside its length, the stack-pointer titles
// must keep their form, and an accepted mnemonic must give an SR of four
// hexadecimal digits.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debugger/regs.h"
#include "debugger/ui.h"
#include "fuzz/inert_devices.h"
#include "fuzz/reply_lines.h"

namespace {
void set_up() { fuzzdev::open_window_library(std::uint16_t(' ')); }

constexpr const char* kListing =
    "PC =00001000 SR =2704=TR:OFF_S_7_..Z.. VBR =00000000\n"
    "SFC =5=SD DFC =5=SD USP =00008000 SSP*=00100000\n"
    "D0 =00000000 D1 =00000001 D2 =00000002 D3 =00000003\n"
    "D4 =00000004 D5 =00000005 D6 =00000006 D7 =00000007\n"
    "A0 =00000000 A1 =00000001 A2 =00000002 A3 =00000003\n"
    "A4 =00000004 A5 =00000005 A6 =00000006 A7 =00100000\n"
    "r0  =00000000          r1  =00000000         \n"
    "r2  =00000000          r3* =00000000         \n";

void check_terminated(const char* data, int ofs, int len) {
  if (strnlen(data + ofs, std::size_t(len) + 1) > std::size_t(len)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  dbg::reset_regs_state();
  const char* s = reinterpret_cast<const char*>(data);
  // An odd first byte: a good listing with the rest of the input as
  // (position, byte) changes, so that the parse gets deep.
  std::string edited;
  if (size > 0 && (data[0] & 1)) {
    edited = kListing;
    for (std::size_t i = 1; i + 1 < size; i += 2) edited[data[i] % edited.size()] = char(data[i + 1]);
    s = edited.data();
    size = edited.size();
  }
  fuzzdev::set_reply_lines(s, size);
  for (int i = 0; i < 26; ++i) dbg::reg_input_item(i);
  dbg::reg_update_derived();
  for (int i = 0; i < 26; ++i) check_terminated(dbg::reg_data, dbg::reg_items[i].ofs, dbg::reg_items[i].len);
  for (int i : {8, 9}) {
    const char* t = dbg::reg_items[i].title;
    if (std::strlen(t) != 4 || (t[3] != ' ' && t[3] != '*')) std::abort();
  }

  // The first 16 bytes typed as the SR mnemonic.
  std::snprintf(dbg::reg_data + 14, 17, "%.*s", int(size < 16 ? size : 16), s);
  dbg::reg_data[14 + (size < 16 ? size : 16)] = 0;
  char sr_before[5];
  std::memcpy(sr_before, dbg::reg_data + 9, 5);
  dbg::reg_update_sr();
  check_terminated(dbg::reg_data, 14, 16);
  if (std::memcmp(sr_before, dbg::reg_data + 9, 5) != 0)
    for (int i = 0; i < 4; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(dbg::reg_data[9 + i]))) std::abort();

  dbg::offset_read_lines(dbg::offset_data);
  for (int k = 0; k < 8; ++k) check_terminated(dbg::offset_data, 18 * k, 17);
  check_terminated(dbg::offset_data, 144, 1);
  fuzzdev::free_reply_lines();
  return 0;
}
