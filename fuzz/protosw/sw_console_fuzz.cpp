// Fuzz target: arbitrary console bytes of the board's protocol software,
// cut into packets, through the console decoder. Popups and prompts are
// answered with Enter at once; there is no board, so replies end after one
// pass. The collector must stay inside its buffer and in a state it can
// leave.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "session/session.h"
#include "fuzz/inert_devices.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "lib/win.h"
#include "protosw/vdifs.h"

namespace {
int failures = 0;
void comm_failure() { ++failures; }

void set_up() {
  fuzzdev::open_window_library(std::uint16_t('\r' | (28 << 8)));
  host::frontend.comm_failure = comm_failure;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  protosw::reset_vdifs_state();
  session::vexil_sw_run = 1;
  std::uint8_t packet[host::kPacketData];
  // Each packet: one length byte, then up to that many bytes.
  for (std::size_t i = 0; i < size;) {
    const std::size_t want = data[i];
    ++i;
    const std::size_t n = std::min(want, size - i);
    std::memcpy(packet, data + i, n);
    i += n;
    protosw::to_console(packet, int(n));
    // A record being collected is never complete or past its own length.
    if (protosw::data_type == protosw::kGuiRecord && protosw::struct_id != 0xFF &&
        protosw::data_len >= protosw::struct_len)
      std::abort();
    if (protosw::data_type != 0 && (protosw::data_type & 0xA0) != 0xA0) std::abort();
    if (protosw::data_type != protosw::kGuiRecord && protosw::data_len >= protosw::kDataBuf) std::abort();
  }
  // A board that falls silent in the middle of a message: stopping drops it.
  session::vexil_sw_run = 0;
  std::uint8_t end = 'x';
  protosw::to_console(&end, 1);
  if (protosw::data_type != 0 || protosw::struct_id != 0xFF) std::abort();
  // The forms go with their owner's reset; any popup left after them.
  protosw::reset_vdifs_state();
  while (win::win_list) win::wclose(win::win_list);
  return 0;
}
