// Console log writer. One line is gathered at a time; its stamp is taken
// when its first character arrives, so that a line the board writes slowly
// keeps the time it began.
#include "console/conlog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>

namespace con {

namespace {

constexpr std::size_t kMaxLine = 4096;  // a board that never ends a line still gets lines
constexpr char kCleared[] = "--- screen cleared ---";

struct ConLog {
  std::FILE* f = nullptr;
  bool owned = false;
  std::string line;
  bool started = false;  // a line is pending (it may still be empty after backspaces)
  int board = 0;
  std::int64_t first_ms = 0;
};
ConLog lg;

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
}

void start_line(int board) {
  if (lg.started && lg.board != board) end_line();
  if (lg.started) return;
  lg.started = true;
  lg.board = board;
  lg.first_ms = wall_ms();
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
}

int conlog_open(const char* path) {
  std::FILE* f = std::fopen(path, "w");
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
  if (lg.f && lg.owned) std::fclose(lg.f);
  lg = ConLog{};
}

bool conlog_on() { return lg.f != nullptr; }

void conlog_put(int board, std::uint8_t c) {
  if (!lg.f || c == '\r') return;
  if (c == '\n') {
    start_line(board);  // an empty line is a line too
    end_line();
    return;
  }
  if (c == '\b') {
    if (lg.started && lg.board == board && !lg.line.empty()) lg.line.pop_back();
    return;
  }
  if (c < 0x20 && c != '\t') return;  // other control characters show nothing
  start_line(board);
  lg.line += char(c);
  if (lg.line.size() >= kMaxLine) end_line();
}

void conlog_break(int board) {
  if (lg.f && lg.started && (lg.board != board || !lg.line.empty())) end_line();
}

void conlog_cleared(int board) {
  if (!lg.f) return;
  if (lg.started && !lg.line.empty()) end_line();
  lg.line.clear();
  lg.started = false;
  write_line(board, wall_ms(), kCleared);
}

}  // namespace con
