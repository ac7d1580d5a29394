// Console log writer. One line is gathered at a time; its stamp is taken
// when its first character arrives, so that a line the board writes slowly
// keeps the time it began.
#include "console/conlog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

#include "host/logfile.h"
#include "host/mng/confine.h"

namespace con {

namespace {

constexpr std::size_t kMaxLine = 4096;  // a board that never ends a line still gets lines

struct ConLog {
  std::FILE* f = nullptr;
  bool owned = false;
  std::string line;
  bool started = false;  // a line is pending (it may still be empty after backspaces)
  int board = 0;
  std::int64_t first_ms = 0;
};
ConLog lg;

// The pending line as it will be written (stamp, board, text so far), kept
// where a signal handler can write it without touching stdio or the heap:
// a host killed by a signal still logs what it showed.
char g_pending[64 + kMaxLine + 2];
volatile std::sig_atomic_t g_pending_len = 0;  // 0: no line pending
int g_pending_fd = -1;

void set_pending_len(std::size_t n) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_pending_len = std::sig_atomic_t(n);
}

// Mirrors lg's pending line into g_pending.
void mirror_pending() {
  if (!lg.started) {
    set_pending_len(0);
    return;
  }
  char stamp[32];
  conlog_stamp(lg.first_ms, stamp);
  const int head = std::snprintf(g_pending, 64, "%s board %d: ", stamp, lg.board);
  if (head <= 0) return;
  const std::size_t n = std::min(lg.line.size(), kMaxLine);
  std::memcpy(g_pending + head, lg.line.data(), n);
  set_pending_len(std::size_t(head) + n);
}

std::int64_t wall_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void write_line(int board, std::int64_t ms, const std::string& text) {
  char stamp[32];
  conlog_stamp(ms, stamp);
  std::fprintf(lg.f, "%s board %d: %s\n", stamp, board, text.c_str());
  std::fflush(lg.f);
}

void end_line() {
  if (!lg.started) return;
  write_line(lg.board, lg.first_ms, lg.line);
  lg.line.clear();
  lg.started = false;
  set_pending_len(0);
}

void start_line(int board) {
  if (lg.started && lg.board != board) end_line();
  if (lg.started) return;
  lg.started = true;
  lg.board = board;
  lg.first_ms = wall_ms();
  mirror_pending();
}

}  // namespace

void conlog_stamp(std::int64_t ms, char (&out)[32]) {
  const std::time_t secs = std::time_t(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char day[24];
  std::strftime(day, sizeof day, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(out, sizeof out, "%s.%03dZ", day, int(ms % 1000));
}

void conlog_attach(std::FILE* f) {
  conlog_close();
  lg.f = f;
  lg.owned = false;
  g_pending_fd = host::log_fd(f);
  host::files_protect(f);  // the board's file services never open it
}

int conlog_open(const char* path) {
  std::FILE* f = host::log_open(path);
  if (!f) {
    std::fprintf(stderr, "can't open console log %s: %s\n", path, std::strerror(errno));
    return -1;
  }
  conlog_attach(f);
  lg.owned = true;
  return 0;
}

void conlog_close() {
  if (lg.f) end_line();
  g_pending_fd = -1;
  set_pending_len(0);
  host::files_unprotect(lg.f);
  if (lg.f && lg.owned) std::fclose(lg.f);
  lg = ConLog{};
}

void conlog_write_pending_on_signal() {
  const int fd = g_pending_fd;
  std::size_t n = std::size_t(g_pending_len);
  if (fd < 0 || n == 0) return;
  g_pending_len = 0;  // once, even if another signal follows
  g_pending[n++] = '\n';
  const char* p = g_pending;
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= std::size_t(w);
  }
}

bool conlog_on() { return lg.f != nullptr; }

TextAct text_act(std::uint8_t c) {
  if (c == '\n') return TextAct::EndLine;
  if (c == '\b') return TextAct::TakeBack;
  if ((c < 0x20 && c != '\t') || c == 0x7F) return TextAct::Drop;  // DEL too
  return TextAct::Append;
}

void conlog_put(int board, std::uint8_t c) {
  if (!lg.f) return;
  switch (text_act(c)) {
    case TextAct::Drop:
      return;
    case TextAct::EndLine:
      start_line(board);  // an empty line is a line too
      end_line();
      return;
    case TextAct::TakeBack:
      if (lg.started && lg.board == board && !lg.line.empty()) {
        lg.line.pop_back();
        mirror_pending();
      }
      return;
    case TextAct::Append:
      break;
  }
  start_line(board);
  lg.line += char(c);
  if (lg.line.size() >= kMaxLine) {
    end_line();
    return;
  }
  // The character goes in before the length that shows it.
  g_pending[std::size_t(g_pending_len)] = char(c);
  set_pending_len(std::size_t(g_pending_len) + 1);
}

void conlog_break(int board) {
  if (lg.f && lg.started && (lg.board != board || !lg.line.empty())) end_line();
}

void conlog_cleared(int board) {
  if (!lg.f) return;
  if (lg.started && !lg.line.empty()) end_line();
  lg.line.clear();
  lg.started = false;
  set_pending_len(0);
  write_line(board, wall_ms(), kScreenCleared);
}

}  // namespace con
