// The user's shell, run as an interactive child on the terminal as it is
// (the caller lends the terminal out first) and waited for.
#pragma once

namespace platform {

// Runs $SHELL (else /bin/sh) and waits for it; the program ignores Ctrl-C
// and Ctrl-\ meanwhile, the shell gets them. Returns the shell's exit
// status, or -1 when it could not be started.
int run_shell();

}  // namespace platform
