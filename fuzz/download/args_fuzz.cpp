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
#include "fuzz/arg_words.h"
#include "fuzz/echo_card.h"

namespace {

char dir_name[] = "/tmp/terna-args-fuzz-XXXXXX";

void cleanup() {
  std::remove("f");
  if (chdir("/") == 0) rmdir(dir_name);
}

std::FILE* set_up() {
  platform::ports_set(std::make_unique<fuzzdev::EchoCard>());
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
  for (std::string& w : fuzzdev::arg_words(data, size, 1, 23)) words.push_back(w.find('/') == w.npos ? w : "f");
  std::vector<char*> argv = fuzzdev::argv_of(words);
  const download::DL_PROGRAM program{binary ? download::load_aout_file : download::load_srec_file, "", !binary};
  const int rc = download::tool_main(int(words.size()), argv.data(), program, sink, sink);
  if (rc < 0 || rc > 3) std::abort();
  return 0;
}
