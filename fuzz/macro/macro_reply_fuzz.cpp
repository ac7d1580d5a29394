// Fuzz target: arbitrary bytes as the monitor's macro listing and as the
// display of one macro. Popups are answered at once. Every name title must
// stay eight characters, a name item is a button only with a name in it,
// and every body line must stay terminated inside its 69 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/macro.h"
#include "fuzz/inert_devices.h"

namespace {
// Lines split at line feeds and NULs, at most 132 characters each, as the
// reply parser leaves them.
std::vector<std::string> split(const char* s, std::size_t n) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < n; ++i) {
    if (s[i] == '\n' || s[i] == 0 || cur.size() == 132) {
      out.push_back(cur);
      cur.clear();
      if (s[i] == '\n' || s[i] == 0) continue;
    }
    cur += s[i];
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::open_window_library(std::uint16_t(' '));
  dbg::reset_macro_state();
  const auto lines = split(reinterpret_cast<const char*>(data), size);
  dbg::macro_read_names(lines);
  for (int k = 0; k < 8; ++k) {
    const win::STRUCT_ITEM& it = dbg::macro_items[k];
    if (std::strlen(it.title) != 8) std::abort();
    const bool named = std::strspn(it.title, " ") != 8;
    if ((it.type == win::kItemButton) != named) std::abort();
  }
  dbg::macro_read_body(lines);
  for (int k = 0; k < dbg::kMacroLines; ++k)
    if (strnlen(dbg::macro_e_data + dbg::kMacroLine * k, dbg::kMacroLine) > std::size_t(dbg::kMacroLine - 1)) std::abort();
  return 0;
}
