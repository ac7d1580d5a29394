// The user's shell, run as an interactive child on the terminal as it is
// (the caller lends the terminal out first) and waited for.
#pragma once

namespace platform {

// $SHELL, else /bin/sh.
const char* user_shell();

// Runs the user's shell and waits for it; the program ignores Ctrl-C and
// Ctrl-\ meanwhile, the shell gets them. Returns the shell's exit status,
// or -1 with errno set when it could not be started.
int run_shell();

}  // namespace platform
