// The user's shell as a child process.
#include "platform/shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {
// hostwin's shell notice says "type EXIT to return": bash takes the
// upper-case word as well, as a function it imports from the environment.
void let_exit_be_typed_in_capitals(const char* shell) {
  const char* base = std::strrchr(shell, '/');
  base = base ? base + 1 : shell;
  if (std::strcmp(base, "bash") == 0) ::setenv("BASH_FUNC_EXIT%%", "() { builtin exit \"$@\"; }", 1);
}
}  // namespace

const char* user_shell() {
  const char* shell = std::getenv("SHELL");
  return shell && *shell ? shell : "/bin/sh";
}

int run_shell() {
  const char* shell = user_shell();
  // The child reports a failed exec through a pipe that the exec closes.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    let_exit_be_typed_in_capitals(shell);
    ::execl(shell, shell, static_cast<char*>(nullptr));
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    _exit(127);
  }
  const int fork_err = errno;
  ::close(report[1]);
  int exec_err = 0;
  if (pid > 0) {
    while (::read(report[0], &exec_err, sizeof exec_err) < 0 && errno == EINTR) {
    }
  }
  ::close(report[0]);
  int status = -1;
  if (pid > 0) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (pid < 0 || exec_err) {
    errno = pid < 0 ? fork_err : exec_err;
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform
