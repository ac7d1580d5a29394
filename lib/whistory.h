// Input event recording and replay. While recording, every key, mouse press,
// window move, menu choice, popup answer and field edit goes into "gui.hst",
// one line each ("%d %ld %ld %ld %ld %s.\n": type, four values, a text ended
// by a period). A replay reads the file back at 10 ms (slow: 1 s) a line:
// the input dispatch, popups, field editors and menus ask get_next_event for
// the event of their kind instead of waiting for the user. At the end of the
// file the screen goes into "gui.scr" (hex cells) with its pictures
// "gui.txt" and "gui.html", and the program is told through history_hooks.
// Texts keep control bytes as "\xHH", so any field's text can be replayed.
// The pauses serve the boards and read the keys: any key the user presses,
// or the held Ctrl, stops the replay ("HISTORY PLAY STOPPED BY THE USER").
//
// Event types: 1 field edit, 2 menu choice, 4 popup answer, 5 input (r1: 1
// mouse press, 2 key, 3 window move, 4 Ctrl watcher), 7 a window the board's
// software opened, 8 a pause of r1 ms (written by hand).
//
// The library reaches the board and the program's end through history_hooks,
// set by the program's main.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "lib/wmenu.h"

namespace win {

extern ENTRY history_ents[3];

struct HistoryHooks {
  // One polling pass over the boards, as the program's loop makes it. A
  // replay polls while it waits for a window or a popup that the board makes
  // the host open.
  int (*poll)() = nullptr;
  bool (*sw_running)() = nullptr;   // the board's protocol software runs (null: never)
  // Told once when a replay has reached the end of its file, after the
  // screen was kept; problem is null, or says what could not be written.
  void (*replay_ended)(const char* problem) = nullptr;
};
extern HistoryHooks history_hooks;

// The longest text a line carries: what the longest field of the editor holds.
constexpr int kEventTextMax = 131;
// Polls the board may take to open a recorded window.
constexpr int kWindowWaitPolls = 10000;
// The longest pause line accepted, in ms.
constexpr std::int32_t kMaxPauseMs = 600000;

// The unused argument lets the history menu and a key binding call them.
int record_start(std::int16_t unused = 0);
int record_end(std::int16_t unused = 0);
int record_end_reassign();
void record_event(std::int16_t type, std::int32_t r1, std::int32_t r2, std::int32_t r3, std::int32_t r4,
                  const char* text);
// 0, or -1 when "gui.hst" cannot be read (told at the next input turn).
int play_start(std::int16_t slow);
// text, when given, holds text_size bytes; a recorded text longer than that
// ends the replay instead of overrunning it.
int get_next_event(std::int16_t expected, std::int32_t r[4], char* text,
                   std::size_t text_size = kEventTextMax + 1);
int whistory_user_fnc(std::int16_t flag);
// Ends a running replay where it stands (before the popup that says why).
int stop_play();
// The menu " LOW HISTORY "; the caller keeps it.
MENU* create_history_menu();
// Writes "gui.scr", "gui.txt" and "gui.html": 0, or -1 when one cannot be written.
int snap_screen();
// The snapshot key: the screen as it is into <base>.txt and <base>.html,
// base "gui-YYYYMMDD-HHMMSS" in local time, written into base (size bytes).
// 0, or -1 when a file cannot be written.
int snap_picture(char* base, std::size_t size);

// One line of the event file, as read.
struct HistoryEvent {
  std::int16_t type = 0;
  std::int32_t r[4] = {};
  char text[kEventTextMax + 1] = {};
};

// What the recorder and the player are doing.
struct HistoryState {
  std::int16_t record_inputs = 0;     // 0 off, 1 asked for (file made at the first event), 2 recording
  std::int16_t play_inputs = 0;       // 1 while a replay runs
  std::int16_t play_inputs_slow = 1;  // non-zero: 1000 ms between events, else 10 ms
  std::int16_t is_there_anybody_in_here = 0;  // depth of waits for a window the board opens
  std::FILE* event_file = nullptr;    // gui.hst, written or read
  long line_no = 0;                   // of the line read last in a replay
  // A popup answer read where an input was due: the board has still to make
  // the host open that popup (the notice after an abort). It waits here
  // while the board is polled, and the popup takes it when it opens.
  bool answer_held = false;
  HistoryEvent held_answer;
  // A failure found where no popup may open (while a window is being
  // opened, or before the screen is up): shown at the next input turn.
  char pending_msg[200] = {};
};
extern HistoryState history;
inline std::int16_t& record_inputs = history.record_inputs;
inline std::int16_t& play_inputs = history.play_inputs;
inline std::int16_t& play_inputs_slow = history.play_inputs_slow;
inline std::int16_t& is_there_anybody_in_here = history.is_there_anybody_in_here;
// Closes the file and puts the state back as at program start.
void history_reset();
// Reads one line (its line end, "\n" or "\r\n", may be there or not):
// 1 an event, 0 a blank line, -1 a line that is no event, with *why saying
// what is wrong with it.
int parse_event_line(std::string_view line, HistoryEvent* ev, const char** why);
// The line record_event writes; the length written, or -1 when out is too small.
int format_event_line(char* out, std::size_t size, std::int16_t type, std::int32_t r1, std::int32_t r2,
                      std::int32_t r3, std::int32_t r4, const char* text);

}  // namespace win
