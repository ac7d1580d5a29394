// Screen pictures: a small known screen (a double frame with a title in
// white on blue, a shade, a blinking red cell, markup characters) as text
// and as HTML, compared whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/picture.h"

namespace {

// Row 1 holds the top of the frame; row 2 holds its bottom, the shade, '<' and '&'. The high hex
// digit of an attribute is the background and the low one the foreground, so 0x1F is white on
// blue; in 0x84 the top bit is the blink and 4 the red. The '&' keeps 0x07, the attribute of the
// cleared screen.
platform::Screen known_screen() {
  platform::Screen s;
  s.clear(0x07);
  const platform::Cell top[] = {{0xC9, 0x1F}, {'A', 0x1F}, {0xBB, 0x1F}};
  s.put_rect(1, 1, 3, 1, top);
  const platform::Cell bottom[] = {{0xC8, 0x1F}, {0xCD, 0x1F}, {0xBC, 0x1F}};
  s.put_rect(1, 2, 3, 2, bottom);
  s.set(5, 2, {0xB1, 0x71});
  s.set(6, 2, {'<', 0x84});
  s.set(7, 2, {'&', 0x07});
  return s;
}

const std::string kBlankRow(80, ' ');

TEST(ScreenPicture, TextHoldsTheGlyphsAsUtf8) {
  // Trailing blanks are kept: 77 follow the three glyphs of row 1, 73 the seven columns of row 2.
  std::string expected = "╔A╗" + kBlankRow.substr(3) + "\n" + "╚═╝ ▒<&" + kBlankRow.substr(7) + "\n";
  for (int row = 3; row <= 25; ++row) expected += kBlankRow + "\n";
  EXPECT_EQ(platform::picture_text(known_screen()), expected);
}

TEST(ScreenPicture, HtmlHoldsOneSpanPerRunOfAnAttribute) {
  const std::string grey = "<span style=\"color:#aaaaaa;background:#000000\">";
  // Row 2 makes five runs; the last joins '&' with the 73 blanks, as all have attribute 0x07.
  std::string rows = "<span style=\"color:#ffffff;background:#0000aa\">╔A╗</span>" + grey + kBlankRow.substr(3) +
                     "</span>\n"
                     "<span style=\"color:#ffffff;background:#0000aa\">╚═╝</span>" + grey + " </span>"
                     "<span style=\"color:#0000aa;background:#aaaaaa\">▒</span>"
                     "<span class=\"blink\" style=\"color:#aa0000;background:#000000\">&lt;</span>" +
                     grey + "&amp;" + kBlankRow.substr(7) + "</span>\n";
  for (int row = 3; row <= 25; ++row) rows += grey + kBlankRow + "</span>\n";
  const std::string html = platform::picture_html(known_screen());
  const std::size_t pre = html.find("<pre>"), end = html.find("</pre>");
  ASSERT_NE(pre, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(html.substr(pre + 5, end - pre - 5), rows);
  // rfind from position 0 matches only at the very start.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
}

}  // namespace
