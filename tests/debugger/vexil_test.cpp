// The monitor output parser: reply marker, circular buffer, echo, notices,
// and the reply lines read from the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "host/mng.h"
#include "session/session.h"
#include "dfixture.h"
#include "host/host.h"
#include "platform/clock.h"

namespace {

using dtest::DebuggerTest;
// Q, backspace, blank, backspace: on a terminal the letter wipes itself out. The parser recognises
// the end of a reply by these four characters and cuts them from the text.
const std::string kMarker = "Q\b \b";

// Copies the null-terminated line table into strings. read_all also empties the buffer and may set
// k9_ready, so call this once per reply and set up k9_ready before it.
std::vector<std::string> reply_lines() {
  dbg::read_all();
  std::vector<std::string> out;
  for (int i = 0; dbg::lines[i]; ++i) out.push_back(dbg::lines[i]);
  return out;
}

using Output = DebuggerTest;

TEST_F(Output, PromptWithMarkerEndsTheReply) {
  // chunk returns 2 when a marker completes the reply and 1 when more is to come. Output that
  // belongs to running software's own console gives 0.
  EXPECT_EQ(chunk("VEXILbug>" + kMarker), 2);
  EXPECT_STREQ(dbg::board_output, "VEXILbug>");
}

TEST_F(Output, MarkerSplitOverTwoChunksIsFoundInTheBuffer) {
  // The first half of the marker is already stored when the second arrives, so the search has to
  // cover the buffer, not just the new chunk, and the cut has to reach back into stored text.
  EXPECT_EQ(chunk("VEXILbug>Q\b"), 1);
  EXPECT_EQ(chunk(" \b"), 2);
  EXPECT_STREQ(dbg::board_output, "VEXILbug>");
}

TEST_F(Output, MarkerRNeedsTheWholeSequence) {
  // R works as the marker's letter too, but a letter with only part of the sequence behind it is
  // ordinary text: the last backspace decides.
  EXPECT_EQ(chunk("M=R\b "), 1);
  EXPECT_EQ(chunk("\b"), 2);
  EXPECT_EQ(chunk("text Q\b"), 1);  // no marker yet
}

TEST_F(Output, BufferWrapsAtItsCapacityAndKeepsTheNewestText) {
  // 71 lines of 100 characters: 7100 characters, the buffer wraps once.
  for (int i = 0; i < 71; ++i) {
    char l[101];
    // 4 digits, 94 letters, CR and LF make 100 characters; the array has one more for the
    // terminator.
    std::snprintf(l, sizeof l, "%04d%s\r\n", i, std::string(94, 'a' + i % 26).c_str());
    ASSERT_EQ(chunk(l), 1);
  }
  EXPECT_EQ(chunk("VEXILbug>" + kMarker), 2);
  EXPECT_EQ(dbg::board_output_long, 1);
  // Cleared first, so that the 1 expected below can only come from reading the prompt.
  dbg::k9_ready = 0;
  const auto l = reply_lines();
  // The oldest surviving character starts the first line (part of line 0000
  // or 0001 is gone); the last line read is the newest one.
  ASSERT_GE(l.size(), 3u);
  // A whole line is 4 + 94 = 98 characters without its CR LF, so a shorter first line shows that
  // the wrap overwrote its beginning.
  EXPECT_LT(l.front().size(), 98u);
  // Counting from 0, the 71st line is 0070. It is second to last because the prompt is dropped and
  // an empty line closes the list.
  EXPECT_EQ(l[l.size() - 2].substr(0, 4), "0070");
  EXPECT_EQ(l.back(), "");
  EXPECT_EQ(dbg::k9_ready, 1) << "the prompt at the end makes the debugger ready";
  EXPECT_EQ(dbg::board_out_i, 0);
  EXPECT_EQ(dbg::board_output_long, 0);
}

TEST_F(Output, MarkerAcrossTheWrapPointIsCut) {
  // The prompt and 'Q', backspace fit before the end; blank, backspace wrap.
  dbg::board_out_i = dbg::MAX_OUTPUT - 11;
  std::memset(dbg::board_output, 'x', std::size_t(dbg::board_out_i));
  EXPECT_EQ(chunk("VEXILbug>" + kMarker), 2);
  EXPECT_EQ(dbg::board_output_long, 1);
  // The 9 prompt characters take MAX_OUTPUT - 11 to MAX_OUTPUT - 3, Q and backspace take the last
  // two places, and blank and backspace go to 0 and 1. The next character would be written at 2.
  EXPECT_EQ(dbg::board_out_i, 2);
  EXPECT_EQ(dbg::board_output[dbg::MAX_OUTPUT - 2], 0) << "the marker's Q is cut";
  EXPECT_EQ(dbg::board_output[dbg::MAX_OUTPUT - 3], '>');
}

TEST_F(Output, EchoInTwoChunksIsSwallowed) {
  std::strcpy(dbg::expect_echo, "md 1000\r");
  EXPECT_EQ(chunk("md 1"), 1);
  // A partial match leaves the expected text whole; it is cleared only when the echo is complete.
  EXPECT_STREQ(dbg::expect_echo, "md 1000\r");
  // The expected text ends in "\r", yet the "\n" behind it is swallowed as well: the buffer is
  // still empty afterwards.
  EXPECT_EQ(chunk("000\r\n"), 1);
  EXPECT_STREQ(dbg::expect_echo, "");
  EXPECT_EQ(dbg::board_out_i, 0) << "echo is not kept";
  EXPECT_EQ(chunk("00001000 4E71\r\n"), 1);
  EXPECT_STREQ(dbg::board_output, "00001000 4E71\r\n");
}

TEST_F(Output, InvalidEchoIsReportedAndLaterOutputKept) {
  std::strcpy(dbg::expect_echo, "rd\r");
  wtest::script.keys.push_back(wtest::key(' '));
  // A wrong echo does not change the result. The report is only queued here, and show_board_faults
  // brings up the popup, which takes the key queued above.
  EXPECT_EQ(chunk("xyz\r\n"), 1);
  EXPECT_TRUE(session::show_board_faults());
  EXPECT_TRUE(seen_text("invalid command echo"));
  EXPECT_STREQ(dbg::expect_echo, "");
  EXPECT_EQ(chunk("PC =00001000\r\n"), 1);
  // The text starts with the PC line, so the mismatched "xyz" was not kept either.
  EXPECT_STREQ(dbg::board_output, "PC =00001000\r\n");
}

TEST_F(Output, ChunkLongerThanALineIsAFailureOfTheLink) {
  board();
  wtest::script.keys.push_back(wtest::key(' '));
  // 134 characters without a line end are two over the limit of 132 named in the report.
  EXPECT_EQ(chunk(std::string(134, 'a')), 1);
  // The broken link's report is folded into the popup of the first.
  EXPECT_TRUE(session::show_board_faults());
  EXPECT_TRUE(seen_text("output line longer then 132 bytes"));
  EXPECT_TRUE(seen_text("(1 more board report, all in vexil.err)"));
}

// A storm of fault reports (trace events from a module nobody knows) is
// logged whole and shown as one popup once the link is quiet; the board is
// served meanwhile.
TEST_F(Output, StormOfBoardFaultsIsOnePopupAndEveryReportIsLogged) {
  host::err_file = std::tmpfile();
  // fatal returns here and queues its report. The reports carry line numbers 100 to 129, so the
  // popup can be checked for showing the first one.
  for (int i = 0; i < 30; ++i) host::fatal("event", 100 + i, "unknown source %x", 0x7F);
  EXPECT_TRUE(wtest::script.seen.empty()) << "no popup while the reports come";
  EXPECT_EQ(session::board_faults_pending(), 30);
  wtest::script.keys.push_back(wtest::key(' '));
  // The popup waits until the link has been quiet for a moment.
  session::idle_turn(host::packets_seen);
  EXPECT_TRUE(wtest::script.seen.empty());
  // The packet count is the same as in the call before. The first call shows nothing; the second
  // finds the count unchanged, takes the link as quiet and opens the popup.
  session::idle_turn(host::packets_seen);
  EXPECT_TRUE(seen_text("ERROR in file event line 100: unknown source 7f"));
  EXPECT_TRUE(seen_text("(29 more board reports, all in vexil.err)"));
  EXPECT_EQ(session::board_faults_pending(), 0);
  EXPECT_TRUE(wtest::script.keys.empty()) << "one key for the whole burst";
  // Needed before reading: the file has just been written, and a stream must be repositioned
  // between writing and reading.
  std::rewind(host::err_file);
  int lines = 0;
  char line[128];
  while (std::fgets(line, sizeof line, host::err_file)) lines += std::strncmp(line, "ERROR in file event", 19) == 0;
  EXPECT_EQ(lines, 30);
  std::fclose(host::err_file);
  // The pointer is shared, so it must not go on naming the closed file.
  host::err_file = nullptr;
}

TEST_F(Output, AbortNoticeShowsEveryTimeButResetsTheDialogueOnce) {
  // Software started from the monitor is believed to run.
  dbg::vexil_sw_run = 1;
  wtest::script.keys.push_back(wtest::key(' '));
  std::strcpy(dbg::expect_echo, "go\r");
  EXPECT_EQ(chunk("\r\nException: ABORT\r\n"), 1);
  EXPECT_TRUE(seen_text("ABORT done"));
  EXPECT_EQ(host::abort_reset_done, 1);
  EXPECT_STREQ(dbg::expect_echo, "") << "a new notice forgets the awaited echo";
  EXPECT_EQ(dbg::vexil_sw_run, 0) << "and the software is no longer believed to run";

  // Again while the software runs on its own screen: the chunk is its console's.
  wtest::script.seen.clear();
  wtest::script.keys.push_back(wtest::key(' '));
  dbg::vexil_sw_run = 1;
  dbg::debugger_screen_on = 0;
  // The result is 0 because software is marked as running and the debugger screen is off. The
  // notice is still recognised on this path.
  EXPECT_EQ(chunk("\r\nException: ABORT\r\n"), 0);
  EXPECT_TRUE(seen_text("ABORT done")) << "shown again";
  // abort_reset_done is still 1 from the first notice. Only a change of state resets the dialogue,
  // so the flag set above survives.
  EXPECT_EQ(dbg::vexil_sw_run, 1) << "the same notice again does not reset the dialogue";
  dbg::debugger_screen_on = 1;
  dbg::vexil_sw_run = 0;
}

TEST_F(Output, ResetAndExceptionNotices) {
  struct Case {
    const char* chunk;
    int state;
    const char* popup;
  } cases[] = {
      {"VEXIL Monitor/Debugger Release 1.0\r\n", 2, "RESET done"},
      {"Exception: Bus Error at 00001000\r\n", 3, "Exception happened"},
      {"Exception: Illegal Instruction at 00003000\r\nPC =", 3, "   Illegal Instruction at 00003000   "},
      {"Exception Vector 0x0C\r\n", 3, "Exception Vector 0x0C"},
      {"short", 0, nullptr},  // under 10 characters: no notice
  };
  for (const Case& c : cases) {
    host::abort_reset_done = 0;
    wtest::script.seen.clear();
    wtest::script.keys.push_back(wtest::key(' '));
    chunk(c.chunk);
    EXPECT_EQ(host::abort_reset_done, c.state) << c.chunk;
    if (c.popup) {
      EXPECT_TRUE(seen_text(c.popup)) << c.chunk;
    }
    wtest::script.keys.clear();
  }
}

TEST_F(Output, NoticesWhileDrainingAreNotShown) {
  board();  // signs on at power-on, as after a reset
  // A popup would take the key.
  wtest::script.keys = {wtest::key(' ')};
  dbg::clean_old_output();
  EXPECT_EQ(host::abort_reset_done, 0);
  EXPECT_TRUE(wtest::script.seen.empty());
  EXPECT_EQ(wtest::script.keys.size(), 1u);
}

using ReplyLines = DebuggerTest;

TEST_F(ReplyLines, Table) {
  // 132 + 1 + 7 = 140 characters. The row below expects the line to break after 132, with the y in
  // the 133rd place lost and "1234567" starting the next line.
  const std::string l140 = std::string(132, 'x') + "y" + "1234567";
  struct Case {
    const char* name;
    std::string output;
    // The list ends with an empty string. Text after the last line feed comes before it, even when
    // empty, so "abc\r\n" gives "abc" and two empty strings; a main prompt there is dropped
    // instead.
    std::vector<std::string> lines;
    bool ready;  // the prompt ended the reply
  } cases[] = {
      {"three lines and the prompt", "\r\nPC =1\r\nSR =2\r\nD0 =3\r\nVEXILbug>", {"PC =1", "SR =2", "D0 =3", ""}, true},
      {"other prompts", "a\r\nKORA9Bug>", {"a", ""}, true},
      {"515bug", "a\r\n515bug>", {"a", ""}, true},
      {"sub-prompt leaves busy", "MA XX\r\nM=", {"MA XX", "M=", ""}, false},
      {"paged listing", "1\r\nPress \"RETURN\" to continue", {"1", "Press \"RETURN\" to continue", ""}, false},
      {"carriage return restarts the line", "abc\rde\n", {"de", "", ""}, false},
      {"CR LF keeps the line", "abc\r\n", {"abc", "", ""}, false},
      {"140 characters", l140 + "\n", {std::string(132, 'x'), "1234567", "", ""}, false},
  };
  for (const Case& c : cases) {
    dbg::k9_ready = 0;
    // Fills the buffer directly, bypassing the parser, so board_out_i has to be set to the length
    // by hand.
    std::snprintf(dbg::board_output, sizeof dbg::board_output, "%s", c.output.c_str());
    dbg::board_out_i = std::int16_t(c.output.size());
    EXPECT_EQ(reply_lines(), c.lines) << c.name;
    EXPECT_EQ(dbg::k9_ready, c.ready ? 1 : 0) << c.name;
  }
}

TEST_F(ReplyLines, AtMost518LinesAreKept) {
  std::string out;
  for (int i = 0; i < 600; ++i) out += std::to_string(i) + "\n";
  std::snprintf(dbg::board_output, sizeof dbg::board_output, "%s", out.c_str());
  dbg::board_out_i = std::int16_t(out.size());
  const auto l = reply_lines();
  // The first 518 lines are kept, 0 to 517, and the rest are dropped. The two empty strings at the
  // end make 520.
  ASSERT_EQ(l.size(), 520u);
  EXPECT_EQ(l[517], "517");
  EXPECT_EQ(l[518], "");
  EXPECT_EQ(l[519], "");
}

using Fields = DebuggerTest;

TEST_F(Fields, CheckXValTable) {
  struct Case {
    const char* in;
    const char* out;
    bool error;
  } cases[] = {
      {"1a2b    ", "00001A2B", false}, {"FFFFFFFF", "FFFFFFFF", false}, {"        ", "00000000", false},
      {"", "00000000", false},          {"12 3    ", "oldvalue", true},  {" 12     ", "oldvalue", true},
      {"12g4    ", "oldvalue", true},   {"7\t      ", "00000007", false},
  };
  for (const Case& c : cases) {
    wtest::script.keys.push_back(wtest::key(' '));
    char field[9] = {};
    // Copies at most 8 characters; the ninth byte stays zero and ends the string.
    std::strncpy(field, c.in, 8);
    // Blanks are accepted only behind the digits. A good field becomes eight upper-case digits
    // with leading zeros, an empty one all zeros, and a bad one gets the old value back.
    // "oldvalue" is no hex number, so it cannot be mistaken for a conversion.
    dbg::check_x_val(field, "oldvalue", 8);
    EXPECT_STREQ(field, c.out) << '"' << c.in << '"';
  }
}

TEST_F(Fields, FieldNotEmpty) {
  // Only the first 4 characters count: the x is the fourth here and the fifth in the next line.
  EXPECT_EQ(dbg::field_not_empty("   x", 4), 1);
  EXPECT_EQ(dbg::field_not_empty("    x", 4), 0);
  // The string is shorter than the width, so the scan has to stop at its end.
  EXPECT_EQ(dbg::field_not_empty("  ", 8), 0);
  EXPECT_EQ(dbg::field_not_empty("", 8), 0);
}

}  // namespace

// A board already at its prompt says nothing when a host starts on it: the
// start-up drain ends at its first console poll, not after a fixed count
// of passes; a board that greets is read up to its prompt first. Each pass
// moves the board's time on by 2 ms (the tests' clock stands still).
TEST_F(Output, StartUpDrainEndsAtThePromptOfABoardAlreadyUp) {
  board();
  const auto control_poll = session::sw.control_poll;
  session::sw.control_poll = [](std::int16_t) { platform::advance_ms(2); return 0; };
  dbg::clean_old_output();  // the fresh board's greeting, up to its prompt
  EXPECT_TRUE(host::debugger_ready);
  host::debugger_ready = 0;  // a host starting afresh on the same board
  const std::int64_t began = platform::now_ms();
  dbg::clean_old_output();
  const std::int64_t took = platform::now_ms() - began;
  session::sw.control_poll = control_poll;
  EXPECT_LE(took, 2 * sim::kPollPaceMs) << "the drain went on for " << took << " ms of the board's time";
}
