// Fuzz target: arbitrary bytes as a monitor command file. The reader must
// consume the whole file, hand out only printable lines of at most 80
// characters that the file spelled, and end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "debugger/history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (!f) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  char line[dbg::kHistoryCmdMax + 1];
  std::size_t lines = 0;
  for (;;) {
    const dbg::HistoryLine r = dbg::history_read_line(f, line);
    if (r == dbg::HistoryLine::End || r == dbg::HistoryLine::ReadError) break;
    if (++lines > size) std::abort();  // every line reads at least one byte
    if (r != dbg::HistoryLine::Line) continue;
    const std::size_t n = std::strlen(line);
    if (n > std::size_t(dbg::kHistoryCmdMax) || (n > 0 && file.find(std::string_view(line, n)) == file.npos))
      std::abort();
    for (std::size_t i = 0; i < n; ++i)
      if ((std::uint8_t(line[i]) < 0x20 && line[i] != '\t') || line[i] == 0x7f) std::abort();
  }
  if (!std::feof(f)) std::abort();
  std::fclose(f);
  return 0;
}
