// A small stand-in for libFuzzer: feeds a fixed number of random and mutated
// inputs to LLVMFuzzerTestOneInput, deterministically (seed 1 unless -seed=N).
// Arguments: -runs=N, -seed=N, -max_len=N, and files or folders of files
// used as starting inputs; each of those runs once as it is first (the
// crash inputs of the past among them), then mutated.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  long runs = 10000;
  unsigned seed = 1;
  std::size_t max_len = 4096;
  std::vector<std::vector<std::uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-runs=", 0) == 0) runs = std::atol(a.c_str() + 6);
    else if (a.rfind("-seed=", 0) == 0) seed = unsigned(std::atol(a.c_str() + 6));
    else if (a.rfind("-max_len=", 0) == 0) max_len = std::size_t(std::atol(a.c_str() + 9));
    else if (a[0] != '-') {
      std::vector<std::filesystem::path> files;
      if (std::filesystem::is_directory(a)) {
        for (const auto& e : std::filesystem::directory_iterator(a))
          if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
      } else {
        files.push_back(a);
      }
      for (const auto& p : files) {
        std::ifstream f(p, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }
    }
  }
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> buf;
  for (long r = 0; r < runs; ++r) {
    if (!seeds.empty() && (rng() & 1)) {
      buf = seeds[rng() % seeds.size()];
      int flips = 1 + int(rng() % 8);
      for (int k = 0; k < flips && !buf.empty(); ++k) buf[rng() % buf.size()] = std::uint8_t(rng());
      if (rng() % 4 == 0) buf.resize(rng() % (buf.size() + 1));
    } else {
      std::size_t n = rng() % 4 == 0 ? rng() % max_len : rng() % 64;
      buf.resize(n);
      for (auto& b : buf) b = std::uint8_t(rng());
    }
    LLVMFuzzerTestOneInput(buf.data(), buf.size());
  }
  std::printf("fuzz driver: %ld runs done\n", runs);
  return 0;
}
