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
  static bool once = [] {
    platform::use_manual_clock();
    return true;
  }();
  (void)once;
  host::reset_state();
  host::frontend.check_output = swallow;
  auto backend = std::make_unique<sim::CardBackend>();
  sim::Board& b = *backend->card(0x300).board(0);
  platform::ports_set(std::move(backend));
  char a0[] = "fuzz", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  b.send_raw(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int i = 0; i < 16 && b.has_output(); ++i) host::com_loop(nullptr);
  platform::ports_set(nullptr);
  return 0;
}
