// Fuzz target: hostcon --batch's standard output. Input bytes are chunks (a
// length byte whose top bit lets kMarkerHoldMs pass before the chunk, then
// the bytes), each a packet of console output through console_out and the
// batch text. What is written is UTF-8, holds no control byte but line
// feed, tab and the erase's backspace, and nothing is held past its time.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/batch.h"
#include "console/hostcon.h"
#include "fuzz/simulated_card.h"
#include "host/host.h"
#include "host/seam.h"

namespace {

con::BatchText text;

void comm_failure() {}

// Well-formed UTF-8 (what code page 437 maps to: at most three bytes).
bool utf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = std::uint8_t(s[i]);
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : -1;
    if (more < 0 || s.size() - i <= std::size_t(more)) return false;
    for (int k = 1; k <= more; ++k)
      if ((std::uint8_t(s[i + std::size_t(k)]) & 0xC0) != 0x80) return false;
    i += std::size_t(more) + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::use_simulated_card();
  host::reset_state();
  con::reset_console();
  host::frontend.comm_failure = comm_failure;
  char a0[] = "hostcon", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  text = con::BatchText{};
  con::text_tap.put = [](int, std::uint8_t c) { text.put(c); };
  con::text_tap.brk = [](int) { text.line_break(); };
  con::text_tap.cleared = [](int) { text.cleared(); };
  std::int64_t now = 0;
  std::uint8_t chunk[256];
  for (std::size_t i = 0; i < size;) {
    if (data[i] & 0x80) now += con::kMarkerHoldMs;
    const std::size_t n = std::min<std::size_t>(data[i] & 0x7F, size - i - 1);
    ++i;
    std::memcpy(chunk, data + i, n);
    i += n;
    for (std::size_t k = 0; k < n; ++k)
      if (chunk[k] == 0x81) chunk[k] = 0x80;  // 0x81 ends the program
    con::console_out(chunk, int(n));
    const std::string out = text.take(now);
    if (!utf8(out)) std::abort();
    for (const char c : out)
      if (std::uint8_t(c) < 0x20 && c != '\n' && c != '\t' && c != '\b') std::abort();
    // Each byte writes at most a cleared screen's line, and one held byte may follow.
    if (out.size() > 24 * n + 1) std::abort();
    const int left = text.hold_left(now);
    if (left > con::kMarkerHoldMs) std::abort();
  }
  // Once its time is over, nothing stays held.
  now += con::kMarkerHoldMs;
  text.take(now);
  if (text.hold_left(now) != -1) std::abort();
  con::text_tap = con::TextTap{};
  return 0;
}
