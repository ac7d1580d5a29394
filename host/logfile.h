// The host's text logs (vexil.ev, vexil.err, the console log) as streams
// that stay readable through a full disk. Every write that reaches the
// file is one entry (the writers flush after each); a write that fails or
// is cut short is taken back to the end of the last whole entry, counted,
// and told to the user once; when there is room again the log first gets
// a line saying how many entries are missing at that place.
#pragma once
#include <cstdio>
#include <string>

namespace host {

// A stream over fd, which it takes (closed with the stream). name is the
// log's name in messages. nullptr with errno on failure (fd is closed).
std::FILE* log_stream(int fd, const char* name);
// Opens (replacing) the log at path; nullptr with errno on failure.
std::FILE* log_open(const char* path);

// The descriptor under f (a log stream's own, or fileno for another stream).
int log_fd(std::FILE* f);
// Entries of the log stream f lost so far (0 for another stream).
unsigned long log_lost(std::FILE* f);

// Tells the user (front end notice, standard error before it is set up)
// and vexil.err, when it is not the log in trouble. The trace writer uses
// it too.
void log_trouble(const std::string& text, std::FILE* in_trouble);

// At exit: one line per log that still misses entries, on standard error.
void log_report_losses();

// The line a log carries where entries are missing.
std::string log_missing_line(unsigned long n, const char* name, int err);

}  // namespace host
