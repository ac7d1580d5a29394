// hostcon's batch mode, for scripts, CI and board farms: no screen. The
// target board's console goes to standard output as text, written as each
// of its packets arrives; each line of standard input is the board's next
// console line. Lines that are exactly "~.", "~a", "~r" and "~h" end the
// program, abort, reset and hard-reset the board; "~~" starts a line with
// '~'. It waits in the one wait of every front end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace con {

// Exit status of a board that stopped answering or whose link failed.
constexpr int kExitBoardLost = 3;
// A byte that may begin the reply marker is held back this long at most
// (the rest of the marker normally comes in the same packet).
constexpr int kMarkerHoldMs = 100;
// Standard input is read while less than this waits to go to the board.
constexpr std::size_t kBatchBacklog = 64 * 1024;

// One line of standard input.
struct BatchLine {
  enum Kind { Text, End, Abort, Reset, HardReset } kind = Text;
  std::string text;  // for Text: what goes to the board, without its carriage return
};
BatchLine batch_line(std::string_view raw);

// The console as text for standard output: the console log's rules per
// character, code page 437 in UTF-8, a line ended where the cursor moved
// away, a cleared screen as the log marks it. The reply marker (its letter,
// backspace, blank, backspace) leaves nothing: when a packet ends inside
// it, its start is held back until the next packet or kMarkerHoldMs.
class BatchText {
 public:
  void put(std::uint8_t c);
  void line_break();
  void cleared();
  // The text decided so far (all of it but a held marker start), taken
  // out for writing.
  std::string take(std::int64_t now);
  // ms until a held byte is due anyway; -1: none held.
  int hold_left(std::int64_t now) const;
  // How many reply markers came (the board is at its prompt after each).
  unsigned long markers() const { return markers_; }

 private:
  std::string buf_;         // not yet taken
  int line_len_ = 0;        // characters on the current line, taken or not
  int buf_on_line_ = 0;     // of them, still in buf_
  int matched_ = 0;         // bytes of the reply marker just seen
  std::int64_t held_at_ = -1;
  unsigned long markers_ = 0;
};

struct BatchConfig {
  int timeout_ms = -1;  // silence that ends the run; -1: none
  int in_fd = 0;
  int out_fd = 1;
};
// Runs the batch mode on the boards of the command line (logs open, links
// set up); returns the exit status.
int batch_run(const BatchConfig& cfg);
// A terminating signal asks the run to end (async-signal-safe).
void batch_stop(int sig);

}  // namespace con
