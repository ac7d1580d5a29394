// Log streams over fopencookie: stdio gathers an entry in its buffer, the
// flush after the entry hands it here whole, and it is written with
// write(2). A short or failed write is cut back with ftruncate, so that no
// torn entry stays in the file; stdio is always told that all went, so the
// stream never enters its error state and the next entry tries again.
#include "host/logfile.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/seam.h"

namespace host {
namespace {

// Large enough for the longest entry (a compare mismatch with its dumps).
constexpr std::size_t kEntryBuffer = 64 * 1024;

struct Log {
  int fd = -1;
  std::string name;
  std::FILE* f = nullptr;
  off_t good = 0;              // end of the last whole entry
  unsigned long missing = 0;   // entries lost since the last one written
  unsigned long lost = 0;      // entries lost in all
  int err = 0;                 // the error of the last loss
};

std::vector<std::unique_ptr<Log>>& logs() {
  static std::vector<std::unique_ptr<Log>> v;
  return v;
}

Log* log_of(std::FILE* f) {
  if (!f) return nullptr;
  for (auto& l : logs())
    if (l->f == f) return l.get();
  return nullptr;
}

// Writes the whole of data at the end of the whole entries, or takes back
// what went of it; false with errno then.
bool put(Log& l, const char* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(l.fd, data + done, n - done);
    if (w > 0) {
      done += std::size_t(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    const int e = w < 0 ? errno : ENOSPC;  // nothing written and no error: no room
    if (done > 0 && ::ftruncate(l.fd, l.good) == 0) ::lseek(l.fd, l.good, SEEK_SET);
    errno = e;
    return false;
  }
  l.good += off_t(n);
  return true;
}

void lose(Log& l, int err) {
  const bool first = l.missing == 0;
  ++l.missing;
  ++l.lost;
  l.err = err;
  if (first)
    log_trouble(l.name + " cannot be written (" + std::strerror(err) +
                    "): its entries are lost until there is room, and it will say how many",
                l.f);
}

ssize_t cookie_write(void* cookie, const char* data, std::size_t n) {
  Log& l = *static_cast<Log*>(cookie);
  if (l.missing > 0) {
    const std::string line = log_missing_line(l.missing, l.name.c_str(), l.err);
    if (!put(l, line.data(), line.size())) {
      lose(l, errno);
      return ssize_t(n);
    }
    log_trouble(l.name + ": " + std::to_string(l.missing) + (l.missing == 1 ? " entry was" : " entries were") +
                    " lost; the log marks the place",
                l.f);
    l.missing = 0;
  }
  if (!put(l, data, n)) lose(l, errno);
  return ssize_t(n);
}

int cookie_close(void* cookie) {
  auto& v = logs();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->get() != cookie) continue;
    const int r = ::close((*it)->fd);
    v.erase(it);
    return r;
  }
  return 0;
}

}  // namespace

std::string log_missing_line(unsigned long n, const char* name, int err) {
  return "*** " + std::to_string(n) + (n == 1 ? " entry" : " entries") + " missing here: " + name +
         " could not be written (" + std::strerror(err) + ") ***\n";
}

std::FILE* log_stream(int fd, const char* name) {
  auto l = std::make_unique<Log>();
  l->fd = fd;
  l->name = name;
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  l->good = at > 0 ? at : 0;
  cookie_io_functions_t io{};
  io.write = cookie_write;
  io.close = cookie_close;
  std::FILE* f = ::fopencookie(l.get(), "w", io);
  if (!f) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return nullptr;
  }
  std::setvbuf(f, nullptr, _IOFBF, kEntryBuffer);
  l->f = f;
  logs().push_back(std::move(l));
  return f;
}

std::FILE* log_open(const char* path) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd < 0 ? nullptr : log_stream(fd, path);
}

int log_fd(std::FILE* f) {
  if (const Log* l = log_of(f)) return l->fd;
  return f ? ::fileno(f) : -1;
}

unsigned long log_lost(std::FILE* f) {
  const Log* l = log_of(f);
  return l ? l->lost : 0;
}

void log_trouble(const std::string& text, std::FILE* in_trouble) {
  if (frontend.notice)
    frontend.notice(text.c_str());
  else
    std::fprintf(stderr, "%s\n", text.c_str());
  if (err_file && err_file != in_trouble) {
    std::fprintf(err_file, "Warning: %s\n", text.c_str());
    std::fflush(err_file);
  }
}

void log_report_losses() {
  for (const auto& l : logs())
    if (l->missing > 0)
      std::fprintf(stderr, "%s: %lu %s lost at the end (%s)\n", l->name.c_str(), l->missing,
                   l->missing == 1 ? "entry" : "entries", std::strerror(l->err));
}

}  // namespace host
