// Monitor command history. A recording writes each command the user's
// actions send (not those of a window refresh) as one line and flushes it,
// so that an ended program loses nothing. Playback sends the lines through
// the monitor dialogue itself, so they are not recorded again.
#include "debugger/history.h"

#include <cstring>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "lib/win.h"

namespace dbg {

HistoryState history_state;

namespace {

constexpr const char* kStartupFile = "VEXILbug.hst";

// Terminal text that spans lines: each line its own terminal entry.
void term_show(const char* text) {
  for (const char* nl; (nl = std::strchr(text, '\n')) != nullptr; text = nl + 1) {
    char l[kLineLen + 1];
    std::snprintf(l, sizeof l, "%.*s", int(nl - text), text);
    term_out_line(l);
  }
  term_out(text);
}

// Asks for the file name; false when the user left with Escape.
bool ask_file_name() {
  history_file_name[0] = 0;
  return win::wprompt_str("ENTER HISTORY FILE NAME:", history_file_name, 17, 1) != 27;
}

}  // namespace

void history_record(const char* cmd) {
  if (!history_recording || k9_refresh_on || !history_file) return;
  // The line is what the dialogue sends: at most kHistoryCmdMax characters.
  if (std::fprintf(history_file, "%.*s\n", kHistoryCmdMax, cmd) < 0 || std::fflush(history_file) != 0) {
    std::fclose(history_file);
    history_file = nullptr;
    history_recording = 0;
    win::error_msg("can't write history file, recording ended");
  }
}

int history_start_record(std::int16_t) {
  if (history_recording) {
    win::error_msg("history recording already active");
    return 0;
  }
  if (!ask_file_name()) return 0;
  history_file = std::fopen(history_file_name, "w");
  if (!history_file) {
    win::error_msg("can't open history file");
    return 0;
  }
  term_show("start history recording\nVEXILbug>");
  history_recording = 1;
  return 0;
}

int history_end_record(std::int16_t) {
  if (!history_recording) {
    win::error_msg("no history recording was on");
    return 0;
  }
  history_recording = 0;
  const bool failed = std::fclose(history_file) != 0;
  history_file = nullptr;
  term_show("end history recording\nVEXILbug>");
  if (failed) win::error_msg("can't write history file");
  return 0;
}

int history_play(std::int16_t) {
  if (history_recording) {
    win::error_msg("can't execute, history recording is active");
    return 0;
  }
  if (history_playing || !ask_file_name()) return 0;
  history_file = std::fopen(history_file_name, "r");
  if (!history_file) {
    win::error_msg("can't open history file");
    return 0;
  }
  history_play_do();
  return 0;
}

void history_auto_play() {
  if (history_playing || history_recording) return;
  history_file = std::fopen(kStartupFile, "r");
  if (!history_file) return;
  std::snprintf(history_file_name, sizeof history_file_name, "%s", kStartupFile);
  history_play_do();
}

HistoryLine history_read_line(FILE* f, char (&line)[kHistoryCmdMax + 1]) {
  int len = 0;
  bool any = false, cr = false, too_long = false, not_text = false;
  for (;;) {
    const int c = std::getc(f);
    if (c == EOF) {
      if (std::ferror(f)) return HistoryLine::ReadError;
      if (!any) return HistoryLine::End;
      break;  // a last line without line end counts whole
    }
    any = true;
    if (c == '\n') break;
    if (cr) not_text = true;  // a carriage return inside the line
    cr = c == '\r';
    if (cr) continue;
    if ((c < 0x20 && c != '\t') || c == 0x7f)
      not_text = true;
    else if (len == kHistoryCmdMax)
      too_long = true;
    else
      line[len++] = char(c);
  }
  line[len] = 0;
  if (not_text) return HistoryLine::NotText;
  return too_long ? HistoryLine::TooLong : HistoryLine::Line;
}

void history_play_do() {
  history_playing = 1;
  k9_print_status(0);
  char text[kLineLen + 1];
  std::snprintf(text, sizeof text, "execute history file %s:", history_file_name);
  term_out(text);
  // A line that cannot be sent as it stands stops the playback: the lines
  // behind it may depend on it (a macro body, a memory dialogue).
  HistoryLine r;
  int n = 0;
  char line[kHistoryCmdMax + 1];
  while ((r = history_read_line(history_file, line)) == HistoryLine::Line) {
    ++n;
    term_out(line);
    board_send(line);
    board_to_term();
  }
  board_output[0] = 0;
  board_out_i = 0;
  board_output_long = 0;
  history_playing = 0;
  std::fclose(history_file);
  history_file = nullptr;
  switch (r) {
    case HistoryLine::TooLong:
      win::error_msg("history file line %d longer than %d characters, execution stopped", n + 1, kHistoryCmdMax);
      break;
    case HistoryLine::NotText:
      win::error_msg("history file line %d is not a command line, execution stopped", n + 1);
      break;
    case HistoryLine::ReadError:
      win::error_msg("can't read history file, execution stopped");
      break;
    default:
      break;
  }
  k9_refresh_windows();
  if (r == HistoryLine::End) term_out("finished history file execution");
  k9_print_status(1);
}

void reset_history_state() {
  if (history_file) std::fclose(history_file);
  history_state = HistoryState{};
}

}  // namespace dbg
