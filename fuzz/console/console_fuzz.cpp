// Fuzz target: the console host's side of the board's console. Input bytes
// are chunks (a length byte, then the bytes): console output through
// console_out, or, with the length's top bit, keys typed into the key
// queue; after each chunk a console poll is answered and the pending
// commands are taken. The target stays a board of the command line, the
// cursor stays in the window, an answer holds no control key and fits the
// packet.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/hostcon.h"
#include "fuzz/simulated_card.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"

namespace {
void comm_failure() {}


bool control_key(std::uint8_t c) { return c == 1 || c == 12 || c == 18 || c == 20 || c == 24 || c == 25; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::use_simulated_card();
  host::reset_state();
  con::reset_console();
  host::frontend.comm_failure = comm_failure;
  char a0[] = "hostcon", a1[] = "300", a2[] = "0", a3[] = "1";
  char* argv[] = {a0, a1, a2, a3};
  host::process_args(4, argv);
  std::uint8_t chunk[256];
  for (std::size_t i = 0; i < size;) {
    const bool keys = data[i] & 0x80;
    const std::size_t n = std::min<std::size_t>(data[i] & 0x7F, size - i - 1);
    ++i;
    std::memcpy(chunk, data + i, n);
    i += n;
    for (std::size_t k = 0; k < n; ++k)
      if (chunk[k] == 0x81) chunk[k] = 0x80;  // 0x81 ends the program
    if (keys) {
      for (std::size_t k = 0; k < n; ++k) con::queue_key(char(chunk[k]));
    } else {
      con::console_out(chunk, int(n));
    }
    if (!host::board_configured(host::TargetBoard)) std::abort();
    if (con::win.wherex() < 1 || con::win.wherex() > con::kWinCols + 1 || con::win.wherey() < 1 ||
        con::win.wherey() > con::kWinRows)
      std::abort();
    const int len = con::console_answer();
    if (len < 0 || len > host::kPacketData) std::abort();
    for (int k = 0; k < len; ++k)
      if (control_key(host::pmsg->data[k])) std::abort();
    // The commands a board's bytes can reach; the shell and exit are the user's.
    con::pending[con::kShell] = con::pending[con::kExit] = false;
    con::take_pending();
  }
  return 0;
}
