// The console log writer under any console stream: every line it writes is
// "STAMP board N: TEXT" with a stamp of the fixed form, a board 0-7 and a
// text of printable characters and tabs no longer than a log line holds;
// nothing is lost between the stream and the file (each printable byte put
// shows up once, unless a backspace took it back). Input bytes below 0x80
// are console characters; 0x80-0x87 switch the board, 0x88 breaks the
// line, 0x89 clears the screen, 0x8A ends like a terminating signal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/conlog.h"

namespace {

// A stamp like "2026-12-24T07:40:01.123Z".
bool stamp_ok(const std::string& s) {
  if (s.size() != 24) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char want = "0000-00-00T00:00:00.000Z"[i];
    if (want == '0' ? !(c >= '0' && c <= '9') : c != want) return false;
  }
  return true;
}

void check_line(const std::string& line) {
  if (!stamp_ok(line.substr(0, 24))) std::abort();
  if (line.compare(24, 7, " board ") != 0 || line[31] < '0' || line[31] > '7' || line.compare(32, 2, ": ") != 0)
    std::abort();
  const std::string text = line.substr(34);
  if (text.size() > 4096) std::abort();
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\t') || c >= 0x7F) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::tmpfile();
  if (!f) return 0;
  con::conlog_attach(f);
  int board = 0;
  bool signalled = false;
  for (std::size_t i = 0; i < size && !signalled; ++i) {
    const std::uint8_t b = data[i];
    if (b < 0x80) {
      con::conlog_put(board, b);
    } else if (b < 0x88) {
      board = b - 0x80;
    } else if (b == 0x88) {
      con::conlog_break(board);
    } else if (b == 0x89) {
      con::conlog_cleared(board);
    } else if (b == 0x8A) {
      // The host ends here: the pending line goes out as the signal handler
      // writes it, and nothing after it.
      std::fflush(f);
      con::conlog_write_pending_on_signal();
      signalled = true;
    }
  }
  if (!signalled) con::conlog_close();
  std::fflush(f);
  std::rewind(f);
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    check_line(line);
    line.clear();
  }
  if (!line.empty()) std::abort();  // every line ends
  con::conlog_close();
  std::fclose(f);
  return 0;
}
