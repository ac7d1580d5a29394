// The console host: the target board's console on a plain text screen with
// its screen-control bytes, keystrokes as the answers to its console polls,
// the control keys and the legend menu (abort, reset, hard reset, probe,
// select target, shell, exit), and the same logs and host services as the
// windowed host.
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/textwin.h"

namespace con {

// Keystrokes typed between polls of the target board, oldest first.
struct KeyQueue {
  static constexpr int kSize = 80;
  char q[kSize];
  int rd = 0, wr = 0, count = 0;
  bool push(char c);  // false when full (the key is refused)
  bool pop(char* c);
  void clear() { rd = wr = count = 0; }
};

// Keys typed while the queue is full (a pasted line, typing ahead of a
// program that does not read): they wait here, behind the queue, as a
// terminal's own input buffer would hold them; only past this the key is
// refused with a bell.
constexpr std::size_t kKeyBacklog = 4096;
// Queues a typed key: into key_queue, or behind it once it is full; false
// when there is no room at all.
bool queue_key(char c);
// The oldest typed key, from key_queue and then from the keys behind it.
bool next_key(char* c);

enum Pending { kAbort, kReset, kHardReset, kLegend, kProbe, kShell, kSelect, kSendFile, kExit, kPendingCount };

extern KeyQueue key_queue;
extern bool pending[kPendingCount];
extern volatile std::sig_atomic_t break_seen;
extern int gui_query;
extern TextWindow win;
extern bool mono;     // monochrome colours
extern char** argv_;  // for the device names of serial boards

constexpr std::uint8_t kNormal = 0x07;
constexpr int kFailurePauseMs = 2000;  // after the message of a broken link
std::uint8_t highlight();

// What the program's main gives the console host for its terminal; null
// members do nothing (tests).
struct Terminal {
  void (*present)() = nullptr;
  void (*suspend)() = nullptr;
  void (*resume)() = nullptr;
  void (*bell)() = nullptr;
};
extern Terminal term;

int read_key(char* key);
// Keys read while a serial packet is late: queued or marked pending; true
// when a pending command (exit, abort, reset) should end the wait.
bool keys_while_waiting();
// Sends the packet buffer's first len bytes to the board as console data
// (the answer to its poll); a short write takes the link's failure path.
void send_console_data(int board, int len);
int console_answer();  // builds the answer in the packet buffer; its length
void console_out(const std::uint8_t* data, int len);
// Where console_out's text goes besides the screen and the console log (the
// batch mode's standard output): each character as the log gets it, a line
// ended by a move of the cursor, a cleared screen, and the console's own
// notices (a bad screen-control byte). Null members: nothing.
struct TextTap {
  void (*put)(int board, std::uint8_t c) = nullptr;
  void (*brk)(int board) = nullptr;
  void (*cleared)(int board) = nullptr;
  void (*notice)(const char* text) = nullptr;
};
extern TextTap text_tap;
// The answer to the target board's console poll while it asks whether a
// windowed host is present: '0' and carriage return in the packet buffer
// (its length, 2), or 0 when it does not ask.
int gui_query_answer();
// Board j as the user named it: "board 0 (ZIC 300, ZEB 0)", "board 1 (COM1)".
std::string board_name(int j);
void legend_menu();
void select_target();
void CommFailure(int board);
// A notice that needs no answer, highlighted in the console (a log that
// cannot be written).
void notice(const char* text);
void release_check(int c1, int c2);
// One pass over the boards; returns the number of packets handled.
int board_pass();
// Another program's load into board `board` began (pid) or ended (0): said
// in the console when it is the target.
void board_busy(int board, long pid);
// Takes at most one pending command, in the fixed order.
void take_pending();
void screen_setup();
void run_shell();
// Waits for the next key (serving nothing meanwhile); 0 when no input source.
int wait_key(char* key, bool alt_is_ctrl_l);
void reset_console();  // state at program start (tests)

// Sending a file to the target board's console (cntrl-W): the name is
// asked for, then one line goes out with each console poll (the board polls
// again when it has taken it), line ends as carriage returns. cntrl-W again,
// an abort, a reset or another target stops it.
void send_file_key();
bool start_file(const std::string& name);  // false: could not be read (said why)
void stop_file(const char* why);
bool file_active();

}  // namespace con
