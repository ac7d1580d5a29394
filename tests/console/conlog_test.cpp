// The console log: the board's console text through the console host's
// decoder into stamped lines, the screen-control bytes left out.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/conlog.h"
#include "console/hostcon.h"
#include "host/host.h"
#include "platform/clock.h"

namespace {

class ConLog : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    host::reset_state();
    con::reset_console();
    con::screen_setup();
    file_ = std::tmpfile();
    con::conlog_attach(file_);
  }
  void TearDown() override {
    con::conlog_close();
    std::fclose(file_);
    platform::use_real_clock();
  }
  void out(const std::string& bytes) {
    con::console_out(reinterpret_cast<const std::uint8_t*>(bytes.data()), int(bytes.size()));
  }
  // The log's lines, each split into its stamp, board and text.
  struct Line {
    std::string stamp, board, text;
  };
  std::vector<Line> lines() {
    std::fflush(file_);
    std::rewind(file_);
    std::vector<Line> out;
    char buf[8192];
    static const std::regex kLine(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) board (\d): (.*)\n)");
    while (std::fgets(buf, sizeof buf, file_)) {
      std::smatch m;
      const std::string s = buf;
      EXPECT_TRUE(std::regex_match(s, m, kLine)) << s;
      if (m.size() == 4) out.push_back({m[1], m[2], m[3]});
    }
    std::fseek(file_, 0, SEEK_END);
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const Line& l : lines()) t.push_back(l.text);
    return t;
  }
  std::FILE* file_ = nullptr;
};

TEST_F(ConLog, TextLinesWithoutControlBytes) {
  out("VEXILbug>md 4000\r\n00004000  4e71 4e75\r\n");
  out("\x87" "bright" "\x88" " normal\r\n");              // highlight: not in the text
  out("abc\bd\tend\x07\r\n");                             // backspace takes back, tab kept, bell dropped
  out("Q\b \b");                                          // the monitor's reply marker leaves nothing
  out(std::string("left\x83\x05\x00" "moved\r\n", 14));  // a cursor move ends the line
  out("before clear\x80" "after\r\n\r\n");                // the clear, then an empty line
  out(std::string("\x85\x86\x89\x00", 4));                // clears to the end and a target switch: no text
  out("last, no line end");
  EXPECT_EQ(texts(), (std::vector<std::string>{"VEXILbug>md 4000", "00004000  4e71 4e75", "bright normal",
                                               "abd\tend", "left", "moved", "before clear",
                                               "--- screen cleared ---", "after", ""}));
  con::conlog_close();  // at exit: the pending line is written too
  con::conlog_attach(file_);
  EXPECT_EQ(texts().back(), "last, no line end");
}

// A host killed by a signal writes the line it was showing from the
// handler, once, as far as it had come (backspaces taken back).
TEST_F(ConLog, TerminatingSignalWritesThePendingLineOnce) {
  out("done\r\n");
  con::conlog_write_pending_on_signal();  // nothing pending: nothing written
  EXPECT_EQ(texts(), (std::vector<std::string>{"done"}));
  out("VEXILbug>md 40\b5");
  con::conlog_write_pending_on_signal();
  con::conlog_write_pending_on_signal();
  EXPECT_EQ(texts(), (std::vector<std::string>{"done", "VEXILbug>md 45"}));
}

TEST_F(ConLog, StampsAreMonotonicOnePerLineAndNameTheBoard) {
  for (int i = 0; i < 50; ++i) out("line " + std::to_string(i) + "\r\n");
  host::CurrentBoard = 3;
  out("from board 3\r\n");
  const auto l = lines();
  ASSERT_EQ(l.size(), 51u);
  for (std::size_t i = 1; i < l.size(); ++i) EXPECT_LE(l[i - 1].stamp, l[i].stamp) << i;
  EXPECT_EQ(l[0].board, "0");
  EXPECT_EQ(l[50].board, "3");
  EXPECT_EQ(l[50].text, "from board 3");

  char stamp[32];
  con::conlog_stamp(1798098001123, stamp);
  EXPECT_STREQ(stamp, "2026-12-24T07:40:01.123Z");
}

TEST_F(ConLog, EndlessLineIsWrittenInPieces) {
  out(std::string(10000, 'x'));
  const auto t = texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].size(), 4096u);
}

}  // namespace
