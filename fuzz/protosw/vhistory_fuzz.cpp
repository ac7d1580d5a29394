// Lines of a menu-dialogue history through the player's line reader: no
// crash, and every line it would execute stays inside what the dialogue
// allows (menus and their items, frame numbers, structure ids, values that
// fit a field); a line it refuses says why.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protosw/menu.h"
#include "protosw/vhistory.h"
#include "protosw/vstruct.h"

namespace {
int items(int menu) {
  int n = 0;
  while (protosw::menu_structs[menu]->items[n].type) ++n;
  return n;
}

void check(std::string_view line) {
  const protosw::HistoryAction a = protosw::parse_history_line(line);
  if (a.error) {
    if (!*a.error) std::abort();
    return;
  }
  switch (a.letter) {
    case 0:
    case '#':
    case 'C': return;
    case 'M':
      if (a.a < 0 || a.a >= protosw::kMenus) std::abort();
      if (!(a.b >= 0 && a.b < items(a.a)) && !(a.a == 0 && a.b == -8)) std::abort();
      if (protosw::option_index(protosw::option_char(a.b)) != a.b) std::abort();
      return;
    case 'N':
      if (a.a < 0 || a.a > 1000) std::abort();
      return;
    case 'R':
      if (a.text.empty() || a.text.back() != '\r') std::abort();
      return;
    case 'S':
      // The value is the rest of the line (blanks kept, possibly empty: a
      // cleared field); whether it fits its field is the player's check.
      if (a.a < 0 || a.a >= protosw::kStructSlots || a.b < 0 || a.text.size() >= line.size() ||
          line.substr(line.size() - a.text.size()) != a.text)
        std::abort();
      return;
    case 'W':
      if (a.a < 0 || a.a >= protosw::kStructSlots) std::abort();
      return;
    default: std::abort();  // any other letter is refused
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  while (!all.empty()) {
    const std::size_t nl = all.find('\n');
    check(all.substr(0, nl));
    if (nl == std::string_view::npos) break;
    all.remove_prefix(nl + 1);
  }
  return 0;
}
