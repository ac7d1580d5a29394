// Trace messages in, event-log and error-log text out, compared whole.
#include <cerrno>

#include "fixture.h"

namespace {

using namespace mngtest;

// Feeds hand-built management messages through the host's message handler and compares the
// resulting log text whole. This helper wraps an event record in a default header of type 3;
// deliver copies the message into the shared packet buffer and runs treat_mng_msg, and the
// fixture's ev() and err() read the two temporary logs back. Those logs grow with each delivery,
// so the tables call fresh() before every row. Several tests fill the buffer behind the message
// with a marker byte, so that reading past its end would show up in the text.
Bytes trace(const Ev& e, std::uint32_t err_info = 0) {
  Head h;
  h.err_info = err_info;
  return msg(h, event(e));
}

// One row of the trace table. err_info stands last with a default because it belongs to the
// message header, not to the event, and only a few rows set it.
struct Case {
  const char* name;
  Ev e;
  const char* want;
  std::uint32_t err_info = 0;
};

// Event values follow the field order of Ev: src, dst, id, type, status, time, par, data_length,
// data. The first row thus has id 3, type 0x8008, status 6 and time 0x1a2f0, and its two set
// status bits give two names in the log. Fields left off the end of a row are zero.
TEST_F(MngLogs, TraceEventLines) {
  // The question marks are escaped so that no run of them can be read as a trigraph.
  const Case cases[] = {
      {"driver example", {0x00, 0, 3, 0x8008, 6, 0x1a2f0, 0, 2, {0x7e, 0x01}},
       "time 0001a2f0:\tDRIVER\t\tid 0003 Rx error (0)\n Error Status: 6 (CRC error, Overrun)\n -> Data: 7e 01 \n"},
      {"local busy cleared", {0x00, 0, 1, 0x8003, 0, 5, 1},
       "time 00000005:\tDRIVER\t\tid 0001 Local Busy Cleared (1)\n"},
      {"local busy detected", {0x00, 0, 1, 0x8003, 0, 5, 2},
       "time 00000005:\tDRIVER\t\tid 0001 Local Busy Detected (2)\n"},
      {"transmit confirm has no error table", {0x00, 0, 0, 0x8004, 1, 0, 0},
       "time 00000000:\tDRIVER\t\tid 0000 Transmit Confirm (0)\n Error Status: 1\n"},
      {"tx error bit without meaning in UART", {0x00, 1, 0, 0x8005, 2, 0, 0},
       "time 00000000:\tDRIVER\t\tid 0000 Tx error (0)\n Error Status: 2 (\?\?\?\?)\n"},
      {"receive error in mode 4, bits past the row", {0x00, 4, 0, 0x8001, 0x48, 0, 0},
       "time 00000000:\tDRIVER\t\tid 0000 Receive Indication (0)\n Error Status: 48 (\?\?\?\?, Syncronization error)\n"},
      {"unknown driver code, mode past the table", {0x00, 9, 0, 0xC007, 0, 0xffffffff, 0xdeadbeef},
       "time ffffffff:\tDRIVER\t\tid 0000 Return to Pool   (deadbeef)\n"},
      {"driver code by number", {0x00, 9, 0, 0x1234, 3, 0, 0},
       "time 00000000:\tDRIVER\t\tid 0000 1234 (0)\n Error Status: 3\n"},
      {"bisync by number", {0x41, 0, 1, 0x1234, 0, 0x10, 0xff},
       "time 00000010 BISYNC\t\tid 0001 1234 (ff)\n"},
      {"ddcmp with data", {0x51, 0, 2, 0x8001, 0, 0x10, 0x80000000, 3, {1, 2, 3}},
       "time 00000010 DDCMP\t\tid 0002 Receive Indication (80000000)\n -> Data: 01 02 03 \n"},
      {"lapb garbage", {0x01, 0x81, 1, 0x8008, 21, 0x2c410},
       "time 0002c410 LAPB --> LAPB mng id 0001 MDL_ERR_IND   (GARBAGE_IND  )\n"},
      {"lapb error kind by number", {0x01, 0x81, 1, 0x8008, 26},
       "time 00000000 LAPB --> LAPB mng id 0001 MDL_ERR_IND   (stat 0000001a)\n"},
      {"lapb error to another dst", {0x01, 0x02, 1, 0x8008, 21},
       "time 00000000 LAPB --> X25      id 0001 type 00008008 (stat 00000015)\n"},
      {"lapb data to X25", {0x01, 0x02, 0, 0x8001}, "time 00000000 LAPB --> X25      id 0000 DL_DATA_IND   \n"},
      {"lapb unnamed dst", {0x01, 0x05, 0, 0x8001}, "time 00000000 LAPB --> 00000005 id 0000 DL_DATA_IND   \n"},
      {"lapd table 2 starts at 16", {0x11, 0x91, 0, 0x800E, 7},
       "time 00000000 LAPD --> LAPD mng id 0000 EXT_MDL_ERR_IND (stat 00000007)\n"},
      {"lapd table 1 ends at 15", {0x11, 0x91, 0, 0x800A, 21},
       "time 00000000 LAPD --> LAPD mng id 0000 MDL_ERR_IND    (stat 00000015)\n"},
      {"lapd named error", {0x11, 0x91, 0, 0x800E, 28},
       "time 00000000 LAPD --> LAPD mng id 0000 EXT_MDL_ERR_IND (XID_RX_FAIL  )\n"},
      {"lapd to FT", {0x11, 0x06, 9, 0x8005}, "time 00000000 LAPD --> FT       id 0009 DL_EST_CNF    \n"},
      {"x25 call confirm no response", {0x02, 0x02, 0, 0x8005, 8},
       "time 00000000 X25 --> X25      id 0000 N_CALL_CNF    (NO_RSP       )\n"},
      {"x25 clear by number", {0x02, 0x02, 0, 0x8006, 5},
       "time 00000000 X25 --> X25      id 0000 N_CLR_IND     (stat 00000005)\n"},
      {"x25 mng error to X25 user", {0x02, 0x02, 0, 0x800B, 1},
       "time 00000000 X25 --> X25      id 0000 type 0000800b (stat 00000001)\n"},
      {"x25 diagnostic data", {0x02, 0x82, 0, 0x800B, 20, 0, 0, 2, {0xab, 0x01}},
       "time 00000000 X25 --> X25 mng  id 0000 MN_ERR_IND    (RCV_DIAG     )\ndata = ab 01 \n"},
      {"x25 restart cause", {0x02, 0x82, 0, 0x800E, 0, 0, 0, 5, {0, 0, 0, 7, 9}},
       "time 00000000 X25 --> X25 mng  id 0000 X25_MN_RESTART_IND \nCause = 7\nDiagnostic = 9\n"},
      {"x25 reset cause", {0x02, 0x02, 0, 0x8009, 0, 0, 0, 1, {3, 4}},
       "time 00000000 X25 --> X25      id 0000 N_RST_IND     (SUCCESS      )\ncause = 03\n"},
      {"x25 call without its block", {0x02, 0x02, 0, 0x8004, 9},
       "time 00000000 X25 --> X25      id 0000 N_CALL_IND    \nNO_MEM for packet copying"},
      {"ft rx error", {0x06, 0, 4, 2, 5, 0, 0x10007, 3},
       "time 00000000 FT   --> MNG      id 0004 FT Rx error   (on error     )loop 3 seq 7 off 20\n", 0x20},
      {"ft rx error at eof", {0x06, 0, 4, 2, 0, 0, 7, 3},
       "time 00000000 FT   --> MNG      id 0004 FT Rx error   loop 3 seq 7 at EOF\n", 0x3FFFF},
      {"ft unknown type and status", {0x06, 0, 4, 9, 12},
       "time 00000000 FT   --> MNG      id 0004 type 00000009 (stat 0000000c)\n"},
  };
  for (const Case& c : cases) {
    fresh();
    // err_info shows only in the FT rows: 0x20 is printed as "off 20", while 0x3FFFF turns the
    // ending into "at EOF". In the same rows par 0x10007 is printed as seq 7, and data_length 3 as
    // loop 3.
    deliver(trace(c.e, c.err_info));
    EXPECT_EQ(ev(), c.want) << c.name;
  }
}

// The bits of par choose the lines, one for each in the first two rows: 0xFFFF1201 gives three
// lines for bits 0, 9 and 12 and nothing for the upper half, and 0x21 gives two for bits 0 and 5.
// In the SCC rows the event's type must be 1; type 2 prints nothing even with 0xFF.
TEST_F(MngLogs, InterruptAndDmaTraces) {
  struct Trace {
    std::uint16_t type, id;
    Ev e;
    const char* want;
  };
  // The first two values of a row go into the message header. Header id 0 gives the plain
  // INTERRUPT prefix, and id 3 gives "SCC 3 INTR".
  const Trace cases[] = {
      {2, 0, {0, 0, 0, 0, 0, 0, 0xFFFF1201}, "INTERRUPT: ?undef?\nINTERRUPT: timer0\nINTERRUPT: dmaerr\n"},
      {2, 3, {2, 0, 0, 1, 0, 0, 0x21}, "SCC 3 INTR: DDCMP rxbd\nSCC 3 INTR: DDCMP ^IDLE\n"},
      {2, 1, {7, 0, 0, 1, 0, 0, 0x101}, "SCC 1 INTR: ?undef?\n"},
      {2, 1, {0, 0, 0, 2, 0, 0, 0xFF}, ""},
  };
  for (const Trace& c : cases) {
    fresh();
    Head h;
    h.type = c.type;
    h.id = c.id;
    deliver(msg(h, event(c.e)));
    EXPECT_EQ(ev(), c.want);
  }
  fresh();
  Head h;
  // Type 4 carries no event record, just three 32-bit words in board order: source, destination
  // and count. They are printed in hex without leading zeros, so 0x40 reads as 40.
  h.type = 4;
  Bytes d;
  put32(d, 0x1000);
  put32(d, 0xFFFF0000);
  put32(d, 0x40);
  deliver(msg(h, d));
  EXPECT_EQ(ev(), "DMA transfer: source = 1000, dest = ffff0000, count = 40\n");
}

// Builds the parameters of a type 1 message: an 80-byte name field, three 32-bit words at offsets
// 80, 84 and 88, and the format text from offset 92. With nul false the message ends on the last
// character of the text.
Bytes fatal_info(const std::string& file, std::uint32_t line, std::uint32_t time, std::uint32_t p,
                 const std::string& fmt, bool nul = true) {
  Bytes b;
  put_text(b, file, 80);
  put32(b, line);
  put32(b, time);
  put32(b, p);
  for (char c : fmt) b.push_back(std::uint8_t(c));
  if (nul) b.push_back(0);
  return b;
}

TEST_F(MngLogs, FatalErrorExpandsOneIntegerAndNothingElse) {
  struct Fatal {
    std::string fmt;
    bool nul;
    const char* want;
  };
  const Fatal cases[] = {
      {"buffer %x lost", true, "time 00000abc ERROR in file drv.c line 77:\n              buffer 12ab lost\n"},
      {"name %s at %n%p", true, "time 00000abc ERROR in file drv.c line 77:\n              name %s at %n%p\n"},
      {"%-5d|%%|%c", true, "time 00000abc ERROR in file drv.c line 77:\n              4779 |%|\\xAB\n"},
      {"[%c]", true, "time 00000abc ERROR in file drv.c line 77:\n              [\\xAB]\n"},
      // The board's escape sequences never reach a terminal that shows the log.
      {"\x1b]0;owned\x07\x1b[2J%x\r\n", true,
       "time 00000abc ERROR in file drv.c line 77:\n              \\x1B]0;owned\\x07\\x1B[2J12ab\\x0D\\x0A\n"},
      // No NUL: the text ends with the message, never in the bytes behind it.
      {"cut %d", false, "time 00000abc ERROR in file drv.c line 77:\n              cut 4779\n"},
  };
  for (const Fatal& c : cases) {
    fresh();
    Head h;
    h.type = 1;
    deliver(msg(h, fatal_info("drv.c", 77, 0xabc, 0x12AB, c.fmt, c.nul)), 'Z');
    EXPECT_EQ(err(), c.want) << c.fmt;
    EXPECT_EQ(ev(), "");
  }
  // A file name filling its 80 bytes without a NUL stops at its field.
  fresh();
  Head h;
  h.type = 1;
  deliver(msg(h, fatal_info(std::string(80, 'f'), 1, 0, 0, "x")));
  EXPECT_EQ(err(), "time 00000000 ERROR in file " + std::string(80, 'f') + " line 1:\n              x\n");
  fresh();
  deliver(msg(h, fatal_info("a\x1b[31m.c", 1, 0, 0, "x")));
  EXPECT_EQ(err(), "time 00000000 ERROR in file a\\x1B[31m.c line 1:\n              x\n");
}

TEST_F(MngLogs, TraceFromUnknownSourceGoesToStandardOutputOnly) {
  testing::internal::CaptureStdout();
  deliver(trace({0x07, 0, 0, 0x8001}));
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR in file ..\\HOST\\MNG\\EVENT line 82: SYS_MNG: TRACE_EV from unknown source 7\n");
  EXPECT_EQ(ev(), "");
}

// Three limits on the data bytes are tried in turn: the length the event claims, the bytes the
// message holds, and a record cut short inside its data. The 0xEE fill would appear as "ee" if the
// host read further.
TEST_F(MngLogs, DataBytesStopWhereTheMessageDoes) {
  // data_length 200 in a message of 50 bytes of event: the 32 bytes there.
  Ev e{0x00, 0, 0, 0x8001, 0, 0, 0, 200, Bytes(32, 0x11)};
  deliver(trace(e), 0xEE);
  EXPECT_EQ(ev(), "time 00000000:\tDRIVER\t\tid 0000 Receive Indication (0)\n -> Data: " + [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "11 ";
    return s;
  }() + "\n");
  // data_length 40 with 40 bytes really sent: all 40.
  fresh();
  e.data_length = 40;
  e.data = Bytes(40, 0x22);
  deliver(trace(e), 0xEE);
  const std::string forty = ev();
  // Each 0x22 byte prints two digits and nothing else in the line contains a 2, so 40 bytes make
  // exactly 80.
  EXPECT_EQ(std::count(forty.begin(), forty.end(), '2'), 80) << forty;
  // An event record cut short by the packet reads zeros, never the bytes behind it.
  fresh();
  Bytes whole = trace({0x51, 0, 0, 0x8001, 0, 0, 0, 4, {9, 9, 9, 9}});
  // 20 bytes of header, 18 of event fields and 2 of data remain. Bytes 18 and 19 hold the header's
  // parameter length, which is set to 18 + 2 = 20 to agree with the cut. The event still claims 4
  // data bytes, but two are printed.
  whole.resize(20 + 18 + 2);  // two data bytes
  whole[18] = 0;
  whole[19] = 20;
  deliver(whole, 0xEE);
  EXPECT_EQ(ev(), "time 00000000 DDCMP\t\tid 0000 Receive Indication (0)\n -> Data: 09 09 \n");
}

// A short entry is written first, so the test also shows that the long one lands behind it and
// leaves it unchanged.
TEST_F(MngLogs, EntryLongerThanAnyBufferIsWrittenWholeAfterTheOthers) {
  deliver(trace({0x01, 0x02, 0, 0x8001}));
  const std::string first = ev();
  // 980 data bytes: an entry of about 3000 characters.
  Ev e{0x02, 0x82, 0, 0x800B, 20, 0, 0, 980, {}};
  // Multiplying by 7 runs through all 256 byte values before repeating, so a lost or swapped piece
  // of the entry would change the text.
  for (int i = 0; i < 980; ++i) e.data.push_back(std::uint8_t(i * 7));
  deliver(trace(e));
  std::string want = first + "time 00000000 X25 --> X25 mng  id 0000 MN_ERR_IND    (RCV_DIAG     )\ndata = ";
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint8_t b : e.data) want += {kHex[b >> 4], kHex[b & 0xF], ' '};
  EXPECT_EQ(ev(), want + "\n");
}

TEST_F(MngLogs, FailedLogWriteStaysVisibleOnTheStream) {
  // Every write to /dev/full fails for lack of space, but a buffered stream notices only when it
  // is flushed. The error flag being set right after deliver means that the entry was flushed and
  // the flag was not cleared.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::swap(host::ev_file, full);
  deliver(trace({0x00, 0, 3, 0x8008, 6, 0, 0, 2, {1, 2}}));
  EXPECT_TRUE(std::ferror(host::ev_file));
  // Swapping back returns the temporary log to ev_file, so that TearDown closes that one and the
  // test closes only the stream it opened.
  std::swap(host::ev_file, full);
  std::fclose(full);
}

TEST_F(MngLogs, NothingWrittenWithoutTheLogs) {
  std::fclose(host::ev_file);
  // Null is how the host sees that a log is not open. It also keeps TearDown from closing the same
  // stream twice.
  host::ev_file = nullptr;
  std::fclose(host::err_file);
  host::err_file = nullptr;
  deliver(trace({0x00, 0, 3, 0x8008, 6, 0, 0, 2, {1, 2}}));
  deliver(trace({0x02, 0x02, 0, 0x8004, 0, 0, 0, 1}));
  Head h;
  h.type = 1;
  deliver(msg(h, fatal_info("a", 1, 0, 0, "x")));
  // There is no log left to compare; the test passes by getting through all three messages, two
  // for the event log and one for the error log, without a crash.
  SUCCEED();
}

}  // namespace
