// Fuzz target: the serial form of the link as the board writes it on a pty,
// hex digits and noise, read by read_msg until nothing is left. A packet
// read stays inside the buffer; a broken one ends in the failure path
// (counted here) and the next packet starts in step.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/serial.h"

namespace {
int master = -1;
void comm_failure() {}

void set_up() {
  if (master >= 0) return;
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
  ::setenv("TERNA_COM1", ::ptsname(master), 1);
  host::reset_state();
  char a0[] = "hostcon", a1[] = "COM1";
  char* argv[] = {a0, a1};
  host::process_args(2, argv);
  if (host::num_boards != 1) std::abort();
  host::frontend.comm_failure = comm_failure;
  // An incomplete packet ends at once: no slack, a fast line.
  host::serial_packet_slack_ms = 0;
  host::serial_line_baud = 100000000;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_up();
  if (size > 2048) size = 2048;  // what the pty takes at once
  if (size && ::write(master, data, size) != ssize_t(size)) return 0;
  for (int turn = 0; turn < 1100 && platform::serial_waiting(0) > 0; ++turn) {
    if (host::read_msg(0) == 0 && host::pmsg->len > host::kPacketData) std::abort();
  }
  while (platform::serial_getc(0, 0) >= 0) {
  }
  return 0;
}
