// Fuzz target: any command line of the two download tools (arguments cut
// at NUL bytes, the first byte picks the tool), on a card that acknowledges
// every byte. The tools run in a private temporary directory holding one
// small image "f"; an argument with a slash in it names "f" too, so that a
// run reads nothing else. Every command line ends in one of the tools' exit
// statuses.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

char dir_name[] = "/tmp/terna-args-fuzz-XXXXXX";

void cleanup() {
  std::remove("f");
  if (chdir("/") == 0) rmdir(dir_name);
}

std::FILE* set_up() {
  platform::ports_set(std::make_unique<EchoCard>());
  if (!mkdtemp(dir_name) || chdir(dir_name) != 0) std::abort();
  std::atexit(cleanup);
  if (std::FILE* f = std::fopen("f", "w")) {
    std::fputs("S00600004844521B\nS1130000285F245F2212226A000424290008237C2A\nS9030000FC\n", f);
    std::fclose(f);
  }
  return std::fopen("/dev/null", "w");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = set_up();
  if (size == 0 || size > 512) return 0;
  const bool binary = data[0] & 1;
  std::vector<std::string> words{binary ? "binload" : "srload"};
  std::string word;
  for (std::size_t i = 1; i <= size && words.size() < 24; ++i) {
    if (i == size || data[i] == 0) {
      words.push_back(word.find('/') == std::string::npos ? word : "f");
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const download::DL_PROGRAM program{binary ? download::load_aout_file : download::load_srec_file, "", !binary};
  const int rc = download::tool_main(int(words.size()), argv.data(), program, sink, sink);
  if (rc < 0 || rc > 3) std::abort();
  return 0;
}
