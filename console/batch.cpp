// hostcon's batch mode: the host core's seam filled for standard input and
// output, and one wait (session::wait_until) whose caller's step reads the
// input lines and whose condition says when the run is over.
#include "console/batch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/conlog.h"
#include "console/hostcon.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/glyphs.h"
#include "platform/idle.h"
#include "session/wait.h"

namespace con {

BatchLine batch_line(std::string_view raw) {
  if (raw == "~.") return {BatchLine::End, {}};
  if (raw == "~a") return {BatchLine::Abort, {}};
  if (raw == "~r") return {BatchLine::Reset, {}};
  if (raw == "~h") return {BatchLine::HardReset, {}};
  if (raw.starts_with("~~")) raw.remove_prefix(1);
  return {BatchLine::Text, std::string(raw)};
}

namespace {

// The reply marker: 'Q' or 'R', backspace, blank, backspace.
bool marker_byte(int i, std::uint8_t c) {
  if (i == 0) return c == 'Q' || c == 'R';
  return c == "\0\b \b"[i];
}

}  // namespace

void BatchText::put(std::uint8_t c) {
  if (marker_byte(matched_, c)) {
    if (++matched_ == 4) {
      matched_ = 0;
      ++markers_;
    }
  } else {
    matched_ = marker_byte(0, c) ? 1 : 0;
  }
  switch (text_act(c)) {
    case TextAct::Drop:
      return;
    case TextAct::EndLine:
      buf_ += '\n';
      line_len_ = buf_on_line_ = 0;
      return;
    case TextAct::TakeBack:
      if (line_len_ == 0) return;
      --line_len_;
      if (buf_on_line_ > 0) {
        // Still here: it goes as if it never came (a UTF-8 sequence whole).
        while (!buf_.empty() && (std::uint8_t(buf_.back()) & 0xC0) == 0x80) buf_.pop_back();
        buf_.pop_back();
        --buf_on_line_;
      } else {
        // Already written: erased as a terminal erases it.
        buf_ += "\b \b";
      }
      return;
    case TextAct::Append:
      break;
  }
  if (c == '\t' || (c >= 0x20 && c < 0x7F))
    buf_ += char(c);
  else
    platform::append_utf8(buf_, platform::cp437_to_unicode(c));
  ++line_len_;
  ++buf_on_line_;
}

void BatchText::line_break() {
  if (line_len_ == 0) return;
  buf_ += '\n';
  line_len_ = buf_on_line_ = 0;
}

void BatchText::cleared() {
  line_break();
  buf_ += kScreenCleared;
  buf_ += '\n';
}

std::string BatchText::take(std::int64_t now) {
  // A marker's letter, or the blank after its first backspace, waits for
  // the rest of the marker (both are one byte, the last of the line).
  std::size_t keep = (matched_ == 1 || matched_ == 3) && buf_on_line_ > 0 ? 1 : 0;
  if (keep && held_at_ < 0) held_at_ = now;
  if (keep && now - held_at_ >= kMarkerHoldMs) keep = 0;
  if (!keep) held_at_ = -1;
  std::string out = buf_.substr(0, buf_.size() - keep);
  buf_.erase(0, buf_.size() - keep);
  buf_on_line_ = int(keep);
  return out;
}

int BatchText::hold_left(std::int64_t now) const {
  if (held_at_ < 0) return -1;
  return int(std::max<std::int64_t>(0, kMarkerHoldMs - (now - held_at_)));
}

namespace {

volatile std::sig_atomic_t g_stop = 0;

struct Batch {
  BatchConfig cfg;
  BatchText text;
  std::deque<BatchLine> lines;  // read, not yet taken
  std::size_t queued = 0;       // bytes of them
  std::string partial;          // an input line still without its end
  bool eof = false;
  bool in_watched = false;
  std::string sending;  // the line (with its carriage return) going out
  std::size_t sent = 0;
  bool awaiting = false;  // a line or a board action since the last prompt
  unsigned long markers_then = 0;
  bool finished = false;  // "~."
  bool out_broken = false;
  std::int64_t last_answer = 0;  // the target board's last poll or console data
  int board = 0;                 // the target board of the current wait
};
Batch b;

void write_out(const std::string& s) {
  const char* p = s.data();
  std::size_t n = s.size();
  while (n > 0 && !b.out_broken) {
    const ssize_t w = ::write(b.cfg.out_fd, p, n);
    // A reader that stopped reading does not hold up the end of the run.
    if (w < 0 && errno == EINTR && !g_stop) continue;
    if (w < 0 && errno == EAGAIN && !g_stop) {
      pollfd pf{b.cfg.out_fd, POLLOUT, 0};
      ::poll(&pf, 1, 100);
      continue;
    }
    if (w <= 0) {
      // Nobody reads the console any more: the run is over.
      b.out_broken = true;
      return;
    }
    p += w;
    n -= std::size_t(w);
  }
}

void emit() { write_out(b.text.take(platform::now_ms())); }

void queue_line(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  BatchLine l = batch_line(raw);
  b.queued += l.text.size() + 1;
  b.lines.push_back(std::move(l));
}

void watch_input(bool on) {
  if (on == b.in_watched) return;
  if (on)
    platform::idle_watch_input(b.cfg.in_fd);
  else
    platform::idle_unwatch(b.cfg.in_fd);
  b.in_watched = on;
}

// Reads what standard input has (never blocking); true when it read something.
bool read_input() {
  if (b.eof) return false;
  // A script far ahead of the board waits in the pipe, not here.
  watch_input(b.queued < kBatchBacklog);
  if (!b.in_watched) return false;
  pollfd pf{b.cfg.in_fd, POLLIN, 0};
  if (::poll(&pf, 1, 0) <= 0) return false;
  char buf[4096];
  const ssize_t n = ::read(b.cfg.in_fd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) {
    if (!b.partial.empty()) queue_line(b.partial);
    b.partial.clear();
    b.eof = true;
    watch_input(false);
    return true;
  }
  b.partial.append(buf, std::size_t(n));
  std::size_t from = 0;
  for (std::size_t nl; (nl = b.partial.find('\n', from)) != std::string::npos; from = nl + 1)
    queue_line(std::string_view(b.partial).substr(from, nl - from));
  b.partial.erase(0, from);
  return true;
}

void expect_prompt() {
  b.awaiting = true;
  b.markers_then = b.text.markers();
}

// The board actions of the lines at the front, in their turn after the
// lines before them went out.
void take_controls() {
  while (!b.lines.empty() && b.sending.empty() && b.lines.front().kind != BatchLine::Text && !b.finished) {
    const BatchLine::Kind k = b.lines.front().kind;
    b.lines.pop_front();
    b.queued -= 1;
    if (k == BatchLine::End) {
      b.finished = true;
      return;
    }
    pending[k == BatchLine::Abort ? kAbort : k == BatchLine::Reset ? kReset : kHardReset] = true;
    take_pending();
    if (host::board_configured(host::TargetBoard) && (host::args[host::TargetBoard].flags & host::kSerialPort)) {
      // Nothing is pulsed and no notice follows: there is no prompt to wait for.
      std::fprintf(stderr, "%s is on a serial line: it has no abort or reset line\n",
                   board_name(host::TargetBoard).c_str());
      continue;
    }
    // The board comes back to its prompt; until then it may say nothing for a while.
    expect_prompt();
    b.last_answer = platform::now_ms();
  }
}

// The next part of the line going out, into the packet buffer; its length.
int next_chunk() {
  if (b.sending.empty()) {
    if (b.lines.empty() || b.lines.front().kind != BatchLine::Text) return 0;
    b.sending = std::move(b.lines.front().text) + "\r";
    b.queued -= b.sending.size();
    b.lines.pop_front();
    b.sent = 0;
  }
  const std::size_t n = std::min<std::size_t>(b.sending.size() - b.sent, host::kPacketData);
  std::memcpy(host::pmsg->data, b.sending.data() + b.sent, n);
  b.sent += n;
  if (b.sent == b.sending.size()) {
    b.sending.clear();
    expect_prompt();
  }
  return int(n);
}

void batch_poll(int board, char*) {
  if (board != host::TargetBoard) {
    send_console_data(board, 0);
    return;
  }
  b.last_answer = platform::now_ms();
  int len = gui_query_answer();
  if (len == 0) len = next_chunk();
  send_console_data(board, len);
}

int batch_output(std::uint8_t* data, int len) {
  b.last_answer = platform::now_ms();
  console_out(data, len);
  emit();
  return 1;
}

void comm_failure() {
  const int board = host::CurrentBoard;
  std::fprintf(stderr, "communication failure with %s\n", board_name(board).c_str());
  if (host::err_file) {
    std::fprintf(host::err_file, "Communication failure with board %d\n", board);
    std::fflush(host::err_file);
  }
  host::args[board].flags |= host::kFailed;
  host::p_watch(board, false);
}

void batch_busy(int board, long pid) {
  if (board != host::TargetBoard) return;
  if (pid)
    std::fprintf(stderr, "board %d busy: program %ld is loading it\n", board, pid);
  else
    std::fprintf(stderr, "board %d: the load has ended\n", board);
}

bool silent(std::int64_t now) { return b.cfg.timeout_ms >= 0 && now - b.last_answer >= b.cfg.timeout_ms; }

bool at_end() {
  if (b.awaiting && b.text.markers() != b.markers_then) b.awaiting = false;
  return b.eof && b.lines.empty() && b.sending.empty() && !b.awaiting;
}

bool done() {
  return g_stop || b.finished || b.out_broken || at_end() || silent(platform::now_ms()) ||
         host::TargetBoard != b.board;
}

bool step() {
  const bool took = read_input();
  take_controls();
  emit();
  return took;
}

int wake() {
  const std::int64_t now = platform::now_ms();
  int bound = b.text.hold_left(now);
  if (b.cfg.timeout_ms >= 0) {
    const int left = int(std::max<std::int64_t>(0, b.last_answer + b.cfg.timeout_ms - now));
    if (bound < 0 || left < bound) bound = left;
  }
  return bound;
}

// A terminal on standard input would show each line twice: the board echoes it.
termios g_tty;
bool g_tty_saved = false;
void echo_off(int fd) {
  if (!::isatty(fd) || ::tcgetattr(fd, &g_tty) != 0) return;
  termios t = g_tty;
  t.c_lflag &= tcflag_t(~(ECHO | ECHONL));
  if (::tcsetattr(fd, TCSANOW, &t) == 0) g_tty_saved = true;
}
void echo_back(int fd) {
  if (g_tty_saved) ::tcsetattr(fd, TCSANOW, &g_tty);
  g_tty_saved = false;
}

}  // namespace

void batch_stop(int sig) { g_stop = sig; }

int batch_run(const BatchConfig& cfg) {
  b = Batch{};
  b.cfg = cfg;
  host::frontend.poll_console = batch_poll;
  host::frontend.check_output = batch_output;
  host::frontend.comm_failure = comm_failure;
  host::frontend.board_busy = batch_busy;
  host::frontend.link_wait_keys = [] { return g_stop != 0; };
  host::frontend.fatal_out = [](const char* text) { write_out(text); };
  text_tap.put = [](int, std::uint8_t c) { b.text.put(c); };
  text_tap.brk = [](int) { b.text.line_break(); };
  text_tap.cleared = [](int) { b.text.cleared(); };
  text_tap.notice = [](const char* text) { std::fputs(text, stderr); };
  echo_off(cfg.in_fd);
  b.last_answer = platform::now_ms();

  int status = 0;
  for (;;) {
    b.board = host::TargetBoard;
    session::Wait w;
    w.done = done;
    w.step = step;
    w.wake = wake;
    w.control = false;
    w.keys = false;
    const session::Ended r = session::wait_until(w);
    emit();
    if (g_stop) {
      status = 128 + int(g_stop);
      break;
    }
    if (r == session::Ended::LinkFailed) {
      status = kExitBoardLost;  // comm_failure said which board
      break;
    }
    if (b.finished || at_end()) break;
    if (b.out_broken) {
      status = 1;
      break;
    }
    if (silent(platform::now_ms())) {
      std::fprintf(stderr, "%s did not answer for %g s\n", board_name(host::TargetBoard).c_str(),
                   b.cfg.timeout_ms / 1000.0);
      status = kExitBoardLost;
      break;
    }
    // The board made another board the target: the wait follows it.
  }
  watch_input(false);
  echo_back(cfg.in_fd);
  text_tap = TextTap{};
  return status;
}

}  // namespace con
