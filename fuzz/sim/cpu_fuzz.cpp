// Any code a program brings must end in a register display or a notice,
// never bring down the simulator: random words at the PC, run by GO.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sim::Monitor& mon = fuzz_monitor();
  sim::Memory& mem = mon.memory();
  for (std::size_t i = 0; i < size && i < 256; ++i) mem.write8(0x1000 + std::uint32_t(i), data[i]);
  for (std::size_t i = size; i < 256; ++i) mem.write8(0x1000 + std::uint32_t(i), 0x4E);  // TRAP #15 words
  mon.on_input("GO 1000\r", 1000);
  for (int k = 0; k < 2 && mon.running(); ++k) mon.step(1001 + k);
  if (mon.running()) mon.on_abort(2000);
  if (!ends_with_marker()) __builtin_trap();
  return 0;
}
