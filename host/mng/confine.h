// The folder that the board's file requests are confined to. The board
// names files; the host opens them only beneath this root (no "..", no
// absolute path elsewhere, no symbolic link leading out), only regular
// files, and never waits in open() for a FIFO or a device.
#pragma once
#include <string>

namespace host {

// Makes dir the root (nullptr or "": the working directory). Returns 0, or
// -1 with the reason in *why.
int files_root_set(const char* dir, std::string* why);
// The root as the user gave it (for messages).
const std::string& files_root_name();
// Opens name beneath the root with mode "r", "r+" or "w". Returns the
// descriptor, or -1 with errno: EXDEV for a name outside the root, EINVAL
// for something that is not a regular file, or the system's own error.
int open_beneath(const char* name, const char* mode);
// Closes the root; the next request opens the working directory (tests).
void files_root_reset();

}  // namespace host
