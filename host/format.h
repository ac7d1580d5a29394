// Expansion of a board-supplied format text with its one integer argument.
// The text is never handed to printf as a format: only the conversions
// d i u x X o c (with flags, width and precision) take the value, each
// of them;
// "%%" is a percent sign; anything else is copied out as text.
#pragma once
#include <string>
#include <string_view>

namespace host {

std::string format_int(std::string_view fmt, int value);

// Board-supplied text as the logs show it: control bytes and bytes above
// 0x7E as \xHH, so that a log read in a terminal never runs the board's
// escape sequences.
std::string printable(std::string_view text);

}  // namespace host
