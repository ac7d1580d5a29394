// How a cell looks on a terminal, with no curses in sight: the code page 437
// glyphs in Unicode and their line-drawing fallback for terminals without a
// UTF-8 locale, and the attribute's colours in the terminal's colour order.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Unicode of a code page 437 code (0x00 and 0xFF show as a space).
char32_t cp437_to_unicode(std::uint8_t c);
// The code page 437 code of a character, or -1.
int unicode_to_cp437(char32_t u);
// Appends the UTF-8 form of u.
void append_utf8(std::string& out, char32_t u);

// The line-drawing characters every terminal has (curses' ACS set).
enum class Acs : std::uint8_t {
  None, ULCorner, URCorner, LLCorner, LRCorner, LTee, RTee, BTee, TTee, HLine, VLine, Plus,
  CkBoard, Block, Diamond, Bullet, Degree, PlMinus, LArrow, RArrow, UArrow, DArrow,
  LEqual, GEqual, Pi, Sterling,
};
// The stand-in for a code page 437 code without Unicode: a line-drawing
// character (every frame style as single lines, the shades as the
// checkerboard), or else a visible ASCII character.
struct Fallback {
  Acs acs;
  char ascii;  // used when acs is None (never a blank for a visible glyph)
};
Fallback cp437_fallback(std::uint8_t c);

// The colours of an attribute on a terminal. PC colour numbers are BGR
// (1 blue, 4 red), terminal colours RGB (1 red, 4 blue): bits 0 and 2 swap.
constexpr int pc_to_terminal_colour(int c) { return (c & 0x0A) | ((c & 1) << 2) | ((c >> 2) & 1); }

struct CellStyle {
  int fg = 7, bg = 0;  // terminal colour numbers (0-15 / 0-7); unused in monochrome
  bool bold = false, blink = false, reverse = false, underline = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
// colours: how many the terminal has (0 or 1: monochrome). With 16 or more
// the bright colours 8-15 are used directly, with fewer they become bold.
// Bit 7 blinks.
CellStyle cell_style(std::uint8_t attr, int colours);
// The colour pair of a style: 0 is light grey on black (the default pair),
// the others up to 16 x 8 (or 8 x 8 with fewer than 16 colours).
int colour_pair(const CellStyle& s, int colours);

}  // namespace platform
