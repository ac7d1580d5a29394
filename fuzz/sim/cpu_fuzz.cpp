// Any code a program brings must end in a register display or a notice,
// never bring down the simulator: random words at the PC, run by GO.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static sim::Memory mem;
  static sim::Monitor mon;
  static bool attached = false;
  static std::string last;
  if (!attached) {
    mon.attach_memory(mem);
    mon.emit = [](std::string_view s) { last.assign(s); };
    attached = true;
  }
  mon.on_reset(0);
  mon.step(1000);
  for (std::size_t i = 0; i < size && i < 256; ++i) mem.write8(0x1000 + std::uint32_t(i), data[i]);
  for (std::size_t i = size; i < 256; ++i) mem.write8(0x1000 + std::uint32_t(i), 0x4E);  // TRAP #15 words
  mon.on_input("GO 1000\r", 1000);
  for (int k = 0; k < 2 && mon.running(); ++k) mon.step(1001 + k);
  if (mon.running()) mon.on_abort(2000);
  if (last.size() < 4 || last.compare(last.size() - 4, 4, "Q\b \b") != 0) __builtin_trap();
  return 0;
}
