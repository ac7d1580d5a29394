// Fuzz target: arbitrary bytes as an ELF file through the reader. A file it
// takes must describe only what is inside it: every loaded section within
// the file and the address space, in address order, none on another's bytes.
#include <cstdlib>

#include "download/download.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  download::ELF_IMAGE image;
  std::string why;
  if (download::parse_elf(std::span(data, size), &image, &why) != 0) {
    if (why.empty() || why.find('\n') != std::string::npos) std::abort();  // one line says why
    return 0;
  }
  std::uint64_t end = 0;
  for (const auto& s : image.sections) {
    if (s.size == 0 || std::uint64_t(s.offset) + s.size > size) std::abort();
    if (s.address < end || std::uint64_t(s.address) + s.size > (std::uint64_t(1) << 32)) std::abort();
    end = std::uint64_t(s.address) + s.size;
  }
  return 0;
}
