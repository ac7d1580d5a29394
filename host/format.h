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

}  // namespace host
