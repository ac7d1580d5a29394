// The user's shell: its exit status comes back, a shell that cannot start
// says so, and the shell notice's "EXIT" in capitals ends bash as "exit"
// does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/shell.h"

namespace {

// Runs the shell with its standard input read from a pipe holding text.
int shell_reading(const char* shell, const std::string& text) {
  int fds[2];
  if (::pipe(fds) != 0) return -2;
  if (::write(fds[1], text.data(), text.size()) != ssize_t(text.size())) return -2;
  ::close(fds[1]);
  const int saved_in = ::dup(0);
  ::dup2(fds[0], 0);
  ::close(fds[0]);
  const char* old = std::getenv("SHELL");
  const std::string kept = old ? old : "";
  ::setenv("SHELL", shell, 1);
  const int status = platform::run_shell();
  const int err = errno;
  if (old) ::setenv("SHELL", kept.c_str(), 1);
  else ::unsetenv("SHELL");
  ::dup2(saved_in, 0);
  ::close(saved_in);
  errno = err;
  return status;
}

TEST(Shell, ExitInCapitalsEndsBashAndItsStatusComesBack) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  EXPECT_EQ(shell_reading("/bin/bash", "EXIT 7\necho not reached\nexit 1\n"), 7);
  EXPECT_EQ(shell_reading("/bin/sh", "exit 5\n"), 5);
}

TEST(Shell, AShellThatCannotStartIsToldApartFromOneThatEndsInError) {
  errno = 0;
  EXPECT_EQ(shell_reading("/nonexistent/shell", ""), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(shell_reading("/bin/sh", "nosuchcommand-here 2>/dev/null\n"), 127);
}

}  // namespace
