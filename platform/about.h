// The suite's one version and the one form of --version, -h/--help that all
// five programs share.
#pragma once
#include <cstdio>

namespace platform {

// The version of the whole suite ("1.0"), from the build.
extern const char kSuiteVersion[];

// The last part of argv[0], for messages and --version.
const char* program_name(const char* argv0);

// Writes "NAME (TERNA host suite) X.Y".
void print_version(std::FILE* out, const char* name);

enum class InfoRequest { None, Help, Version };
// -h, --help or --version as the first argument that asks for one of them;
// scanning stops at "--".
InfoRequest info_request(int argc, char** argv);

}  // namespace platform
