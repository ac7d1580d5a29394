// The monitor's command lines come from the host: any text must get a reply
// that ends with the reply marker, never a crash or an overrun. An input is
// text, one command line per line (a dictionary of the command words helps
// the fuzzer build them); the lines run one after the other on one board.
// Memory starts as ILLEGAL instructions, so that a program the input starts
// stops within its first instructions instead of sliding through a
// megabyte of zeros; what still runs is cut off by abort.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_monitor.h"

namespace {

// Every word ILLEGAL, the reset vectors aside: the stack near the top and
// the start at 0x1000.
// The image is made once and copied in whole (a loop here would cost more
// than the commands).
void fill_memory(sim::Memory& mem) {
  static const std::vector<std::uint8_t> image = [&] {
    std::vector<std::uint8_t> v(mem.size());
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
      v[i] = 0x4A;
      v[i + 1] = 0xFC;
    }
    const std::uint8_t vectors[8] = {0x00, 0x0F, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00};
    std::memcpy(v.data(), vectors, sizeof vectors);
    return v;
  }();
  std::memcpy(mem.data(), image.data(), image.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fill_memory(fuzz_memory());
  sim::Monitor& mon = fuzz_monitor();
  std::int64_t now = 1000;
  std::size_t i = 0;
  while (i < size) {
    std::string line;
    while (i < size && data[i] != '\n') {
      if (data[i] != '\r') line += char(data[i]);
      ++i;
    }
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
