// For fuzz targets of command lines: the input's bytes from `from` on as
// arguments cut at NUL bytes (at most max of them), and an argv over them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzdev {

inline std::vector<std::string> arg_words(const std::uint8_t* data, std::size_t size, std::size_t from,
                                          std::size_t max) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = from; i <= size && words.size() < max; ++i) {
    if (i == size || data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  return words;
}

// Pointers into words, ended by a null pointer; words must outlive them.
inline std::vector<char*> argv_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace fuzzdev
