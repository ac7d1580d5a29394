// The monitor's command lines come from the host: any text must get a reply
// that ends with the reply marker, never a crash or an overrun. Each input
// line starts with a byte that picks a command word, so that most lines
// reach a command's argument parsing (S-records too, behind LO and VE);
// running programs are cut off by abort.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_monitor.h"

namespace {
const char* const kWords[] = {"RD",   "RS ", "OF ",  "BR ",  "NOBR ", "MD ", "MM ",  "MS ",  "MA ",    "NOMA ",
                              "MAL",  "NOMAL", "MALS", "DC ", "GO ",  "GD ", "GN",   "GT ",  "T ",    "HE",
                              "",     ".",   "470sw", "X",   "BC ",  "BF ", "BM ",  "BS ",  "BV ",   "TC ",
                              "TT ",  "RM ", "MAE ", "DU ",  "LO ",  "VE ", "SD",   "MT ",  "RESET ", "S1",
                              "S2",   "S3",  "S9",   "+",    "-",    "^"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sim::Monitor& mon = fuzz_monitor();
  std::int64_t now = 1000;
  std::size_t i = 0;
  while (i < size) {
    std::string line = kWords[data[i++] % (sizeof kWords / sizeof kWords[0])];
    while (i < size && data[i] != '\n') line += char(data[i++]);
    ++i;
    mon.on_input(line + "\r", now);
    for (int k = 0; k < 3 && mon.running(); ++k) mon.step(now += 1);
    if (!mon.running() && !mon.wants_input()) mon.step(now += sim::kSignOnDelayMs);  // RESET signs on again
    if (mon.running()) mon.on_abort(now);
    if (mon.protocol_software().running()) mon.on_abort(now);  // "470sw" started it
    if (!ends_with_marker()) __builtin_trap();
  }
  return 0;
}
