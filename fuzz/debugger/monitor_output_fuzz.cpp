// Fuzz target: hostwin's front end of the monitor's console output. Input
// bytes are chunks (a length byte, then the bytes) through check_output
// (notices, the echo of a command, the reply marker, the capture buffer);
// a length byte with its top bit set first makes the host expect the echo
// of a command; now and then the reply is split into lines (read_all).
// The capture buffer, the echo and every reply line stay inside their
// sizes and terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "fuzz/inert_devices.h"
#include "host/host.h"
#include "host/seam.h"
#include "session/session.h"

namespace {
void comm_failure() {}

void check_lines() {
  int k = 0;
  for (; k <= dbg::kMaxLines && dbg::lines[k]; ++k)
    if (std::strlen(dbg::lines[k]) > std::size_t(dbg::kLineLen)) std::abort();
  if (k > dbg::kMaxLines) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::open_window_library(std::uint16_t(' '));
  host::reset_state();
  dbg::reset_vexil_state();
  dbg::install_frontend();
  host::frontend.comm_failure = comm_failure;
  std::uint8_t chunk[256];
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t head = data[i++];
    const std::size_t n = std::min<std::size_t>(head & 0x7F, size - i);
    std::memcpy(chunk, data + i, n);
    i += n;
    if (head & 0x80) std::strcpy(dbg::expect_echo, "rd\r");
    dbg::check_output(chunk, int(n));
    if (dbg::board_out_i < 0 || dbg::board_out_i > dbg::MAX_OUTPUT) std::abort();
    if (dbg::board_output[dbg::board_out_i] != 0) std::abort();
    if (dbg::data_len < 0 || std::size_t(dbg::data_len) >= sizeof dbg::data) std::abort();
    if (strnlen(dbg::expect_echo, sizeof dbg::expect_echo) == sizeof dbg::expect_echo) std::abort();
    if (n % 7 == 3) {
      dbg::read_all();
      check_lines();
    }
  }
  dbg::read_all();
  check_lines();
  while (session::board_faults_pending()) session::show_board_faults();
  return 0;
}
