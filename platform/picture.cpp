// Screen pictures as text and HTML.
#include "platform/picture.h"

#include <cstdio>

#include "platform/glyphs.h"

namespace platform {
namespace {

// The sixteen colours of a PC display, by colour number.
constexpr const char* kPcColours[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

// Escapes after the conversion to Unicode, so a cell gives either an entity or its character's
// UTF-8 bytes. Quotes need no escape, as cells land between tags and not inside an attribute
// value.
void append_cell_html(std::string& out, std::uint8_t ch) {
  const char32_t u = cp437_to_unicode(ch);
  switch (u) {
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '&': out += "&amp;"; break;
    default: append_utf8(out, u); break;
  }
}

bool write_file(const std::string& name, const std::string& text) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose runs first, so the file is closed even after a short write. It also flushes the buffer,
  // and a full disk may show up only there.
  return std::fclose(f) == 0 && written;
}

}  // namespace

std::string picture_text(const Screen& s) {
  std::string out;
  for (const auto& row : s.cells()) {
    for (const Cell& c : row) append_utf8(out, cp437_to_unicode(c.ch));
    out += '\n';
  }
  return out;
}

std::string picture_html(const Screen& s) {
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>screen</title>\n"
      "<style>pre{font-family:monospace;line-height:1.15;display:inline-block;margin:0}"
      "@keyframes blink{50%{opacity:0}}.blink{animation:blink 1s step-end infinite}</style>\n"
      "</head><body><pre>";
  for (const auto& row : s.cells()) {
    std::size_t i = 0;
    // Each turn starts on a cell whose attribute is a, so the inner loop takes at least one cell
    // and the row comes to an end.
    while (i < row.size()) {
      const std::uint8_t a = row[i].attr;
      char span[96];
      // Attribute 0x9E has bit 7 set and blinks, its low four bits give colour 14 (#ffff55), and
      // bits 4 to 6 give background 1 (#0000aa). The longest tag is 61 characters, within span.
      std::snprintf(span, sizeof span, "<span%s style=\"color:%s;background:%s\">", (a & 0x80) ? " class=\"blink\"" : "",
                    kPcColours[a & 15], kPcColours[(a >> 4) & 7]);
      out += span;
      for (; i < row.size() && row[i].attr == a; ++i) append_cell_html(out, row[i].ch);
      out += "</span>";
    }
    out += '\n';
  }
  out += "</pre></body></html>\n";
  return out;
}

int write_pictures(const Screen& s, const std::string& base) {
  const bool text = write_file(base + ".txt", picture_text(s));
  const bool html = write_file(base + ".html", picture_html(s));
  return text && html ? 0 : -1;
}

}  // namespace platform
