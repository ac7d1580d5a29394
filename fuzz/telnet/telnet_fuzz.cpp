// Bytes from a serial server through the telnet decoder, in two reads: no
// crash, never more line data than bytes came, answers that start with IAC
// and stay bounded by what came.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TelnetComPort t(size ? 1 + data[0] % 2 : 1);
  std::string line, reply;
  const std::size_t cut = size ? data[0] % (size + 1) : 0;
  t.receive(data, cut, &line, &reply);
  t.receive(data + cut, size - cut, &line, &reply);
  if (line.size() > size) std::abort();
  if (!reply.empty() && std::uint8_t(reply[0]) != platform::telnet::kIac) std::abort();
  // Each option can be refused once per direction; the settings (seven
  // sub-negotiations) follow each time the server takes COM-PORT again.
  const std::size_t settings = 7 * 8 + 3;
  if (reply.size() > 2 * 256 * 3 + (size / 3 + 1) * settings) std::abort();
  return 0;
}
