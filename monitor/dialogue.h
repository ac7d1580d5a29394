// The command dialogue with the board's monitor for a front end without
// windows: one command line out as the answer to the board's next console
// poll, its echo taken off, the reply text gathered until the reply marker.
// It plugs into the host core's seam (check_output, poll_console) and waits
// through the host's polling pass, sleeping in the idle wait.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mon {

struct Dialogue {
  int board = 0;            // the target board
  std::string to_send;      // the line waiting for the board's console poll
  std::string echo;         // the echo awaited (the command, without line end)
  std::string echo_got;     // what came of it so far
  std::string text;         // reply text since the command, echo removed, marker off
  bool ready = false;       // the reply marker ended the text
  bool sent = false;        // the line has gone out
  unsigned long failures = 0;  // the link's failure count when the command went out
  // A console poll with nothing to send, while a reply ended less than
  // this long ago, is held until then (0: answered at once): the command
  // that follows a reply leaves at once instead of at the board's next
  // poll. An idle host holds nothing, so a host that is killed leaves no
  // poll unanswered for long.
  int hold_ms = 0;
  bool poll_held = false;
  std::int64_t replied_at = -1000000;
};
extern Dialogue dialogue;

// Fills the host core's seam with this dialogue's console handlers.
void install();
int check_output(std::uint8_t* data, int len);
void poll_console(int board, char* answer);

// Sends a command line (at most 132 characters); the reply is then awaited
// with wait_reply or watched with poll.
void start_command(std::string_view cmd);

// Results of the waits.
constexpr int kDone = 0, kLinkFailed = -1, kTimedOut = -2, kLeft = -3;

// One turn of a front end's own loop: the polling pass, then a sleep of up
// to max_ms when it found nothing (-1: until a descriptor or the board's
// next event). true when a packet came.
bool turn(int max_ms);
// The suite's wait (session::wait_until) for done(), on the target board's
// link, at most timeout_ms (-1: no bound): kDone, kLinkFailed or kTimedOut.
int wait_for(const std::function<bool()>& done, int timeout_ms);
// Waits until the reply marker came, the link failed, timeout_ms passed,
// or leave() (if given) asked to stop waiting.
int wait_reply(int timeout_ms, bool (*leave)() = nullptr);
// A command and its reply, as lines without the prompt line.
int command(std::string_view cmd, std::vector<std::string>& lines, int timeout_ms);

// Answers a held console poll (before the host leaves: the board would
// wait for it).
void release_poll();

// The link of the target board failed since the command went out.
bool link_failed();

void reset_dialogue();

}  // namespace mon
