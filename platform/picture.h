// Pictures of the screen to look at outside the program (a replay's end,
// the snapshot key): the 80 x 25 characters as UTF-8 text, the way the
// terminal shows them, and the same cells with their colours as HTML.
#pragma once
#include <string>

#include "platform/screen.h"

namespace platform {

// 25 lines of 80 characters, each ending in a newline.
std::string picture_text(const Screen& s);
// A page with one <pre>: a span for each run of cells of one attribute,
// in the PC's colours (bit 7 blinks).
std::string picture_html(const Screen& s);
// Writes base.txt and base.html; 0, or -1 (errno set) when one cannot be written.
int write_pictures(const Screen& s, const std::string& base);

}  // namespace platform
