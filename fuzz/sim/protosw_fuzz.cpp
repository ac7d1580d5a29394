// The protocol software reads whatever the host answers to its console
// polls: any sequence of answers must keep it in its dialogue (or end it
// with the monitor's prompt), never crash or overrun. Input bytes pick
// either a known answer (options, replies, ESC, frame requests, records) or
// a run of raw bytes, each fed as one console answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_monitor.h"

namespace {
const char* const kTokens[] = {"r\r", "\x1b", "\xA4\x33\r", "000\r", "\r", "!\r", "1\r", "0\r", "7\r",
                               "203\r", "205\r", "210\r", "216\r", "218\r", "020\r", "006\r", "613\r",
                               "025\r", "026\r", "609\r", "114\r", "999\r", "\xA6\x54\x00\x3e", "\xA6"};
constexpr std::size_t kNumTokens = sizeof kTokens / sizeof kTokens[0];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sim::Monitor& mon = fuzz_monitor();
  std::int64_t now = 1000;
  mon.on_input("470SW\r", now);
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t b = data[i++];
    std::string chunk;
    if (b < 0x80) {
      chunk = kTokens[b % kNumTokens];
    } else {
      const std::size_t n = b & 0x7F;
      for (std::size_t k = 0; k < n && i < size; ++k) chunk += char(data[i++]);
    }
    mon.on_input(chunk, now += 10);
    if (!mon.protocol_software().running()) {
      // Ended ("000"): the monitor has the console, prompt and marker last.
      if (!ends_with_marker()) __builtin_trap();
      mon.on_input("470SW\r", now);
    }
  }
  return 0;
}
