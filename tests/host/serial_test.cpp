// The serial variant of the link on a pty: hex encoding, noise, time-outs,
// and the real simulator process on a pty and on its card socket.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "platform/serial.h"
#include "card/card_socket.h"

namespace {

std::string console_text;
int capture(std::uint8_t* d, int n) {
  console_text.append(reinterpret_cast<char*>(d), std::size_t(n));
  return 1;
}

class SerialLine : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_state();
    console_text.clear();
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    grantpt(master);
    unlockpt(master);
    setenv("TERNA_COM1", ptsname(master), 1);
    char a0[] = "hostcon", a1[] = "COM1";
    char* argv[] = {a0, a1};
    host::process_args(2, argv);
    ASSERT_EQ(host::num_boards, 1);
    err = std::tmpfile();
    host::err_file = err;
  }
  void TearDown() override {
    host::pclose(0);
    ::close(master);
    unsetenv("TERNA_COM1");
    std::fclose(err);
    host::err_file = nullptr;
  }
  void board_says(const std::string& text) { ASSERT_EQ(::write(master, text.data(), text.size()), ssize_t(text.size())); }
  std::string line_out() {
    std::string s;
    char buf[512];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, std::size_t(n));
    }
    return s;
  }
  std::string err_log() { return log_text(err); }
  int master = -1;
  std::FILE* err = nullptr;
};

TEST_F(SerialLine, HexPairsWithNoiseBetweenDigitsMakeThePacket) {
  // console data, 3 bytes "3:\n", upper and lower case, noise inside pairs
  board_says("02 00\r\n00 03\n3 3\t3A0a");
  ASSERT_EQ(host::read_msg(0), 0);
  EXPECT_EQ(+host::pmsg->code, 0x0200);
  ASSERT_EQ(+host::pmsg->len, 3);
  EXPECT_EQ(std::memcmp(host::pmsg->data, "3:\n", 3), 0);
  EXPECT_EQ(host::read_msg(0), 1);  // nothing more waiting
}

TEST_F(SerialLine, SendingEncodesEachByteAsTwoLowerCaseDigits) {
  char text[] = "\x3A\xff";
  host::CurrentBoard = 0;
  host::send_msg(0x0200, 2, text);
  EXPECT_EQ(line_out(), "020000023aff");
}

TEST_F(SerialLine, BoardFallingSilentMidPacketEndsInCommFailure) {
  host::serial_packet_slack_ms = 50;
  board_says("0200000a4142");  // announces 10 bytes, sends 2
  EXPECT_EQ(host::read_msg(0), 1);
  EXPECT_EQ(err_log(), "Communication failure with board 0\n");
  board_says("0200");  // half a header
  EXPECT_EQ(host::read_msg(0), 1);
  EXPECT_EQ(err_log(), "Communication failure with board 0\nCommunication failure with board 0\n");
}

// A board that takes nothing stalls the host's write for 2 s at most: the
// line is given up with one failure and its reason, the passes after it
// stay quiet, and a reset opens it again.
TEST_F(SerialLine, LineThatTakesNothingFailsOnceAndReopensOnReset) {
  std::vector<char> big(1000, 'x');
  host::CurrentBoard = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200 && !host::link_down[0]; ++i) host::send_msg(0x0200, int(big.size()), big.data());
  // It ends (a blocked write would never return); how soon is the stall
  // bound's business, which a sanitizer build on a busy machine stretches.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host::read_msg(0), 1);
  EXPECT_EQ(err_log(), "Warning: board 0: the line took nothing for 2 s\nCommunication failure with board 0\n");
  line_out();  // the board reads again
  std::string why;
  EXPECT_EQ(host::relink(0, &why), 1) << why;
  board_says("020000023aff");
  EXPECT_EQ(host::read_msg(0), 0);
  EXPECT_EQ(+host::pmsg->len, 2);
}

// Probing a board again after a broken packet keeps its line as it is: what
// came behind the broken packet is still read, in step.
TEST_F(SerialLine, ProbingAFailedBoardKeepsWhatItsLineReceived) {
  host::serial_packet_slack_ms = 50;
  board_says("0200000a4142");  // announces 10 bytes, sends 2
  EXPECT_EQ(host::read_msg(0), 1);
  host::args[0].flags |= host::kFailed;  // as hostcon marks it
  board_says("020000026869");
  ASSERT_GT(platform::serial_waiting(0), 0);  // received, not yet read
  std::string why;
  EXPECT_EQ(host::relink(0, &why), 0) << why;
  host::args[0].flags &= std::uint8_t(~host::kFailed);
  ASSERT_EQ(host::read_msg(0), 0);
  ASSERT_EQ(+host::pmsg->len, 2);
  EXPECT_EQ(std::memcmp(host::pmsg->data, "hi", 2), 0);
}

// A board that keeps the line busy without ever finishing a packet: noise,
// or a hex digit now and then. The packet's time is bounded as a whole, so
// the read ends while the board is still sending.
TEST_F(SerialLine, TricklingOrNoisyBoardCannotHoldTheHost) {
  host::serial_packet_slack_ms = 300;
  struct Case {
    const char* name;
    char ch;  // sent every 100 ms, 30 times (3 s in all)
  } cases[] = {{"noise", 'x'}, {"a digit now and then", '0'}};
  for (const Case& c : cases) {
    std::atomic<bool> sending{true};
    std::thread board([&] {
      for (int i = 0; i < 30 && sending; ++i) {
        board_says(std::string(1, c.ch));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      sending = false;
    });
    board_says(std::string(1, c.ch));
    EXPECT_EQ(host::read_msg(0), 1) << c.name;
    EXPECT_TRUE(sending) << c.name << ": the read lasted as long as the stream";
    sending = false;
    board.join();
    line_out();
    while (platform::serial_getc(0, 0) >= 0) {
    }
  }
  EXPECT_EQ(err_log(), "Communication failure with board 0\nCommunication failure with board 0\n");
}

// A board whose transfers failed is skipped by the console host's pass
// until probed: its polls must not wake the idle wait meanwhile (each wait
// would end at once on the unread line); served again, what it sent while
// left alone wakes the next wait and is read.
TEST_F(SerialLine, ABoardLeftAloneWakesNoWaitUntilItIsServedAgain) {
  host::p_watch(0, false);
  board_says("01000000");
  EXPECT_EQ(platform::idle_wait(50), 0);
  host::p_watch(0, true);
  EXPECT_EQ(platform::idle_wait(1000), 1);
  ASSERT_EQ(host::read_msg(0), 0);
  EXPECT_EQ(+host::pmsg->code, 0x0100);
}

// While a packet is late the keys are read, and the user can end the wait.
TEST_F(SerialLine, KeysAreReadWhileAPacketIsLateAndCanEndTheWait) {
  static int calls = 0;
  calls = 0;
  host::frontend.link_wait_keys = [] { return ++calls == 3; };
  board_says("0200");  // half a header; the default bound is 2 s
  EXPECT_EQ(host::read_msg(0), 1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(err_log(), "Communication failure with board 0\n");
}

// The simulator as a real process.
class Ternasim : public ::testing::Test {
 protected:
  void start(std::vector<std::string> args) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      std::vector<char*> argv;
      static std::string prog = TERNASIM_PATH;
      argv.push_back(prog.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(prog.c_str(), argv.data());
      _exit(127);
    }
    ::close(out[1]);
    // Read the announcement lines.
    std::FILE* f = ::fdopen(out[0], "r");
    char line[256];
    for (std::size_t i = 0; i < expected_lines && std::fgets(line, sizeof line, f); ++i) banner += line;
    std::fclose(f);
  }
  void TearDown() override {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    platform::ports_set(nullptr);
    for (int k = 0; k < host::num_boards; ++k) host::pclose(k);
    unsetenv("TERNA_COM1");
    unsetenv("TERNA_ZIC");
  }
  bool run_until_prompt() {
    const std::int64_t end = platform::now_ms() + 5000;
    while (platform::now_ms() < end) {
      host::com_loop(nullptr);
      if (console_text.find("VEXILbug>") != std::string::npos) return true;
      platform::wait_ms(2);
    }
    return false;
  }
  pid_t pid = -1;
  std::size_t expected_lines = 1;
  std::string banner;
};

TEST_F(Ternasim, BoardOnAPtyAnswersWithItsSignOn) {
  start({"--pty", "1"});
  ASSERT_EQ(banner.rfind("COM1 /dev/", 0), 0u) << banner;
  std::string path = banner.substr(5, banner.size() - 6);
  setenv("TERNA_COM1", path.c_str(), 1);
  host::reset_state();
  console_text.clear();
  host::frontend.check_output = capture;
  char a0[] = "hostwin", a1[] = "COM1";
  char* argv[] = {a0, a1};
  host::process_args(2, argv);
  ASSERT_EQ(host::num_boards, 1);
  // The board signed on before we listened; reset is no help on a serial
  // line, so type a line and wait for its reply.
  char line[] = "\r";
  const std::int64_t end = platform::now_ms() + 5000;
  while (platform::now_ms() < end && console_text.find("VEXILbug>") == std::string::npos) {
    host::com_loop(line);
    platform::wait_ms(2);
  }
  EXPECT_NE(console_text.find("VEXILbug>"), std::string::npos) << console_text;
}

TEST_F(Ternasim, BoardOnATcpPortTakesOneHostAtATimeAndTheNextAfterIt) {
  start({"--tcp", "0"});
  ASSERT_EQ(banner.rfind("COM1 tcp:127.0.0.1:", 0), 0u) << banner;
  const std::string line = banner.substr(5, banner.size() - 6);
  setenv("TERNA_COM1", line.c_str(), 1);
  host::reset_state();
  console_text.clear();
  host::frontend.check_output = capture;
  char a0[] = "hostcon", a1[] = "COM1";
  char* argv[] = {a0, a1};
  host::process_args(2, argv);
  ASSERT_EQ(host::num_boards, 1);
  char enter[] = "\r";
  auto prompt = [&] {
    console_text.clear();
    const std::int64_t end = platform::now_ms() + 5000;
    while (platform::now_ms() < end && console_text.find("VEXILbug>") == std::string::npos) {
      host::com_loop(enter);
      platform::wait_ms(2);
    }
    return console_text.find("VEXILbug>") != std::string::npos;
  };
  ASSERT_TRUE(prompt());

  // A second host on the line is turned away at once.
  const std::string port = line.substr(line.rfind(':') + 1);
  int second = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(std::uint16_t(std::stoi(port)));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(second, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  pollfd p{second, POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, 2000), 1);
  char c;
  EXPECT_EQ(::recv(second, &c, 1, 0), 0);
  ::close(second);

  // The host leaves and comes back: the board polls it again.
  host::pclose(0);
  std::string why;
  ASSERT_EQ(platform::serial_open(0, 1, &why), 0) << why;
  EXPECT_TRUE(prompt()) << console_text;
}

TEST_F(Ternasim, CardSocketCarriesTheHandshakeAndReset) {
  std::string sock = ::testing::TempDir() + "zic-" + std::to_string(::getpid());
  start({"--card", sock, "--boards", "2"});
  ASSERT_NE(banner.find(sock), std::string::npos) << banner;
  setenv("TERNA_ZIC", ("unix:" + sock).c_str(), 1);
  platform::set_card_socket_client(card::card_socket_client);
  ASSERT_EQ(platform::ports_open(nullptr), 0);
  host::reset_state();
  console_text.clear();
  host::frontend.check_output = capture;
  char a0[] = "hostwin", a1[] = "300", a2[] = "0", a3[] = "1";
  char* argv[] = {a0, a1, a2, a3};
  host::process_args(4, argv);
  ASSERT_TRUE(run_until_prompt()) << console_text;
  console_text.clear();
  host::pselect(0);
  EXPECT_EQ(host::preset(0), 0);  // the lines read 0 after the reset
  ASSERT_TRUE(run_until_prompt());
  EXPECT_EQ(console_text.rfind("VEXIL Monitor/Debu", 0), 0u) << console_text;
}

}  // namespace
