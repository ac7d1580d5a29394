/*
 * Compares the character and colour conversions with fixed tables and with sweeps over their input
 * range. The first tests take code page 437 codes to Unicode and back, and to their line-drawing
 * or ASCII substitutes; one more checks the UTF-8 bytes. The last two turn a PC attribute byte
 * into a terminal style and that style into a colour pair number. The tests share no state.
 */
#include <gtest/gtest.h>

#include "platform/glyphs.h"

using platform::Acs;
using platform::CellStyle;

TEST(Cp437, FrameShadeAndArrowGlyphs) {
  struct C {
    std::uint8_t code;
    char32_t uni;
  } cases[] = {
      {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'}, {0xBA, U'║'}, {0xC8, U'╚'}, {0xBC, U'╝'},
      {0xDA, U'┌'}, {0xC4, U'─'}, {0xBF, U'┐'}, {0xB3, U'│'}, {0xC0, U'└'}, {0xD9, U'┘'},
      {0xD6, U'╓'}, {0xB7, U'╖'}, {0xD3, U'╙'}, {0xBD, U'╜'}, {0xD5, U'╒'}, {0xB8, U'╕'},
      {0xD4, U'╘'}, {0xBE, U'╛'}, {0xB0, U'░'}, {0xB1, U'▒'}, {0xB2, U'▓'}, {0xDB, U'█'},
      {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x10, U'►'}, {0x11, U'◄'},
      {0x1E, U'▲'}, {0x1F, U'▼'}, {'A', U'A'},  {0x00, U' '},  {0xFF, U' '},  {0x7F, U'⌂'},
  };
  for (const C& c : cases) EXPECT_EQ(platform::cp437_to_unicode(c.code), c.uni) << int(c.code);
}

// Codes 0 and 255 are left out because both become a space, which can come back as one code only.
// The euro sign has no place in the code page and gives -1.
TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  for (int c = 1; c < 255; ++c)
    EXPECT_EQ(platform::unicode_to_cp437(platform::cp437_to_unicode(std::uint8_t(c))), c) << c;
  EXPECT_EQ(platform::unicode_to_cp437(U'€'), -1);
}

TEST(Cp437, FallbackNeverBlanksAGlyph) {
  for (int c = 0; c < 256; ++c) {
    platform::Fallback f = platform::cp437_fallback(std::uint8_t(c));
    bool blank = c == 0 || c == ' ' || c == 0xFF;
    // Comparing for equality checks both ways: the blank codes must fall back to a space, and a
    // visible glyph must not.
    EXPECT_EQ(f.acs == Acs::None && f.ascii == ' ', blank) << c;
  }
}

TEST(Cp437, EveryFrameStyleFallsBackToSingleLines) {
  // Corners and edges of the four frame styles, in the order
  // vertical, horizontal, top-left, bottom-left, top-right, bottom-right.
  const std::uint8_t styles[4][6] = {{0xB3, 0xC4, 0xDA, 0xC0, 0xBF, 0xD9},
                                     {0xBA, 0xCD, 0xC9, 0xC8, 0xBB, 0xBC},
                                     {0xBA, 0xC4, 0xD6, 0xD3, 0xB7, 0xBD},
                                     {0xB3, 0xCD, 0xD5, 0xD4, 0xB8, 0xBE}};
  const Acs want[6] = {Acs::VLine, Acs::HLine, Acs::ULCorner, Acs::LLCorner, Acs::URCorner, Acs::LRCorner};
  for (const auto& s : styles)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(platform::cp437_fallback(s[i]).acs, want[i]) << int(s[i]);
  for (std::uint8_t shade : {0xB0, 0xB1, 0xB2}) EXPECT_EQ(platform::cp437_fallback(shade).acs, Acs::CkBoard);
}

// Takes one character of each UTF-8 length, one to four bytes, ten bytes in all.
TEST(Utf8, Encodes) {
  std::string s;
  platform::append_utf8(s, U'A');
  platform::append_utf8(s, U'é');
  platform::append_utf8(s, U'░');
  platform::append_utf8(s, U'\U0001F600');
  EXPECT_EQ(s, "A\xc3\xa9\xe2\x96\x91\xf0\x9f\x98\x80");
}

// Bits 0-3 of the attribute are the foreground, 4-6 the background and 7 blink. The PC has blue in
// bit 0 and red in bit 2, the terminal the reverse, so 0x14, foreground 4 on background 1, becomes
// {1, 4}.
TEST(CellColours, BgrBecomesRgbBrightBlinkAndMono) {
  struct C {
    std::uint8_t attr;
    int colours;
    // The flags after the two colours are, in order, bold, blink, reverse and underline.
    CellStyle want;
  } cases[] = {
      {0x07, 16, {7, 0}},                          // grey on black
      {0x14, 16, {1, 4}},                          // PC red (4) on PC blue (1)
      {0x01, 16, {4, 0}},                          // PC blue is terminal blue 4
      {0x06, 16, {3, 0}},                          // PC brown -> terminal yellow 3
      {0x0E, 16, {11, 0}},                         // yellow: bright used directly
      {0x0E, 8, {3, 0, true}},                     // with 8 colours: bold
      {0x9F, 16, {15, 4, false, true}},            // blink bit
      {0x5F, 16, {15, 5}},                         // magenta stays magenta
      {0x30, 16, {0, 6}},                          // PC cyan 3 -> terminal cyan 6
      {0x70, 0, {7, 0, false, false, true}},       // mono: reverse
      {0x07, 0, {7, 0}},                           // mono: normal
      {0x0F, 0, {7, 0, true}},                     // mono: bold
      {0x01, 0, {7, 0, false, false, false, true}},  // mono: underline
      {0x87, 0, {7, 0, false, true}},              // mono: blink
  };
  for (const C& c : cases)
    EXPECT_EQ(platform::cell_style(c.attr, c.colours), c.want) << std::hex << int(c.attr) << " " << c.colours;
}

// With 16 colours the 128 attributes without blink need 128 different pairs; with 8, skipping the
// bright ones leaves 64 attributes for the 64 numbers below the limit.
TEST(CellColours, PairsAreDistinctAndGreyOnBlackIsTheDefault) {
  EXPECT_EQ(platform::colour_pair(platform::cell_style(0x07, 16), 16), 0);
  EXPECT_EQ(platform::colour_pair(platform::cell_style(0x07, 8), 8), 0);
  for (int colours : {8, 16}) {
    std::vector<bool> used(256, false);
    for (int a = 0; a < 128; ++a) {  // the blink bit does not choose a pair
      CellStyle s = platform::cell_style(std::uint8_t(a), colours);
      if (colours == 8 && (a & 8)) continue;  // bright is bold: same pair
      int p = platform::colour_pair(s, colours);
      ASSERT_LT(p, colours == 16 ? 128 : 64);
      EXPECT_FALSE(used[std::size_t(p)]) << a;
      used[std::size_t(p)] = true;
    }
  }
}
