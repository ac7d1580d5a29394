// The board's fatal-error format expanded with its one integer.
#include <gtest/gtest.h>

#include "host/format.h"
#include "host/mng.h"

namespace {

// Expands each format with one integer and compares the text: integer conversions take the value,
// anything else is copied as written.
TEST(FormatInt, IntegerConversionsTakeTheValueOthersStayText) {
  // Length modifiers do not narrow the value: %hd with 0x10000 gives 65536.
  const struct {
    const char* fmt;
    int value;
    const char* want;
  } cases[] = {
      {"buffer %x lost", 0x12AB, "buffer 12ab lost"},
      {"%d and %04X", 42, "42 and 002A"},
      {"%s %n %p", 1, "%s %n %p"},
      {"100%% %c", 'A', "100% A"},
      {"%lx %hd", 0x10000, "10000 65536"},
      {"trailing %", 1, "trailing %"},
      {"%-5d|", 7, "7    |"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::format_int(c.fmt, c.value), c.want) << c.fmt;
}

}  // namespace
