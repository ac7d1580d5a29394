// The options every program reads the same way.
#include "platform/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how take_options picks options out of a command line, with a table of word lists run
// against one set of rules. Each case builds a fresh argv, which the call compacts in place, and
// then compares the new count, the words left and the value stored for --file.
struct Case {
  std::vector<std::string> in;
  // Counts the program name too, so "300 --file a 0" gives 3: prog, 300 and 0.
  int argc;                     // -1: refused
  std::vector<std::string> out; // argv[1..] left for the program
  std::string file;             // value of --file
};

TEST(TakeOptions, TakesValuesKeepsOperandsAndStopsAtDoubleDash) {
  const Case cases[] = {
      {{"300", "--file", "a", "0"}, 3, {"300", "0"}, "a"},
      {{"--file=b", "300"}, 2, {"300"}, "b"},
      {{"--file", "a", "--file=c"}, 1, {}, "c"},
      {{"-m", "300", "--root", "/r", "1"}, 6, {"-m", "300", "--root", "/r", "1"}, ""},
      // A value may start with '-'; after "--" nothing is an option.
      {{"--file", "-f", "--", "--file", "-z"}, 4, {"--", "--file", "-z"}, "-f"},
      {{"-", "--help"}, 3, {"-", "--help"}, ""},
      {{"-z", "300"}, -1, {}, ""},
      {{"--filex", "a"}, -1, {}, ""},
      {{"-M=1"}, -1, {}, ""},
      {{"--file"}, -1, {}, ""},
      {{"--file="}, -1, {}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words{"prog"};
    words.insert(words.end(), c.in.begin(), c.in.end());
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, since a growing vector would move its
    // strings.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const char* file = nullptr;
    // Only --file has somewhere to store its value. The --root and -M words stay in argv for the
    // program, and the fourth case shows -m accepted under the -M rule.
    const platform::OptionRule rules[] = {
        {"--file", "a file name", &file},
        {"--root", "a folder", nullptr, true},
        {"-M", nullptr, nullptr, true, true},
    };
    std::string said = c.in.empty() ? "" : c.in[0];
    const int n = platform::take_options(int(words.size()), argv.data(), rules);
    ASSERT_EQ(n, c.argc) << said;
    // After a refusal there is no count to index argv with.
    if (n < 0) continue;
    std::vector<std::string> left(argv.begin() + 1, argv.begin() + n);
    EXPECT_EQ(left, c.out) << said;
    // The shortened argv must still end in a null pointer, as main's does.
    EXPECT_EQ(argv[std::size_t(n)], nullptr);
    // A pointer still null means --file was not given, which the table writes as "".
    EXPECT_EQ(file ? file : "", c.file) << said;
  }
}

}  // namespace
