// Names and connections of serial lines over TCP.
#include "platform/netline.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>


namespace platform {
namespace {

constexpr std::string_view kTcpPrefix = "tcp:";
constexpr std::string_view kTelnetPrefix = "rfc2217:";

// Keep-alive: the first probe after 10 s of silence, then every 5 s, the
// connection given up after 3 unanswered probes.
constexpr int kKeepIdleS = 10, kKeepIntervalS = 5, kKeepCount = 3;

// Real time even under a test's manual clock: the network does not wait for it.
std::int64_t real_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void tune(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
}

// One address: a non-blocking connect, finished within the time left.
// Returns the socket, or -1 with errno set (ETIMEDOUT when time ran out).
int connect_one(const addrinfo* ai, std::int64_t deadline) {
  int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return -1;
  if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  for (;;) {
    const std::int64_t left = deadline - real_ms();
    if (left <= 0) {
      ::close(fd);
      errno = ETIMEDOUT;
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int r = ::poll(&p, 1, int(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;  // the deadline check above ends it
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err == 0) return fd;
    ::close(fd);
    errno = err;
    return -1;
  }
}

}  // namespace

LineKind line_kind(std::string_view name) {
  if (name.substr(0, kTcpPrefix.size()) == kTcpPrefix) return LineKind::Tcp;
  if (name.substr(0, kTelnetPrefix.size()) == kTelnetPrefix) return LineKind::Telnet;
  return LineKind::Device;
}

bool parse_line_address(std::string_view name, LineAddress* a, std::string* error) {
  a->kind = line_kind(name);
  // A device path has no prefix to skip (and may be shorter than one).
  std::string_view rest;
  if (a->kind != LineKind::Device) rest = name.substr(a->kind == LineKind::Tcp ? kTcpPrefix.size() : kTelnetPrefix.size());
  const std::size_t colon = rest.rfind(':');
  std::string_view host = colon == std::string_view::npos ? std::string_view() : rest.substr(0, colon);
  std::string_view port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  bool port_ok = !port.empty() && port.size() <= 5;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') port_ok = false;
    value = value * 10 + unsigned(c - '0');
  }
  if (host.empty() || !port_ok || value == 0 || value > 65535) {
    if (error) *error = std::string(name) + ": not a network line (write tcp:HOST:PORT or rfc2217:HOST:PORT)";
    return false;
  }
  a->host = std::string(host);
  a->port = std::string(port);
  return true;
}

int tcp_connect(const LineAddress& a, int timeout_ms, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "cannot connect to " + a.host + " port " + a.port + ": " + why;
    return -1;
  };
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (int r = ::getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &list); r != 0)
    return fail(r == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(r));
  const std::int64_t deadline = real_ms() + timeout_ms;
  int fd = -1, err = 0;
  for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = connect_one(ai, deadline);
    if (fd < 0) err = errno;
    if (err == ETIMEDOUT) break;
  }
  ::freeaddrinfo(list);
  if (fd < 0) {
    if (err == ETIMEDOUT) return fail("no answer within " + std::to_string(timeout_ms / 1000) + " s");
    return fail(std::strerror(err));
  }
  tune(fd);
  return fd;
}

}  // namespace platform
