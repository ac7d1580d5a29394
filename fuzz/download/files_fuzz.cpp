// Fuzz target: arbitrary bytes as an S-record file and as an a.out image,
// through both file loaders onto a card that acknowledges every byte.
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "download/download.h"
#include "platform/ports.h"

namespace {

// The acknowledge follows the strobe at once; bytes go nowhere.
class EchoCard final : public platform::PortBackend {
 public:
  std::uint8_t in(std::uint16_t) override { return std::uint8_t(control_ & download::kCtlStrobe ? 0x04 : 0); }
  void out(std::uint16_t port, std::uint8_t v) override {
    if ((port & 7) == 0) control_ = v;
  }

 private:
  std::uint8_t control_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = [] {
    platform::ports_set(std::make_unique<EchoCard>());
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
