// The folder that the board's file requests are confined to. The board
// names files; the host opens them only beneath this root (no "..", no
// absolute path elsewhere, no symbolic link leading out), only regular
// files, and never waits in open() for a FIFO or a device. Nor does it
// open the host's own files (its logs and traces, and the files it reads
// at start), or anything whose name beneath the root has a part beginning
// with a dot (the user's shell and tool settings).
#pragma once
#include <cstdio>
#include <string>

namespace host {

// Makes dir the root (nullptr or "": the working directory). Returns 0, or
// -1 with the reason in *why.
int files_root_set(const char* dir, std::string* why);
// The root as the user gave it (for messages).
const std::string& files_root_name();
// Why open_beneath turned a name down itself (errno as given below).
enum class Refusal {
  None,        // opened, or the system's own error
  Outside,     // EXDEV: outside the files root
  NotRegular,  // EINVAL: not a regular file
  HostFile,    // EACCES: one of the host's own files
  DotName,     // EACCES: a part of the name begins with a dot
};

// Opens name beneath the root with mode "r", "r+" or "w". Returns the
// descriptor, or -1 with errno (and *why, when given, says whether the
// refusal was ours).
int open_beneath(const char* name, const char* mode, Refusal* why = nullptr);

// The host writes f for itself (a trace, a console log): the board's file
// services never open the file behind it. The logs vexil.ev and vexil.err
// are always taken as the host's own.
void files_protect(std::FILE* f);
void files_unprotect(std::FILE* f);
// Closes the root; the next request opens the working directory (tests).
void files_root_reset();

}  // namespace host
