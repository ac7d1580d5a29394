// Fuzz target: arbitrary bytes as an S-record file and as an a.out image,
// through both file loaders onto a card that acknowledges every byte.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "download/download.h"
#include "fuzz/echo_card.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = [] {
    platform::ports_set(std::make_unique<fuzzdev::EchoCard>());
    return memfd_create("fuzz-input", 0);
  }();
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  static std::FILE* sink = std::fopen("/dev/null", "w");
  download::DL_TOOL t;
  t.out = t.err = sink;
  download::load_srec_file(t, name.c_str());
  download::load_aout_file(t, name.c_str());
  return 0;
}
