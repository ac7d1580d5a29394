// A COM port's name as the user gives it: any text is either a network line
// split into a host and a decimal port that it spelled, or refused with a
// message, never an exception.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/netline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  platform::LineAddress a;
  std::string error;
  if (!platform::parse_line_address(name, &a, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (a.kind == platform::LineKind::Device || a.host.empty() || a.port.empty() || a.port.size() > 5) std::abort();
  if (name.find(a.host) == name.npos || name.substr(name.size() - a.port.size()) != a.port) std::abort();
  const unsigned long port = std::strtoul(a.port.c_str(), nullptr, 10);
  if (port < 1 || port > 65535) std::abort();
  return 0;
}
