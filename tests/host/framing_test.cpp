// Packet framing and the polling pass against the simulated card.
#include <cstring>

#include "fixture.h"
#include "host/mng/modules.h"
#include "sim/monitor.h"

namespace {

// Drives the polling pass, host::com_loop, against simulated boards and checks both ends of the
// exchange. Console output comes back through the frontend's check_output hook and gathers in
// console_text, while the boards record the answers and management packets they receive. A test
// names its boards, runs passes until a condition holds, then compares these records or the error
// log. The conf_msg and byte-swap tests call their routines directly.
std::string console_text;
int check_output_capture(std::uint8_t* data, int len) {
  console_text.append(reinterpret_cast<char*>(data), std::size_t(len));
  return 1;
}

class Framing : public HostOnSimCard {
 protected:
  // console_text outlives a fixture, so it is emptied here; a prompt left from an earlier set-up
  // would satisfy seen() before any pass ran.
  void SetUp() override {
    HostOnSimCard::SetUp();
    console_text.clear();
    host::frontend.check_output = check_output_capture;
  }
  bool seen(const std::string& text) { return console_text.find(text) != std::string::npos; }
};

TEST_F(Framing, MonitorSignOnAndPromptReachTheTargetConsole) {
  boards({"300", "0"});
  ASSERT_TRUE(run_until([&] { return seen("VEXILbug>"); }));
  EXPECT_EQ(console_text.rfind("VEXIL Monitor/Debu", 0), 0u);
  EXPECT_NE(console_text.find(std::string("VEXILbug>") + sim::kReplyMarker), std::string::npos);
}

TEST_F(Framing, AnswerGoesToTheNextPollAndEmptyAnswerIsHeaderOnly) {
  boards({"300", "0"});
  ASSERT_TRUE(run_until([&] { return host::console_polled == 1; }));
  ASSERT_EQ(board(0).answers().size(), 1u);
  EXPECT_EQ(board(0).answers().back(), "");
  console_text.clear();
  char line[] = "xyz\r";
  // The comma expression offers the line in a pass of its own, then looks at the last answer;
  // run_until adds a pass with nullptr each round.
  ASSERT_TRUE(run_until([&] { return host::com_loop(line), board(0).answers().back() == "xyz\r"; }));
  ASSERT_TRUE(run_until([&] { return seen("VEXILbug>"); }));
  EXPECT_EQ(console_text.rfind("xyz\r\n", 0), 0u) << console_text;
}

TEST_F(Framing, ConsoleDataOfOtherBoardsIsDroppedButTheirPollsAnswered) {
  boards({"300", "0", "1"});
  host::TargetBoard = 1;
  ASSERT_TRUE(run_until([&] { return board(0).answers().size() >= 2 && board(1).answers().size() >= 2; }));
  EXPECT_EQ(console_text.find("VEXIL"), 0u);
  // Only board 1's sign-on arrived: one banner.
  EXPECT_EQ(console_text.find("VEXIL Monitor", 5), std::string::npos);
}

// What the user typed goes to the target board alone, whichever board it
// is; every other board that polls in the same pass gets the empty answer.
TEST_F(Framing, AnswerReachesTheTargetBoardOnlyOthersGetTheEmptyAnswer) {
  std::vector<char> rec(300, 'x');
  rec[0] = char(0xA6);
  rec[1] = 5;
  const std::uint16_t host_order_len = 0x0104;
  char text[] = "ms 5000 10\r";
  for (int target : {0, 2}) {
    for (bool record : {false, true}) {
      SCOPED_TRACE("target " + std::to_string(target) + (record ? " record" : " text"));
      TearDown();  // a fresh card and host for each case
      SetUp();
      boards({"300", "0", "1", "2"});
      host::TargetBoard = std::int16_t(target);
      ASSERT_TRUE(run_until([&] { return board(0).polls_sent > 0 && board(1).polls_sent > 0 && board(2).polls_sent > 0; }));
      host::com_loop(nullptr);  // every poll answered empty
      platform::advance_ms(sim::kPollPaceMs + 1);
      std::memcpy(&rec[2], &host_order_len, 2);
      std::size_t before[3];
      for (int b = 0; b < 3; ++b) before[b] = board(b).answers().size();
      host::com_loop(record ? rec.data() : text);
      EXPECT_EQ(host::console_polled, 1);
      for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(board(b).answers().size(), before[b] + 1) << "board " << b;
        const std::string& got = board(b).answers().back();
        if (b != target) {
          EXPECT_EQ(got, "") << "board " << b;
        } else if (record) {
          ASSERT_EQ(got.size(), 260u);
          EXPECT_EQ(std::uint8_t(got[2]), 0x01);  // length in board order
          EXPECT_EQ(std::uint8_t(got[3]), 0x04);
        } else {
          EXPECT_EQ(got, text);
        }
      }
    }
  }
}

// A management message the core routes nowhere (destination without bit 7)
// is answered unchanged when it asks for a reply, and never otherwise.
std::vector<std::uint8_t> mng_packet(std::uint16_t type, std::uint8_t dst, std::uint16_t rsp_req,
                                     std::vector<std::uint8_t> param) {
  // Multi-byte fields go high byte first. The header takes 20 bytes, the last two holding the
  // parameter count, so three parameters give 00 03 and a 23-byte message.
  std::vector<std::uint8_t> m = {std::uint8_t(type >> 8), std::uint8_t(type), 0x12, 0x34, 0x05, dst,
                                 std::uint8_t(rsp_req >> 8), std::uint8_t(rsp_req), 0x07, 0x08,
                                 1, 2, 3, 4, 5, 6, 7, 8,
                                 std::uint8_t(param.size() >> 8), std::uint8_t(param.size())};
  for (std::uint8_t b : param) m.push_back(b);
  return m;
}

TEST_F(Framing, ManagementReplyOnlyWhenAsked) {
  boards({"300", "0"});
  auto asked = mng_packet(0x2001, 0x05, 0x0002, {9, 8, 7});
  auto silent = mng_packet(0x2002, 0x05, 0x0000, {1});
  // The silent message is queued ahead of the other, and the extra pass after the wait gives a
  // stray reply time to arrive before the count is checked.
  board(0).send_packet(0x2002, silent);
  board(0).send_packet(0x2001, asked);
  ASSERT_TRUE(run_until([&] { return !board(0).management_received().empty(); }));
  host::com_loop(nullptr);
  ASSERT_EQ(board(0).management_received().size(), 1u);
  EXPECT_EQ(board(0).management_received()[0].code, 0x2001);
  EXPECT_EQ(board(0).management_received()[0].data, asked);
}

TEST(ConfMsg, RequestBecomesConfirmationKeepingParametersOnlyWhenAsked) {
  host::MSG m{};
  m.hdr.type = 0x7004;
  m.hdr.rsp_req = 0x0002;
  m.len = 12;
  host::conf_msg(&m, 1);
  // 0x7004 loses bit 0x4000 and becomes 0x3004. The unary plus copies the field, as EXPECT_EQ
  // would otherwise bind a reference to it.
  EXPECT_EQ(+m.hdr.type, 0x3004);
  EXPECT_EQ(+m.hdr.dst, 1);
  EXPECT_EQ(+m.hdr.rsp_req, 0);
  EXPECT_EQ(+m.len, 12);
  m.hdr.type = 0x7004;
  m.hdr.rsp_req = 0x0004;
  host::conf_msg(&m, 1);
  // len was still 12 after the first call, so the zero is this call's work: 0x0002 keeps the
  // parameters, 0x0004 does not.
  EXPECT_EQ(+m.len, 0);
  EXPECT_EQ(+m.hdr.rsp_req, 0x0004);
}

TEST(ByteOrder, SwapsRestoreAndLeaveBytesAlone) {
  std::uint32_t v = 0x11223344;
  host::swaplong(&v);
  EXPECT_EQ(v, 0x44332211u);
  host::swaplong(&v);
  EXPECT_EQ(v, 0x11223344u);
  host::HDR h{0x0102, 0x0304, 0x05, 0x86, 0x0708, 0x09, 0x0A, 0x0B0C0D0E, 0x0F101112};
  host::swapHDR(&h);
  // Copies: the packed fields may not be bound to references.
  const unsigned type = h.type, src = h.src, dst = h.dst, cls = h.class_, status = h.status;
  const std::uint32_t err_info = h.err_info;
  EXPECT_EQ(type, 0x0201u);
  EXPECT_EQ(src, 0x05u);
  EXPECT_EQ(dst, 0x86u);
  EXPECT_EQ(cls, 0x09u);
  EXPECT_EQ(status, 0x0Au);
  EXPECT_EQ(err_info, 0x0E0D0C0Bu);
}

// Each broken handshake step ends in the failure path: a line in the error
// log and an abort of the target board.
struct FaultCase {
  const char* name;
  void (*arm)(sim::Board&);
  bool host_sends;  // the fault bites while the host answers a poll
};

std::string log_at_popup;
TEST_F(Framing, BrokenTransfersEndInCommFailure) {
  const FaultCase cases[] = {
      {"request stuck mid-byte", [](sim::Board& b) { b.faults.stick_request_after = 2; }, false},
      {"no data after header", [](sim::Board& b) { b.faults.drop_data_after_header = true; }, false},
      {"acknowledge never comes", [](sim::Board& b) { b.faults.stop_ack_after = 1; }, true},
  };
  for (const auto& c : cases) {
    // Each case gets a new card and log, so the one expected line can be compared with the whole
    // log.
    SetUp();
    log_at_popup.clear();
    host::frontend.error_popup = [](const char*) { log_at_popup = log_text(host::err_file); };
    boards({"300", "0"});
    ASSERT_TRUE(run_until([&] { return seen("VEXILbug>"); })) << c.name;
    console_text.clear();
    // Armed only after the prompt, so the sign-on passes undisturbed and the fault hits the
    // transfer started below.
    c.arm(board(0));
    if (!c.host_sends) board(0).console_write("hello");
    char line[] = "abc\r";
    for (int i = 0; i < 20 && err_log().empty(); ++i) {
      host::com_loop(c.host_sends ? line : nullptr);
      platform::advance_ms(25);
    }
    EXPECT_EQ(err_log(), "Communication failure with board 0\n") << c.name;
    // The line is in the log while the popup still waits for its key.
    EXPECT_EQ(log_at_popup, "Communication failure with board 0\n") << c.name;
    // Leaves err_file null, so gtest's own TearDown after the last case does not close it twice.
    TearDown();
  }
}

TEST_F(Framing, OverlongPacketIsDrainedAndTheNextOneReadsInStep) {
  boards({"300", "0"});
  ASSERT_TRUE(run_until([&] { return seen("VEXILbug>"); }));
  console_text.clear();
  board(0).faults.oversize_next = 2000;
  board(0).console_write("lost");
  board(0).console_write("next");
  // The text "next" can only be read if the oversized packet before it was taken off the card
  // completely.
  ASSERT_TRUE(run_until([&] { return seen("next"); }));
  EXPECT_EQ(console_text.find("#"), std::string::npos);
  EXPECT_EQ(err_log(),
            "Warning: board 0 sent a packet of 2000 bytes; a packet holds at most 1026\n"
            "Communication failure with board 0\n");
}

// A pass nested inside a dispatch shares the buffer and CurrentBoard.
int nested_depth;
int nested_check(std::uint8_t* data, int len) {
  console_text.append(reinterpret_cast<char*>(data), std::size_t(len));
  // The data is appended first, as the nested pass may overwrite the shared buffer. A dispatch
  // inside that pass finds depth 1 and starts no further one.
  if (nested_depth++ == 0) host::com_loop(nullptr);
  --nested_depth;
  return 1;
}

TEST_F(Framing, NestedPassLeavesCurrentBoardAtTheLastBoard) {
  boards({"300", "0", "1"});
  host::frontend.check_output = nested_check;
  ASSERT_TRUE(run_until([&] { return seen("VEXILbug>"); }));
  EXPECT_EQ(host::CurrentBoard, 1);
}

// A reply made while console data is taken runs passes of its own, whose
// polls carry its answer: the outer pass, whose packet was the data,
// answered no poll with the outer answer.
int nested_polls;
int reply_inside(std::uint8_t*, int) {
  if (nested_depth++ == 0) {
    for (int i = 0; i < 200 && !host::console_polled; ++i) {
      host::com_loop(nullptr);
      platform::advance_ms(5);
    }
    nested_polls += host::console_polled;
  }
  --nested_depth;
  return 1;
}

TEST_F(Framing, PollAnsweredByANestedPassIsNotTheOuterPasss) {
  boards({"300", "0"});
  host::frontend.check_output = reply_inside;
  char line[] = "xyz\r";
  ASSERT_TRUE(run_until([&] { return host::com_loop(line), nested_polls > 0; }));
  EXPECT_EQ(host::console_polled, 0);
  EXPECT_EQ(board(0).answers().back(), "") << "the nested pass answered with its own (empty) answer";
}

}  // namespace
