// Opening the board's files beneath the files root: openat2 with
// RESOLVE_BENEATH where the kernel has it, otherwise a walk that takes no
// ".." and follows no symbolic link. A name is first resolved without
// opening (O_PATH) and refused unless it is a regular file, so that a FIFO
// or a device is never opened at all. The host's own files are told by
// what they are (the open logs and traces, by device and inode) and by
// name (the files it reads at start from its working folder, in any case);
// a dot-file is refused by the name given and by the name it resolves to.
#include "host/mng/confine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/logfile.h"

namespace host {
namespace {

struct Root {
  int fd = -1;
  std::string name;  // as given
  std::string real;  // canonical, for absolute names inside it
  struct stat cwd {};  // the host's working folder, where it keeps its files
  bool have_cwd = false;
};
Root root;

// Files the host writes besides its two logs (traces, console logs).
std::vector<std::FILE*> protected_files;

// What the host reads or writes in its working folder by a fixed name:
// the logs, the histories played at start, the input recording and the
// screen snapshots.
constexpr const char* kHostNames[] = {"vexil.ev", "vexil.err", "VEXILbug.hst", "VEXILsw.hst"};
constexpr const char* kHostPrefixes[] = {"gui.", "gui-"};

bool host_name(const std::string& base) {
  for (const char* n : kHostNames)
    if (::strcasecmp(base.c_str(), n) == 0) return true;
  for (const char* p : kHostPrefixes)
    if (::strncasecmp(base.c_str(), p, std::strlen(p)) == 0) return true;
  return false;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A part of the path, other than "." and "..", that begins with a dot.
bool has_dot_part(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part[0] == '.' && part != "." && part != "..") return true;
    start = end + 1;
  }
  return false;
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string dir_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The canonical path of an open descriptor ("" when the system cannot say).
std::string fd_path(int fd) {
  char link[64], buf[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// The part of a canonical path beneath the root ("" for the root itself or
// a path elsewhere).
std::string beneath_root(const std::string& real) {
  const std::string& r = root.real;
  if (r.empty() || real.size() <= r.size()) return {};
  if (r == "/") return real.substr(1);
  if (real.compare(0, r.size(), r) != 0 || real[r.size()] != '/') return {};
  return real.substr(r.size() + 1);
}

bool in_host_folder(const struct stat& dir) { return root.have_cwd && same_file(dir, root.cwd); }

bool is_host_log(const struct stat& st) {
  std::FILE* const logs[] = {err_file, ev_file};
  auto same_as = [&](std::FILE* f) {
    struct stat o {};
    return f && ::fstat(log_fd(f), &o) == 0 && same_file(st, o);
  };
  return std::any_of(std::begin(logs), std::end(logs), same_as) ||
         std::any_of(protected_files.begin(), protected_files.end(), same_as);
}

// An existing file behind probe: the host's own, or a dot-file reached
// through a link.
Refusal check_existing(int probe) {
  struct stat st {};
  if (::fstat(probe, &st) == 0 && is_host_log(st)) return Refusal::HostFile;
  const std::string real = fd_path(probe);
  if (real.empty()) return Refusal::None;
  if (has_dot_part(beneath_root(real))) return Refusal::DotName;
  struct stat dir {};
  if (host_name(base_name(real)) && ::stat(dir_name(real).c_str(), &dir) == 0 && in_host_folder(dir))
    return Refusal::HostFile;
  return Refusal::None;
}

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
  root.have_cwd = ::stat(".", &root.cwd) == 0;
  return 0;
}

void files_protect(std::FILE* f) {
  if (f && std::find(protected_files.begin(), protected_files.end(), f) == protected_files.end())
    protected_files.push_back(f);
}

void files_unprotect(std::FILE* f) { std::erase(protected_files, f); }

const std::string& files_root_name() { return root.name; }

void files_root_reset() {
  if (root.fd >= 0) ::close(root.fd);
  root = Root{};
}

namespace {

int refuse(Refusal r, Refusal* why) {
  if (why) *why = r;
  errno = r == Refusal::Outside ? EXDEV : r == Refusal::NotRegular ? EINVAL : EACCES;
  return -1;
}

// The name's folder as it resolves: the name is refused when it is one of
// the host's names in its working folder, or when the folder is a
// dot-folder reached through a link.
Refusal check_folder(const char* rel) {
  const std::string path = rel;
  const std::string dir = dir_name(path);
  const int parent = open_at_root(dir == "/" ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (parent < 0) return Refusal::None;  // the open fails on its own
  Refusal r = Refusal::None;
  struct stat st {};
  if (host_name(base_name(path)) && ::fstat(parent, &st) == 0 && in_host_folder(st)) r = Refusal::HostFile;
  if (r == Refusal::None && has_dot_part(beneath_root(fd_path(parent)))) r = Refusal::DotName;
  ::close(parent);
  return r;
}

}  // namespace

int open_beneath(const char* name, const char* mode, Refusal* why) {
  if (why) *why = Refusal::None;
  if (root.fd < 0 && files_root_set(nullptr, nullptr) != 0) return -1;
  const char* rel = name;
  if (name[0] == '/') {
    // An absolute name is taken only when it lies inside the root.
    const std::string& r = root.real;
    const std::size_t n = r == "/" ? 0 : r.size();
    const bool inside = !r.empty() && std::strncmp(name, r.c_str(), n) == 0 && (name[n] == '/' || name[n] == '\0');
    if (!inside) return refuse(Refusal::Outside, why);
    rel = name + n;
    while (*rel == '/') ++rel;
  }
  if (*rel == '\0') rel = ".";
  if (has_dot_part(rel)) return refuse(Refusal::DotName, why);
  if (const Refusal r = check_folder(rel); r != Refusal::None) return refuse(r, why);
  int access = O_RDONLY;
  if (std::strcmp(mode, "r+") == 0) access = O_RDWR;
  if (std::strcmp(mode, "w") == 0) access = O_WRONLY;
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

  // What the name is, before anything is opened for real.
  int probe = open_at_root(rel, O_PATH | O_CLOEXEC, 0);
  if (probe < 0) {
    if (errno == EXDEV) return refuse(Refusal::Outside, why);
    if (errno != ENOENT || access != O_WRONLY) return -1;
    // A new file: created here, never through an existing name.
    return open_at_root(rel, access | common | O_CREAT | O_EXCL, 0666);
  }
  const Refusal r = regular(probe) ? check_existing(probe) : Refusal::NotRegular;
  ::close(probe);
  if (r != Refusal::None) return refuse(r, why);
  int fd = open_at_root(rel, access | common | (access == O_WRONLY ? O_TRUNC : 0), 0);
  if (fd < 0) return -1;
  if (!regular(fd)) {  // replaced between the two opens
    ::close(fd);
    return refuse(Refusal::NotRegular, why);
  }
  if (const Refusal again = check_existing(fd); again != Refusal::None) {
    ::close(fd);
    return refuse(again, why);
  }
  return fd;
}

}  // namespace host
