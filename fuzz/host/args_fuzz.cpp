// Fuzz target: any command line of the windowed and console hosts (the
// arguments cut at NUL bytes, the first byte says whether '-' options are
// taken) through the option reader and the board argument reader, on the
// in-process card. The
// COM ports name devices that do not exist and --files-root is left out,
// so that no run opens a device or ends the program. At most eight boards
// are taken, each once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/arg_words.h"
#include "fuzz/simulated_card.h"
#include "host/host.h"
#include "host/seam.h"
#include "platform/cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool env = [] {
    for (const char* v : {"TERNA_COM1", "TERNA_COM2", "TERNA_COM3", "TERNA_COM4"})
      setenv(v, "/nonexistent/terna-fuzz-com", 1);
    unsetenv("TERNA_FILES_ROOT");
    return true;
  }();
  (void)env;
  if (size == 0 || size > 1024) return 0;
  fuzzdev::use_simulated_card();
  host::reset_state();
  host::accept_options = data[0] & 1;
  std::vector<std::string> words{"hostwin"};
  for (std::string& w : fuzzdev::arg_words(data, size, 1, 39))
    if (w.rfind("--files-root", 0) != 0) words.push_back(w);
  std::vector<char*> argv = fuzzdev::argv_of(words);
  // The options first, as the programs read them: what is left is
  // a part of what was there, in order, and ends with a null.
  const char* pcap = nullptr;
  const platform::OptionRule options[] = {
      {"--pcap", "a file name", &pcap}, {"-M", nullptr, nullptr, true, true}, {"-HR", nullptr, nullptr, true, true}};
  const int argc = platform::take_options(int(words.size()), argv.data(), options);
  if (argc < 0) return 0;
  if (argc > int(words.size()) || argv[std::size_t(argc)] != nullptr) std::abort();
  host::process_args(argc, argv.data());
  if (host::num_boards < 0 || host::num_boards > host::kMaxBoards) std::abort();
  for (int k = 0; k < host::num_boards; ++k) {
    const host::ARGS& a = host::args[k];
    if (!(a.flags & host::kInUse) || a.zeb > 7) std::abort();
    for (int j = 0; j < k; ++j)
      if (host::args[j].zic == a.zic && host::args[j].zeb == a.zeb && host::args[j].flags == a.flags) std::abort();
  }
  return 0;
}
