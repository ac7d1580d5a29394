// The network line's connection layer: what a serial server sends on a
// raw TCP line (COM1) and on an RFC 2217 telnet line (COM2) is read through
// the port's buffer, and what the host writes goes out escaped. A raw line
// passes the bytes exactly; a telnet line never yields more data than came,
// and its answers and the host's bytes reach the server. The first input
// byte picks the line and how the rest is cut into the server's writes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/serial.h"

namespace {

struct Server {
  int fd[2] = {-1, -1};  // the server's end of COM1 and COM2
};

// One listening socket; both lines connect to it once and stay (an open
// costs a negotiation time-out, far too long to pay per input).
Server& server() {
  static Server s = [] {
    Server s;
    const int l = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (l < 0 || ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 4) != 0 ||
        ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      std::abort();
    const std::string port = std::to_string(ntohs(a.sin_port));
    ::setenv("TERNA_COM1", ("tcp:127.0.0.1:" + port).c_str(), 1);
    ::setenv("TERNA_COM2", ("rfc2217:127.0.0.1:" + port).c_str(), 1);
    for (int i = 0; i < 2; ++i) {
      std::string why;
      if (platform::serial_open(i, 1, &why) != 0) std::abort();
      s.fd[i] = ::accept4(l, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (s.fd[i] < 0) std::abort();
      const int one = 1;  // a serial server sends what it has at once, as the host does
      ::setsockopt(s.fd[i], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ::close(l);
    return s;
  }();
  return s;
}

// What the host sent the server so far (telnet answers, the host's bytes).
std::string from_host(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, std::size_t(n));
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Server& s = server();
  if (size == 0) return 0;
  const int port = data[0] & 1;
  const std::size_t chunk = 1 + (data[0] >> 1) % 64;
  ++data;
  --size;
  if (size > 4096) size = 4096;  // what the port's buffer holds
  from_host(s.fd[port]);
  std::string got;
  for (std::size_t at = 0; at < size; at += chunk) {
    const std::size_t n = at + chunk < size ? chunk : size - at;
    if (::send(s.fd[port], data + at, n, MSG_NOSIGNAL) != ssize_t(n)) std::abort();
    // A raw line has all of it at once; a telnet line may hold back half a command.
    for (int c; (c = platform::serial_getc(port, port == 0 ? 1000 : 0)) >= 0;) {
      got += char(c);
      if (port == 0 && got.size() == at + n) break;
    }
  }
  // The telnet decoder may hold a byte back for the next input (a carriage
  // return before its NUL): its counts are kept over the whole run.
  static std::size_t telnet_sent = 0, telnet_got = 0;
  if (port == 0 && got != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
  if (port == 1 && (telnet_got += got.size()) > (telnet_sent += size)) std::abort();
  // The host's bytes leave escaped and arrive whole (0xFF doubled on telnet).
  const int sent = platform::serial_write(port, reinterpret_cast<const char*>(data), int(size < 256 ? size : 256));
  if (sent != int(size < 256 ? size : 256)) std::abort();
  from_host(s.fd[port]);
  return 0;
}
