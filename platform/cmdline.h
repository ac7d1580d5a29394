// The command line of every program of the suite, read one way: options
// before the operands or among them, "--" ends the options, an unknown
// option or one without its value is said in one form and ends the
// program with kExitUsage, and every message on standard error starts
// with the program's name.
#pragma once
#include <cstdio>
#include <span>

namespace platform {

// The exit status of a command line the program cannot take, in all five
// programs (the download tools' usage errors have always been 1).
constexpr int kExitUsage = 1;

// Remembers the program's name (the last part of argv0) and puts it in
// front of every message the program writes to standard error from now
// on: standard error becomes a stream that starts each message with
// "NAME: ". A message that names the program already, a line that starts
// with blanks (the rest of a message) and the carriage-return lines of a
// progress display are left as they are. Called first thing in main.
void set_program_name(const char* argv0);
// The name given to set_program_name ("terna" before).
const char* program();

// One option a program takes.
struct OptionRule {
  const char* name;               // "--pcap", "-M"
  const char* needs = nullptr;    // what its value is ("a file name"); nullptr: it takes none
  const char** value = nullptr;   // where the value goes (the last one given wins)
  bool keep = false;              // left in argv, with its value, for the program to read in place
  bool ignore_case = false;       // -m as well as -M
};

// Reads the options of argv[1..argc) against rules. Options that are not
// kept are taken out of argv together with their value ("--name VALUE" or
// "--name=VALUE"); everything else stays in order. "--" ends the options:
// it stays in argv, and whatever follows it is an operand even if it starts
// with '-'. -h, --help and --version are always known (and kept). Returns the new
// argc, or -1 after the message of an unknown option or a missing value.
int take_options(int argc, char** argv, std::span<const OptionRule> rules);

// Takes the flag `name` (an option that take_options kept) out of
// argv[1..argc) where it stands before "--"; true when it was there.
bool take_flag(int& argc, char** argv, const char* name);

// "NAME: unknown option ARG (NAME --help lists the options)" on to
// (standard error by default); returns kExitUsage.
int unknown_option(const char* arg, std::FILE* to = nullptr, const char* name = nullptr);
// "NAME: OPTION needs WHAT"; returns kExitUsage.
int missing_value(const char* option, const char* what, std::FILE* to = nullptr, const char* name = nullptr);

}  // namespace platform
