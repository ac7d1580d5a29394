// hostcon's batch output: the console's packets through the console host's
// decoder into the text standard output gets, write by write; and the
// input lines with their ~ forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/batch.h"
#include "console/hostcon.h"
#include "host/host.h"

namespace {

// The tap lambdas capture nothing, so they reach the running test's text_ through this pointer.
con::BatchText* g_text = nullptr;
// Milliseconds handed to take and hold_left. SetUp does not set it back, so a test must count from
// its present value.
std::int64_t g_now = 0;

class BatchOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_state();
    con::reset_console();
    g_text = &text_;
    con::text_tap.put = [](int, std::uint8_t c) { g_text->put(c); };
    con::text_tap.brk = [](int) { g_text->line_break(); };
    con::text_tap.cleared = [](int) { g_text->cleared(); };
  }
  // Empties the tap, since its lambdas would otherwise still write through g_text to a text_ that
  // is gone with the test.
  void TearDown() override { con::text_tap = con::TextTap{}; }
  // What goes to standard output after each packet, in turn.
  std::vector<std::string> writes(const std::vector<std::string>& packets) {
    std::vector<std::string> w;
    for (const std::string& p : packets) {
      con::console_out(reinterpret_cast<const std::uint8_t*>(p.data()), int(p.size()));
      w.push_back(text_.take(g_now));
    }
    return w;
  }
  con::BatchText text_;
};

TEST_F(BatchOutput, PacketsBecomeText) {
  struct Case {
    const char* what;
    std::vector<std::string> packets;
    std::vector<std::string> out;
  };
  // Erasing depends on whether the text was already taken: "abx\bc" in one packet gives "abc", but
  // with "ab" taken first the b has to be rubbed out on the output, "\b \bc". The cursor move
  // needs its explicit length 12 (4 + 3 + 5) because one of its bytes is NUL.
  const Case cases[] = {
      {"line ends without carriage returns", {"VEXILbug>md 4000\r\n0000\r\n"}, {"VEXILbug>md 4000\n0000\n"}},
      {"the marker after the prompt leaves nothing", {"VEXILbug>Q\b \b"}, {"VEXILbug>"}},
      {"a marker split after its letter", {"VEXILbug>Q", "\b \b"}, {"VEXILbug>", ""}},
      {"a marker split after its blank", {"VEXILbug>R\b ", "\b"}, {"VEXILbug>", ""}},
      {"a letter that was no marker follows", {"Q", "uit\r\n"}, {"", "Quit\n"}},
      {"a backspace in the same packet", {"abx\bc"}, {"abc"}},
      {"a backspace over what was written", {"ab", "\bc"}, {"ab", "\b \bc"}},
      {"a backspace at the line's start", {"a\r\n\bb"}, {"a\nb"}},
      {"tab kept, bell and DEL dropped", {"\x7f\t\x07x"}, {"\tx"}},
      {"a cursor move ends the line", {std::string("left\x83\x05\x00" "moved", 12)}, {"left\nmoved"}},
      {"a clear", {"text\x80" "after"}, {"text\n--- screen cleared ---\nafter"}},
  };
  for (const Case& c : cases) {
    // Resets host and decoder between cases; text_ stays the same object for all of them.
    SetUp();
    EXPECT_EQ(writes(c.packets), c.out) << c.what;
  }
}

TEST_F(BatchOutput, QueryAndItsEchoLeaveNothing) {
  EXPECT_EQ(writes({"\xb0"}), std::vector<std::string>{""});
  EXPECT_EQ(con::gui_query_answer(), 2);  // the answer has gone out: its echo comes next
  EXPECT_EQ(writes({"0\r\nshown"}), std::vector<std::string>{"shown"});
}

TEST_F(BatchOutput, HeldMarkerLetterGoesOutAfterItsTime) {
  // The Q may be the start of a reply marker, so only the text before it goes out. When no
  // backspace has come after kMarkerHoldMs, it is released as plain text and not counted.
  EXPECT_EQ(writes({"ready Q"}), std::vector<std::string>{"ready "});
  EXPECT_EQ(text_.hold_left(g_now), con::kMarkerHoldMs);
  g_now += con::kMarkerHoldMs;
  EXPECT_EQ(text_.take(g_now), "Q");
  EXPECT_EQ(text_.hold_left(g_now), -1);
  EXPECT_EQ(text_.markers(), 0u);
}

TEST_F(BatchOutput, MarkersAreCounted) {
  // The first two packets make one marker between them, the third holds a whole one: two in all.
  writes({"VEXILbug>Q\b", " \b", "md\r\nVEXILbug>R\b \b"});
  EXPECT_EQ(text_.markers(), 2u);
}

TEST(BatchLine, TildeLines) {
  struct Case {
    const char* raw;
    con::BatchLine::Kind kind;
    const char* text;
  };
  // A command is the whole line, a tilde and one letter or dot. A leading double tilde loses one
  // tilde, and any other line stays as it is.
  const Case cases[] = {
      {"~.", con::BatchLine::End, ""},         {"~a", con::BatchLine::Abort, ""},
      {"~r", con::BatchLine::Reset, ""},       {"~h", con::BatchLine::HardReset, ""},
      {"~~", con::BatchLine::Text, "~"},       {"~~.", con::BatchLine::Text, "~."},
      {"~.x", con::BatchLine::Text, "~.x"},    {" ~.", con::BatchLine::Text, " ~."},
      {"~", con::BatchLine::Text, "~"},        {"", con::BatchLine::Text, ""},
      {"md 1000", con::BatchLine::Text, "md 1000"},
  };
  for (const Case& c : cases) {
    const con::BatchLine l = con::batch_line(c.raw);
    EXPECT_EQ(l.kind, c.kind) << c.raw;
    EXPECT_EQ(l.text, c.text) << c.raw;
  }
}

}  // namespace
