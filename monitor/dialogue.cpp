// The command dialogue with the monitor, for front ends without windows.
#include "monitor/dialogue.h"

#include <algorithm>

#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "monitor/replies.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "session/wait.h"

namespace mon {

Dialogue dialogue;

void install() {
  host::frontend.check_output = check_output;
  host::frontend.poll_console = poll_console;
}

void reset_dialogue() { dialogue = Dialogue{}; }

int check_output(std::uint8_t* data, int len) {
  Dialogue& d = dialogue;
  std::string_view chunk(reinterpret_cast<const char*>(data), std::size_t(len));
  // Before the line has gone out, what the board says belongs to nothing
  // asked: an old reply, a sign-on. It is dropped, so that its marker does
  // not end the command that waits to be sent.
  if (!d.sent) return 1;
  if (!d.echo.empty()) {
    d.echo_got.append(chunk);
    const std::size_t n = d.echo.size();
    if (d.echo_got.size() <= n) {
      if (d.echo.compare(0, d.echo_got.size(), d.echo_got) == 0) return 1;  // more of it to come
    } else if (d.echo_got.compare(0, n, d.echo) == 0 && (d.echo_got[n] == '\r' || d.echo_got[n] == '\n')) {
      std::size_t skip = n + 1;
      if (d.echo_got[n] == '\r' && skip < d.echo_got.size() && d.echo_got[skip] == '\n') ++skip;
      chunk = std::string_view(d.echo_got).substr(skip);
      d.text.append(chunk);
      d.echo.clear();
      d.echo_got.clear();
      chunk = {};
    }
    if (!d.echo.empty()) {
      // Not the echo awaited (a notice, a reset): all of it is reply.
      d.text.append(d.echo_got);
      d.echo.clear();
      d.echo_got.clear();
    }
  } else {
    d.text.append(chunk);
  }
  if (ends_with_marker(d.text)) {
    d.text.resize(d.text.size() - kMarkerLen);
    d.ready = true;
    d.replied_at = platform::now_ms();
    return 2;
  }
  return 1;
}

namespace {

// The answer to the board's console poll: the waiting line, or nothing.
void answer_poll() {
  Dialogue& d = dialogue;
  d.poll_held = false;
  if (d.to_send.empty()) {
    host::send_msg(host::kCodeConsoleData, 0, nullptr);
    return;
  }
  std::string line = std::move(d.to_send);
  d.to_send.clear();
  d.sent = true;
  host::send_msg(host::kCodeConsoleData, int(line.size()), line.data());
}

// A held poll is answered outside the polling pass: the board is selected for it.
void answer_held_poll() {
  if (!host::board_configured(dialogue.board)) return;
  host::CurrentBoard = std::int16_t(dialogue.board);
  host::pselect(dialogue.board);
  answer_poll();
}

}  // namespace

void release_poll() {
  if (dialogue.poll_held) answer_held_poll();
}

void poll_console(int board, char* answer) {
  (void)answer;
  Dialogue& d = dialogue;
  if (board != d.board) {
    host::send_msg(host::kCodeConsoleData, 0, nullptr);
    return;
  }
  if (d.to_send.empty() && platform::now_ms() - d.replied_at < d.hold_ms) {
    d.poll_held = true;
    return;
  }
  answer_poll();
}

void start_command(std::string_view cmd) {
  Dialogue& d = dialogue;
  d.text.clear();
  d.ready = false;
  d.sent = false;
  d.echo.assign(cmd.substr(0, 132));
  d.echo_got.clear();
  d.to_send = d.echo + "\r";
  d.failures = host::board_configured(d.board) ? host::link_failures[d.board] : 0;
  if (d.poll_held) answer_held_poll();
}

bool link_failed() { return !host::board_configured(dialogue.board) || host::link_failed(dialogue.board, dialogue.failures); }

namespace {

// The held poll is answered once its time is up; until then the sleep ends in time for it.
bool release_due_poll() {
  Dialogue& d = dialogue;
  if (d.poll_held && platform::now_ms() - d.replied_at >= d.hold_ms) answer_held_poll();
  return false;
}

int until_poll_due() {
  const Dialogue& d = dialogue;
  if (!d.poll_held) return -1;
  return int(std::max<std::int64_t>(0, d.replied_at + d.hold_ms - platform::now_ms()));
}

}  // namespace

bool turn(int max_ms) {
  release_due_poll();
  const int due = until_poll_due();
  if (due >= 0 && (max_ms < 0 || due < max_ms)) max_ms = due;
  const unsigned long seen = host::packets_seen;
  host::com_loop(nullptr);
  if (host::packets_seen != seen) return true;
  platform::idle_wait(max_ms);
  return false;
}

int wait_for(const std::function<bool()>& done, int timeout_ms) {
  session::Wait w;
  w.done = done;
  w.board = dialogue.board;
  w.since = long(dialogue.failures);
  w.max_ms = timeout_ms;
  w.step = release_due_poll;
  w.wake = until_poll_due;
  // No terminal and no control menu here: the caller's gdb is the user.
  w.control = false;
  w.keys = false;
  switch (session::wait_until(w)) {
    case session::Ended::Done: return kDone;
    case session::Ended::TimedOut: return kTimedOut;
    default: return kLinkFailed;
  }
}

int wait_reply(int timeout_ms, bool (*leave)()) {
  bool left = false;
  const int rc = wait_for([&] { return dialogue.ready || (leave && (left = leave())); }, timeout_ms);
  if (rc == kDone && left && !dialogue.ready) return kLeft;
  return rc;
}

int command(std::string_view cmd, std::vector<std::string>& lines, int timeout_ms) {
  start_command(cmd);
  const int rc = wait_reply(timeout_ms);
  lines = split_lines(dialogue.text);
  // The marker stands behind the prompt: the last line is the prompt, whichever.
  if (rc == kDone && !lines.empty()) lines.pop_back();
  return rc;
}

}  // namespace mon
