// Console log: the text the target board's console shows, as lines in a
// file, each stamped with the host time (ISO 8601, UTC, milliseconds) of
// its first character and the board's number, and flushed as it ends. The
// screen-control bytes are not written: the console host reports their
// effect instead (a cleared screen, a move of the cursor that ends a line).
#pragma once
#include <cstdint>
#include <cstdio>

namespace con {

// The line that stands for a cleared screen.
constexpr char kScreenCleared[] = "--- screen cleared ---";

// Opens (replacing) the log; 0, or -1 with a message on stderr.
int conlog_open(const char* path);
// Starts the log on an open stream (tests); the stream stays the caller's.
void conlog_attach(std::FILE* f);
// Writes what is pending and closes the log.
void conlog_close();
// From a terminating signal's handler: writes the pending line, as far as
// it has come, straight to the log's file (async-signal-safe).
void conlog_write_pending_on_signal();
bool conlog_on();

// What a character of the board's console does to the text of its line,
// for every reader of the console as text (this log, hostcon's batch
// output): a line feed ends the line, a carriage return, DEL and the other
// control characters but the tab show nothing, a backspace takes back the
// last character.
enum class TextAct { Append, EndLine, TakeBack, Drop };
TextAct text_act(std::uint8_t c);

// One character the board's console shows (below 0x80): a line feed ends
// the line, a carriage return is dropped, a backspace takes back the last
// character.
void conlog_put(int board, std::uint8_t c);
// The text so far ends here as a line (the cursor moved elsewhere).
void conlog_break(int board);
// The screen was cleared: the pending text, then "--- screen cleared ---".
void conlog_cleared(int board);

// The host time stamp of a line: "2026-12-24T07:40:01.123Z" for ms since 1970.
void conlog_stamp(std::int64_t ms, char (&out)[32]);

}  // namespace con
