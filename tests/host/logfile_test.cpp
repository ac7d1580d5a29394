// The log streams through a disk that fills and empties again: a file size
// limit stands in for the full disk (in a child process, so that the limit
// stays there).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/logfile.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Entries of 10 bytes: three fit under the 35-byte limit, the fourth is
// cut at 5 bytes and must not stay torn; two more are lost; with the limit
// gone, the missing line comes first, then the entry.
TEST(LogStream, CutEntriesAreTakenBackAndTheGapIsMarked) {
  const std::string path = ::testing::TempDir() + "logstream-" + std::to_string(::getpid());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    const rlim_t hard = lim.rlim_max;
    lim.rlim_cur = 35;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::FILE* f = host::log_open(path.c_str());
    if (!f) ::_exit(2);
    for (int i = 0; i < 6; ++i) {
      std::fprintf(f, "entry %02d\n", i);
      std::fflush(f);
    }
    const bool counted = host::log_lost(f) == 3;
    lim.rlim_cur = hard;
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::fputs("entry 06\n", f);
    std::fflush(f);
    std::fclose(f);
    ::_exit(counted ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp(path), "entry 00\nentry 01\nentry 02\n" + host::log_missing_line(3, path.c_str(), EFBIG) +
                             "entry 06\n");
  ::unlink(path.c_str());
}

}  // namespace
