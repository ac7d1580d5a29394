// Serial lines reached over TCP: a COM port's name "tcp:HOST:PORT" (the
// line's bytes as they are) or "rfc2217:HOST:PORT" (telnet with the
// COM-PORT option, in front of a serial-device server). HOST may be a name,
// an IPv4 address or a bracketed IPv6 address.
#pragma once
#include <string>
#include <string_view>

namespace platform {

enum class LineKind { Device, Tcp, Telnet };

struct LineAddress {
  LineKind kind = LineKind::Device;
  std::string host, port;
};

// Tells a device path from a network line by its prefix.
LineKind line_kind(std::string_view name);
// Splits a network line's name; false with a message on a malformed one.
bool parse_line_address(std::string_view name, LineAddress* a, std::string* error);

// A connection made within timeout_ms: the socket (non-blocking, no send
// delay, keep-alive probes so that a vanished server is noticed), or -1 with
// one line naming host, port and the reason.
int tcp_connect(const LineAddress& a, int timeout_ms, std::string* error);

}  // namespace platform
