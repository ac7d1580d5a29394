// Lines of an input recording through the replay's line reader: no crash,
// every event it accepts has a known type and a text that fits, and writing
// it out again gives a line that reads back as the same event (texts with
// control bytes included).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lib/whistory.h"

namespace {
void check(std::string_view line) {
  win::HistoryEvent e;
  const char* why = nullptr;
  const int got = win::parse_event_line(line, &e, &why);
  if (got < 0 && (!why || !*why)) std::abort();
  if (got <= 0) return;
  if (std::strlen(e.text) > std::size_t(win::kEventTextMax)) std::abort();
  bool known = false;
  for (int t : {1, 2, 4, 5, 7, 8}) known |= e.type == t;
  if (!known) std::abort();
  char out[1024];  // an escaped byte takes four characters
  const int n = win::format_event_line(out, sizeof out, e.type, e.r[0], e.r[1], e.r[2], e.r[3], e.text);
  if (n < 0) std::abort();
  win::HistoryEvent again;
  if (win::parse_event_line(std::string_view(out, std::size_t(n)), &again, &why) != 1) std::abort();
  if (again.type != e.type || std::memcmp(again.r, e.r, sizeof e.r) != 0 || std::strcmp(again.text, e.text) != 0)
    std::abort();
}

// A line as the recorder writes it, from the input's bytes, with one byte
// changed: random bytes alone seldom make a line the reader accepts.
void check_written(const std::uint8_t* data, std::size_t size) {
  if (size < 20) return;
  static const std::int16_t types[] = {1, 2, 4, 5, 7, 8};
  std::int32_t r[4];
  for (int i = 0; i < 4; ++i) {
    std::int32_t v;
    std::memcpy(&v, data + 2 + 4 * i, sizeof v);
    r[i] = data[1] & (1 << i) ? v : v % 100;  // mostly small values
  }
  if (data[1] & 0x10) r[0] = 1 + std::abs(r[0] % 4);  // an input kind
  // Any bytes up to the first zero: control bytes and backslashes are escaped.
  char text[64] = {};
  std::memcpy(text, data + 18, std::min<std::size_t>(size - 18, sizeof text - 1));
  char line[512];
  const int n = win::format_event_line(line, sizeof line, types[data[0] % 6], r[0], r[1], r[2], r[3], text);
  if (n <= 0) std::abort();
  check(std::string_view(line, std::size_t(n)));
  line[data[17] % n] = char(data[16]);
  check(std::string_view(line, std::size_t(n)));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_written(data, size);
  std::string_view all(reinterpret_cast<const char*>(data), size);
  // The whole input as one line, and line by line as a file is read.
  check(all);
  while (!all.empty()) {
    const std::size_t end = all.find('\n');
    const std::size_t n = end == std::string_view::npos ? all.size() : end + 1;
    check(all.substr(0, n));
    all.remove_prefix(n);
  }
  return 0;
}
