// Arbitrary bytes from a board on the simulated card, read by the polling
// pass: packets of any length and code, truncated headers, management
// messages with any header. The host must never read or write out of bounds.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"

namespace {
int swallow(std::uint8_t* data, int len) {
  volatile std::uint8_t sink = 0;
  for (int i = 0; i < len; ++i) sink = sink ^ data[i];
  return 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One card for the whole run (its boards' memory is large); each input
  // starts on a freshly reset board.
  static sim::Board* board = [] {
    platform::use_manual_clock();
    auto backend = std::make_unique<sim::CardBackend>();
    sim::Board* b = backend->card(0x300).board(0);
    platform::ports_set(std::move(backend));
    return b;
  }();
  host::reset_state();
  host::frontend.check_output = swallow;
  char a0[] = "fuzz", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  board->reset_line();
  board->faults = sim::Faults{};
  host::pselect(0);
  board->send_raw(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 16 && board->has_output(); ++i) host::com_loop(nullptr);
  return 0;
}
