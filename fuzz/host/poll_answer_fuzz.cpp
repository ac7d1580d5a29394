// Fuzz target: the answer to the board's console polls, as the polling pass
// sends it (text, or a structure record whose length travels inside it), to
// the simulated board on the in-process card. Input bytes are answers, each
// a length byte and its bytes; an answer beginning with 0xA6 is a record
// with whatever length field it carries. Nothing may be sent past the
// answer or the packet buffer, and the length field goes out in board order.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/simulated_card.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"

namespace {
int failures = 0;
void comm_failure() { ++failures; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::use_simulated_card();
  host::reset_state();
  host::frontend.comm_failure = comm_failure;
  char a0[] = "hostwin", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  // As large as any record the length field can name, so that the send
  // itself is what is checked.
  static char answer[0x10000 + 4];
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = std::min<std::size_t>(data[i], size - i - 1);
    ++i;
    std::memset(answer, 0, 64);
    std::memcpy(answer, data + i, n);
    answer[n] = 0;
    i += n;
    std::uint8_t field[2];
    std::memcpy(field, answer + 2, 2);
    platform::advance_ms(25);  // the board polls every 20 ms
    host::com_loop(answer);
    if (std::uint8_t(answer[0]) == 0xA6 && host::console_polled) {
      // The first send left the field in board order in the answer.
      std::uint16_t host_order;
      std::memcpy(&host_order, field, 2);
      if (std::uint8_t(answer[2]) != std::uint8_t(host_order >> 8) || std::uint8_t(answer[3]) != std::uint8_t(host_order))
        std::abort();
    }
  }
  return 0;
}
