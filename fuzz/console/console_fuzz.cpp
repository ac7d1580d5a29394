// Fuzz target: the console host's side of the board's console. Input bytes
// are chunks (a length byte, then the bytes): console output through
// console_out, or, with the length's top bit, keys typed into the key
// queue (and the time a held marker byte waits passes); after each chunk a
// console poll is answered and the pending commands are taken. The target
// stays a board of the command line, the cursor stays in the window, an
// answer holds no control key and fits the packet. The same output as the
// batch mode's text is UTF-8, holds no control byte but line feed, tab and
// the erase's backspace, and nothing stays held past its time.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <string>

#include "console/batch.h"
#include "console/hostcon.h"
#include "fuzz/simulated_card.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"

namespace {
void comm_failure() {}

con::BatchText text;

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

void check_text(std::size_t n, std::int64_t now) {
  const std::string out = text.take(now);
  if (!utf8(out)) std::abort();
  for (const char c : out)
    if (std::uint8_t(c) < 0x20 && c != '\n' && c != '\t' && c != '\b') std::abort();
  // Each byte writes at most a cleared screen's line, and one held byte may follow.
  if (out.size() > 24 * n + 1) std::abort();
  if (text.hold_left(now) > con::kMarkerHoldMs) std::abort();
}


bool control_key(std::uint8_t c) { return c == 1 || c == 12 || c == 18 || c == 20 || c == 24 || c == 25; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzdev::use_simulated_card();
  host::reset_state();
  con::reset_console();
  host::frontend.comm_failure = comm_failure;
  char a0[] = "hostcon", a1[] = "300", a2[] = "0", a3[] = "1";
  char* argv[] = {a0, a1, a2, a3};
  host::process_args(4, argv);
  text = con::BatchText{};
  con::text_tap.put = [](int, std::uint8_t c) { text.put(c); };
  con::text_tap.brk = [](int) { text.line_break(); };
  con::text_tap.cleared = [](int) { text.cleared(); };
  std::int64_t now = 0;
  std::uint8_t chunk[256];
  for (std::size_t i = 0; i < size;) {
    const bool keys = data[i] & 0x80;
    const std::size_t n = std::min<std::size_t>(data[i] & 0x7F, size - i - 1);
    ++i;
    std::memcpy(chunk, data + i, n);
    i += n;
    for (std::size_t k = 0; k < n; ++k)
      if (chunk[k] == 0x81) chunk[k] = 0x80;  // 0x81 ends the program
    if (keys) {
      for (std::size_t k = 0; k < n; ++k) con::queue_key(char(chunk[k]));
      now += con::kMarkerHoldMs;
    } else {
      con::console_out(chunk, int(n));
    }
    check_text(n, now);
    if (!host::board_configured(host::TargetBoard)) std::abort();
    if (con::win.wherex() < 1 || con::win.wherex() > con::kWinCols + 1 || con::win.wherey() < 1 ||
        con::win.wherey() > con::kWinRows)
      std::abort();
    const int len = con::console_answer();
    if (len < 0 || len > host::kPacketData) std::abort();
    for (int k = 0; k < len; ++k)
      if (control_key(host::pmsg->data[k])) std::abort();
    // The commands a board's bytes can reach; the shell and exit are the user's.
    con::pending[con::kShell] = con::pending[con::kExit] = false;
    con::take_pending();
  }
  // Once its time is over, nothing stays held.
  now += con::kMarkerHoldMs;
  text.take(now);
  if (text.hold_left(now) != -1) std::abort();
  con::text_tap = con::TextTap{};
  return 0;
}
