// Management scripts: the input bytes pick tokens of the script form (hex
// digits, blanks, line ends, keywords, stray characters), so that most runs
// parse; every parsed line, formatted back as a record line, must parse to
// the same packet. Raw bytes are parsed as they are, too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/mng_script.h"

namespace {
constexpr const char* kTokens[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d",
                                   "e", "f", "A", " ", "\t", "\n", "\r", "#", ":", "after ", "code ", "z"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<sim::ScriptLine> lines;
  std::string error;
  sim::parse_mng_script(std::string_view(reinterpret_cast<const char*>(data), size), "raw", &lines, &error);
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += kTokens[data[i] % (sizeof kTokens / sizeof kTokens[0])];
  if (!sim::parse_mng_script(text, "fuzz", &lines, &error)) return 0;
  for (const sim::ScriptLine& l : lines) {
    std::vector<sim::ScriptLine> again;
    if (!sim::parse_mng_script(sim::format_packet_line(l.packet), "r", &again, &error) || again.size() != 1 ||
        again[0].packet.code != l.packet.code || again[0].packet.data != l.packet.data)
      std::abort();
  }
  return 0;
}
