// Options, "--", and the program's name in front of its messages.
#include "platform/cmdline.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <unistd.h>

#include "platform/about.h"

namespace platform {
namespace {

std::string g_name = "terna";
std::FILE* g_real_stderr = nullptr;
// The stream is at the start of a line: the next text that is not blank
// gets the name in front of it.
bool g_line_start = true;

void write_all(const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDERR_FILENO, p, n);
    if (w <= 0) return;
    p += w;
    n -= std::size_t(w);
  }
}

// One write of the prefixing stream is one message (the stream is
// unbuffered, so each fprintf arrives whole).
ssize_t prefixing_write(void*, const char* buf, std::size_t size) {
  const std::string prefix = g_name + ": ";
  std::size_t i = 0;
  while (i < size) {
    if (g_line_start) {
      // Carriage returns and blank lines pass; a line that starts with a
      // blank continues the message before it.
      std::size_t j = i;
      while (j < size && buf[j] == '\r') ++j;
      const bool already = size - j >= prefix.size() && std::memcmp(buf + j, prefix.data(), prefix.size()) == 0;
      if (j < size && buf[j] != ' ' && buf[j] != '\t' && buf[j] != '\n' && !already) {
        write_all(buf + i, j - i);
        write_all(prefix.data(), prefix.size());
        i = j;
      }
      g_line_start = false;
    }
    const char* nl = static_cast<const char*>(std::memchr(buf + i, '\n', size - i));
    const std::size_t end = nl ? std::size_t(nl - buf) + 1 : size;
    write_all(buf + i, end - i);
    // After a progress line's "\r" the next text starts at the left again.
    g_line_start = nl != nullptr || (end > i && buf[end - 1] == '\r');
    i = end;
  }
  return ssize_t(size);
}

bool matches(const OptionRule& o, const char* arg, std::size_t n) {
  if (std::strlen(o.name) != n) return false;
  return o.ignore_case ? ::strncasecmp(o.name, arg, n) == 0 : std::strncmp(o.name, arg, n) == 0;
}

}  // namespace

void set_program_name(const char* argv0) {
  g_name = program_name(argv0);
  if (g_real_stderr) return;
  cookie_io_functions_t io{};
  io.write = prefixing_write;
  std::FILE* f = ::fopencookie(nullptr, "w", io);
  if (!f) return;
  std::setvbuf(f, nullptr, _IONBF, 0);
  std::fflush(stderr);
  g_real_stderr = stderr;
  stderr = f;
}

const char* program() { return g_name.c_str(); }

int unknown_option(const char* arg, std::FILE* to, const char* name) {
  if (!name) name = program();
  std::fprintf(to ? to : stderr, "%s: unknown option %s (%s --help lists the options)\n", name, arg, name);
  return kExitUsage;
}

int missing_value(const char* option, const char* what, std::FILE* to, const char* name) {
  std::fprintf(to ? to : stderr, "%s: %s needs %s\n", name ? name : program(), option, what);
  return kExitUsage;
}

int take_options(int argc, char** argv, std::span<const OptionRule> rules) {
  static const OptionRule kInfo[] = {{"-h", nullptr, nullptr, true}, {"--help", nullptr, nullptr, true},
                                     {"--version", nullptr, nullptr, true}};
  int out = 1;
  int i = 1;
  for (; i < argc; ++i) {
    char* a = argv[i];
    if (std::strcmp(a, "--") == 0) break;
    if (a[0] != '-' || a[1] == '\0') {
      argv[out++] = a;
      continue;
    }
    // "--name=value": the name is what stands before '='.
    const char* eq = a[1] == '-' ? std::strchr(a, '=') : nullptr;
    const std::size_t n = eq ? std::size_t(eq - a) : std::strlen(a);
    const OptionRule* rule = nullptr;
    for (const OptionRule& o : rules)
      if (matches(o, a, n)) rule = &o;
    for (const OptionRule& o : kInfo)
      if (!rule && matches(o, a, n)) rule = &o;
    if (!rule || (eq && !rule->needs)) {
      unknown_option(a);
      return -1;
    }
    const char* value = nullptr;
    const int first = i;
    if (rule->needs) {
      value = eq ? eq + 1 : i + 1 < argc ? argv[++i] : nullptr;
      if (!value || !*value) {
        missing_value(rule->name, rule->needs);
        return -1;
      }
      if (rule->value) *rule->value = value;
    }
    if (rule->keep)
      for (int k = first; k <= i; ++k) argv[out++] = argv[k];
  }
  for (; i < argc; ++i) argv[out++] = argv[i];
  argv[out] = nullptr;
  return out;
}

bool take_flag(int& argc, char** argv, const char* name) {
  bool found = false, operands = false;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (!operands && std::strcmp(argv[i], name) == 0) {
      found = true;
      continue;
    }
    operands = operands || std::strcmp(argv[i], "--") == 0;
    argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  return found;
}

}  // namespace platform
