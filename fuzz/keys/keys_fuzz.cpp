// Terminal input bytes through the key decoder: no crash, no hang, every
// mouse report on a real cell, the decoder back at rest after a flush.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder d;
  std::deque<platform::InputEvent> out;
  // The first byte splits the input in two reads, as a terminal may.
  std::size_t cut = size ? data[0] % (size + 1) : 0;
  std::string_view all(reinterpret_cast<const char*>(data), size);
  d.feed_bytes(all.substr(0, cut), out);
  d.feed_bytes(all.substr(cut), out);
  d.flush(out);
  if (d.in_sequence()) std::abort();
  for (const platform::InputEvent& e : out)
    if (e.kind == platform::InputEvent::Mouse && (e.mouse.col < 1 || e.mouse.row < 1)) std::abort();
  return 0;
}
