// Monitor command files: the commands the user's actions send are written
// one a line while a recording is on; a file is played back line by line
// through the monitor dialogue; "VEXILbug.hst" plays by itself at start-up.
#pragma once
#include <cstdint>
#include <cstdio>

#include "debugger/windows.h"

namespace dbg {

// Longest command line the monitor dialogue sends.
constexpr int kHistoryCmdMax = 80;

// The command history's state, one record (reset_history_state).
struct HistoryState {
  std::int16_t history_recording = 0;
  std::int16_t history_playing = 0;
  char history_file_name[30] = {};
  FILE* history_file = nullptr;
};
extern HistoryState history_state;
inline std::int16_t& history_recording = history_state.history_recording;
inline std::int16_t& history_playing = history_state.history_playing;
inline char (&history_file_name)[30] = history_state.history_file_name;
inline FILE*& history_file = history_state.history_file;

// Plays the open history_file and closes it.
void history_play_do();

// One line of a command file, its line end ("\n" or "\r\n") removed.
enum class HistoryLine {
  End,       // end of file, nothing read
  Line,      // a command line in `line`
  TooLong,   // longer than kHistoryCmdMax; the rest of it was read past
  NotText,   // holds a NUL or a control character other than tab
  ReadError  // the file could not be read
};
HistoryLine history_read_line(FILE* f, char (&line)[kHistoryCmdMax + 1]);

// State at program start (tests): closes an open file.
void reset_history_state();

}  // namespace dbg
