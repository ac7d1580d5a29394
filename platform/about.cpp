// Version and help requests shared by every program.
#include "platform/about.h"

#include <cstring>

#ifndef TERNA_VERSION
// Takes a display name from argv[0] and finds the first help or version request among the
// arguments; acting on that request is left to the caller.
#define TERNA_VERSION "0.0"
#endif

namespace platform {

const char kSuiteVersion[] = TERNA_VERSION;

const char* program_name(const char* argv0) {
  if (!argv0 || !*argv0) return "terna";
  const char* slash = std::strrchr(argv0, '/');
  // The result points into argv0 rather than a copy: "/usr/bin/foo" gives "foo".
  return slash ? slash + 1 : argv0;
}

void print_version(std::FILE* out, const char* name) { std::fprintf(out, "%s (TERNA host suite) %s\n", name, kSuiteVersion); }

InfoRequest info_request(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Arguments after "--" are operands, even if spelled like options.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) return InfoRequest::Help;
    if (std::strcmp(argv[i], "--version") == 0) return InfoRequest::Version;
  }
  return InfoRequest::None;
}

}  // namespace platform
