// Arbitrary bytes from gdb into the protocol server over a small fake
// board: packets of any content and length, bad checksums, interrupts, in
// any state (running or not). Nothing may read or write out of bounds, and
// every reply must be a well-formed packet.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "gdb/server.h"

namespace {

struct Board : gdb::Target {
  std::uint8_t mem[256] = {};
  std::uint32_t regs[gdb::kNumRegs] = {};
  int read_registers(std::uint32_t (&r)[gdb::kNumRegs]) override {
    std::memcpy(r, regs, sizeof regs);
    return 0;
  }
  int write_register(int n, std::uint32_t v) override {
    if (n < 0 || n >= gdb::kNumRegs) __builtin_trap();
    regs[n] = v;
    return 0;
  }
  int read_memory(std::uint32_t a, std::uint8_t* out, std::size_t len) override {
    if (a >= sizeof mem) return -1;
    const std::size_t n = std::min<std::size_t>(len, sizeof mem - a);
    std::memcpy(out, mem + a, n);
    return int(n);
  }
  int write_memory(std::uint32_t a, const std::uint8_t* d, std::size_t len) override {
    if (a >= sizeof mem || len > sizeof mem - a) return -1;
    std::memcpy(mem + a, d, len);
    return 0;
  }
  int breakpoint(std::uint32_t a, bool) override { return a & 1 ? -1 : 0; }
  int resume(bool) override { return 0; }
  void interrupt() override {}
  int monitor_command(std::string_view cmd, std::string& out) override {
    out.assign(cmd);
    return 0;
  }
  void kill() override {}
};

// Every reply is '+', '-' or a framed packet with a right checksum.
void check(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '+' || s[i] == '-') {
      ++i;
      continue;
    }
    if (s[i] != '$') __builtin_trap();
    const auto hash = s.find('#', i);
    if (hash == std::string_view::npos || hash + 2 >= s.size() + 0 || hash + 3 > s.size()) __builtin_trap();
    const std::string_view body = s.substr(i + 1, hash - i - 1);
    char cs[3];
    std::snprintf(cs, sizeof cs, "%02x", gdb::checksum(body));
    if (s.substr(hash + 1, 2) != cs) __builtin_trap();
    i = hash + 3;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Board board;
  std::string out;
  gdb::Server server(board, [&](std::string_view s) { out += s; });
  // The first byte picks when the board stops: never, or after some input.
  const std::size_t stop_at = size ? data[0] : 0;
  for (std::size_t i = 1; i < size; ++i) {
    server.input(std::string_view(reinterpret_cast<const char*>(data + i), 1));
    if (server.running() && i % (stop_at + 1) == 0) {
      server.output("x");
      server.stopped({(data[i] & 1) != 0, data[i] >> 1, data[i]});
    }
    if (server.ended()) server.reset();
  }
  check(out);
  return 0;
}
