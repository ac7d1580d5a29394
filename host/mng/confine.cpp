// Opening the board's files beneath the files root: openat2 with
// RESOLVE_BENEATH where the kernel has it, otherwise a walk that takes no
// ".." and follows no symbolic link. A name is first resolved without
// opening (O_PATH) and refused unless it is a regular file, so that a FIFO
// or a device is never opened at all.
#include "host/mng/confine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host {
namespace {

struct Root {
  int fd = -1;
  std::string name;  // as given
  std::string real;  // canonical, for absolute names inside it
};
Root root;

bool have_openat2 = true;

long sys_openat2(int dirfd, const char* path, int flags, mode_t mode) {
  open_how how{};
  how.flags = std::uint64_t(flags);
  how.mode = (flags & O_CREAT) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return ::syscall(SYS_openat2, dirfd, path, &how, sizeof how);
}

// The walk for kernels without openat2: every directory on the way is
// opened with O_NOFOLLOW, ".." is refused, the last name is opened with
// O_NOFOLLOW too. Symbolic links inside the root are refused as well.
int walk_open(int dirfd, const char* path, int flags, mode_t mode) {
  std::string p = path;
  int cur = ::dup(dirfd);
  if (cur < 0) return -1;
  std::size_t start = 0;
  for (;;) {
    while (start < p.size() && p[start] == '/') ++start;
    std::size_t slash = p.find('/', start);
    std::string part = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      ::close(cur);
      errno = EXDEV;
      return -1;
    }
    if (slash == std::string::npos) {
      int fd = ::openat(cur, part.empty() ? "." : part.c_str(), flags | O_NOFOLLOW, mode);
      const int e = errno;
      ::close(cur);
      errno = e;
      return fd;
    }
    int next = ::openat(cur, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int e = errno;
    ::close(cur);
    if (next < 0) {
      errno = e == ELOOP || e == ENOTDIR ? EXDEV : e;
      return -1;
    }
    cur = next;
    start = slash + 1;
  }
}

int open_at_root(const char* rel, int flags, mode_t mode) {
  if (have_openat2) {
    long fd = sys_openat2(root.fd, rel, flags, mode);
    if (fd >= 0 || errno != ENOSYS) return int(fd);
    have_openat2 = false;
  }
  return walk_open(root.fd, rel, flags, mode);
}

bool regular(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int files_root_set(const char* dir, std::string* why) {
  const char* d = dir && *dir ? dir : ".";
  int fd = ::open(d, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (why) *why = std::string(d) + ": " + std::strerror(errno);
    return -1;
  }
  char real[PATH_MAX];
  files_root_reset();
  root.fd = fd;
  root.name = d;
  root.real = ::realpath(d, real) ? real : "";
  return 0;
}

const std::string& files_root_name() { return root.name; }

void files_root_reset() {
  if (root.fd >= 0) ::close(root.fd);
  root = Root{};
}

int open_beneath(const char* name, const char* mode) {
  if (root.fd < 0 && files_root_set(nullptr, nullptr) != 0) return -1;
  const char* rel = name;
  if (name[0] == '/') {
    // An absolute name is taken only when it lies inside the root.
    const std::string& r = root.real;
    const std::size_t n = r == "/" ? 0 : r.size();
    const bool inside = !r.empty() && std::strncmp(name, r.c_str(), n) == 0 && (name[n] == '/' || name[n] == '\0');
    if (!inside) {
      errno = EXDEV;
      return -1;
    }
    rel = name + n;
    while (*rel == '/') ++rel;
  }
  if (*rel == '\0') rel = ".";
  int access = O_RDONLY;
  if (std::strcmp(mode, "r+") == 0) access = O_RDWR;
  if (std::strcmp(mode, "w") == 0) access = O_WRONLY;
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

  // What the name is, before anything is opened for real.
  int probe = open_at_root(rel, O_PATH | O_CLOEXEC, 0);
  if (probe < 0) {
    if (errno != ENOENT || access != O_WRONLY) return -1;
    // A new file: created here, never through an existing name.
    return open_at_root(rel, access | common | O_CREAT | O_EXCL, 0666);
  }
  const bool ok = regular(probe);
  ::close(probe);
  if (!ok) {
    errno = EINVAL;
    return -1;
  }
  int fd = open_at_root(rel, access | common | (access == O_WRONLY ? O_TRUNC : 0), 0);
  if (fd < 0) return -1;
  if (!regular(fd)) {  // replaced between the two opens
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace host
