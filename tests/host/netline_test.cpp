// Serial lines over TCP against a scripted peer on loopback: the telnet
// negotiation at open, 0xFF both ways, the link's packets through telnet
// commands, a dropped connection, names that cannot be reached, and the
// exclusive hold on a local device.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "fixture.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/zeb.h"
#include "platform/netline.h"
#include "platform/serial.h"

namespace {

constexpr char IAC = char(255), DO = char(253), DONT = char(254), WILL = char(251), SB = char(250),
               SE = char(240), NOP = char(241);
constexpr char kComPort = 44, kEcho = 1;

// The server end of one line: listens on a free loopback port, takes one
// connection at a time, sends and records bytes.
class Peer {
 public:
  Peer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listen_, 2);
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  ~Peer() {
    hang_up();
    ::close(listen_);
  }
  std::string address(const char* kind) const { return std::string(kind) + ":127.0.0.1:" + std::to_string(port_); }
  void accept() { conn_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC); }
  void send(const std::string& s) { ASSERT_EQ(::send(conn_, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size())); }
  // Everything that arrives until the line has been quiet for 100 ms.
  std::string received() {
    std::string s;
    char buf[512];
    pollfd p{conn_, POLLIN, 0};
    while (::poll(&p, 1, 100) > 0) {
      ssize_t n = ::recv(conn_, buf, sizeof buf, 0);
      if (n <= 0) break;
      s.append(buf, std::size_t(n));
    }
    return s;
  }
  // Closes as a server does when it is done: what it sent goes first, and
  // what the host sent meanwhile is read, so the close is no reset (a reset
  // may throw away text the host has not read yet).
  void hang_up() {
    if (conn_ < 0) return;
    ::shutdown(conn_, SHUT_WR);
    char buf[512];
    pollfd p{conn_, POLLIN, 0};
    while (::poll(&p, 1, 500) > 0 && ::recv(conn_, buf, sizeof buf, 0) > 0) {
    }
    ::close(conn_);
    conn_ = -1;
  }
  int port() const { return port_; }

 private:
  int listen_ = -1, conn_ = -1, port_ = 0;
};

class NetLine : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_state();
    err = std::tmpfile();
    host::err_file = err;
  }
  void TearDown() override {
    for (int k = 0; k < host::num_boards; ++k) host::pclose(k);
    platform::serial_close(0);
    platform::serial_close(1);
    unsetenv("TERNA_COM1");
    unsetenv("TERNA_COM2");
    std::fclose(err);
    host::err_file = nullptr;
  }
  void open_com1(const std::string& line) {
    setenv("TERNA_COM1", line.c_str(), 1);
    char a0[] = "hostcon", a1[] = "COM1";
    char* argv[] = {a0, a1};
    host::process_args(2, argv);
    ASSERT_EQ(host::num_boards, 1);
  }
  // read_msg looks at what has arrived: let the peer's bytes cross first.
  int read_when_there() {
    platform::serial_wait_input(0, 1000);
    return host::read_msg(0);
  }
  std::string err_log() { return log_text(err); }
  std::FILE* err = nullptr;
};

TEST_F(NetLine, TelnetLineIsSetUpAtOpenAndCarriesEveryByte) {
  Peer peer;
  // The server offers echo and takes the COM-PORT option as soon as it is
  // connected; the open waits for that answer.
  std::thread server([&] {
    peer.accept();
    peer.send({IAC, WILL, kEcho, IAC, DO, kComPort});
  });
  host::serial_stop_bits = 2;
  open_com1(peer.address("rfc2217"));
  server.join();
  const std::string hello = peer.received();
  ASSERT_EQ(hello.substr(0, 6), std::string({IAC, WILL, kComPort, IAC, DONT, kEcho})) << hello.size();
  EXPECT_NE(hello.find({IAC, SB, kComPort, 4, 2, IAC, SE}), std::string::npos) << "two stop bits";
  EXPECT_NE(hello.find({IAC, SB, kComPort, 5, 8, IAC, SE}), std::string::npos) << "DTR on";
  EXPECT_NE(hello.find({IAC, SB, kComPort, 5, 11, IAC, SE}), std::string::npos) << "RTS on";

  // Any byte both ways: 0xFF doubled on the wire, single on the line.
  EXPECT_EQ(platform::serial_write(0, "\xff\x01\xff", 3), 3);
  EXPECT_EQ(peer.received(), std::string("\xff\xff\x01\xff\xff"));
  peer.send({'a', IAC, IAC, 'b'});
  EXPECT_EQ(platform::serial_getc(0, 1000), 'a');
  EXPECT_EQ(platform::serial_getc(0, 1000), 0xFF);
  EXPECT_EQ(platform::serial_getc(0, 1000), 'b');

  // Telnet commands inside a packet do not disturb it.
  peer.send(std::string("020000") + IAC + NOP + "0341" + IAC + SB + kComPort + char(107) + char(0) + IAC + SE +
            "ff42");
  ASSERT_EQ(read_when_there(), 0);
  EXPECT_EQ(+host::pmsg->code, 0x0200);
  ASSERT_EQ(+host::pmsg->len, 3);
  EXPECT_EQ(std::memcmp(host::pmsg->data, "A\xff" "B", 3), 0);
  EXPECT_EQ(err_log(), "");
}

TEST_F(NetLine, DroppedConnectionIsOneCommFailureAndReopenConnectsAgain) {
  Peer peer;
  open_com1(peer.address("tcp"));
  peer.accept();
  peer.send("01000000");
  ASSERT_EQ(read_when_there(), 0);
  EXPECT_EQ(+host::pmsg->code, 0x0100);

  peer.hang_up();
  EXPECT_EQ(read_when_there(), 1);
  EXPECT_EQ(err_log(), "Communication failure with board 0\n");
  EXPECT_FALSE(platform::serial_is_open(0));
  EXPECT_EQ(host::read_msg(0), 1);  // a silent line now, not a failure each pass
  EXPECT_EQ(err_log(), "Communication failure with board 0\n");

  std::string why;
  ASSERT_EQ(platform::serial_open(0, 2, &why), 0) << why;
  peer.accept();
  peer.send("0200000178");
  ASSERT_EQ(read_when_there(), 0);
  EXPECT_EQ(host::pmsg->data[0], 'x');
  host::CurrentBoard = 0;
  host::send_msg(0x0200, 0, nullptr);
  EXPECT_EQ(peer.received(), "02000000");
}

TEST_F(NetLine, IncompletePacketEndsWithinTheTimeBoundAndTheLineStays) {
  Peer peer;
  open_com1(peer.address("tcp"));
  peer.accept();
  host::serial_packet_slack_ms = 50;
  peer.send("0200000a41");
  EXPECT_EQ(read_when_there(), 1);
  EXPECT_EQ(err_log(), "Communication failure with board 0\n");
  EXPECT_TRUE(platform::serial_is_open(0));
}

TEST_F(NetLine, UnreachableOrMalformedNamesSayWhy) {
  int closed_port;
  {
    Peer gone;
    closed_port = gone.port();
  }
  const std::string refused = "tcp:127.0.0.1:" + std::to_string(closed_port);
  const struct {
    std::string name, message;
  } cases[] = {
      {refused, "COM1: cannot connect to 127.0.0.1 port " + std::to_string(closed_port) + ": Connection refused"},
      {"rfc2217:[::1]:" + std::to_string(closed_port),
       "COM1: cannot connect to ::1 port " + std::to_string(closed_port) + ": "},
      {"tcp:lab-rack", "TERNA_COM1=tcp:lab-rack: not a network line (write tcp:HOST:PORT or rfc2217:HOST:PORT)"},
      {"tcp::4001", "TERNA_COM1=tcp::4001: not a network line"},
      {"rfc2217:rack:65536", "TERNA_COM1=rfc2217:rack:65536: not a network line"},
      {"tcp:rack:40x1", "TERNA_COM1=tcp:rack:40x1: not a network line"},
      {"tcp:rack:0", "TERNA_COM1=tcp:rack:0: not a network line"},
  };
  for (const auto& c : cases) {
    setenv("TERNA_COM1", c.name.c_str(), 1);
    std::string why;
    EXPECT_EQ(platform::serial_open(0, 1, &why), -1) << c.name;
    EXPECT_EQ(why.substr(0, c.message.size()), c.message);
    EXPECT_EQ(why.find('\n'), std::string::npos) << "one line";
  }
}

// A device path (even one shorter than a line prefix) is no network line:
// refused with a message like any other malformed name.
TEST(NetLineName, DevicePathIsRefusedNotThrown) {
  for (const char* name : {"", "ttyS0", "/dev/ttyUSB0"}) {
    platform::LineAddress a;
    std::string why;
    EXPECT_FALSE(platform::parse_line_address(name, &a, &why)) << name;
    EXPECT_NE(why.find("not a network line"), std::string::npos) << name;
  }
}

// Only the server's text is shown, also when it sends telnet commands on
// a raw line (the option byte 44 is a ',').
TEST_F(NetLine, ServerTurningTheConnectionAwaySaysWhyAtOpen) {
  for (const char* kind : {"rfc2217", "tcp"}) {
    Peer peer;
    std::thread server([&] {
      peer.accept();
      // In one piece: an answer from the client that meets the closed
      // connection may make the system drop what was still unread.
      peer.send(std::string({IAC, DO, kComPort, IAC, WILL, kComPort}) + "Port already in use\r\n");
      peer.hang_up();
    });
    setenv("TERNA_COM1", peer.address(kind).c_str(), 1);
    std::string why;
    EXPECT_EQ(platform::serial_open(0, 1, &why), -1) << kind;
    server.join();
    EXPECT_EQ(why, "COM1: 127.0.0.1 port " + std::to_string(peer.port()) +
                       " closed the connection (\"Port already in use\")")
        << kind;
    EXPECT_FALSE(platform::serial_is_open(0)) << kind;
  }
}

TEST_F(NetLine, LocalDeviceHeldElsewhereIsInUse) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string dev = ptsname(master);
  setenv("TERNA_COM1", dev.c_str(), 1);
  setenv("TERNA_COM2", dev.c_str(), 1);
  int other = ::open(dev.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::string why;
  EXPECT_EQ(platform::serial_open(0, 1, &why), -1);
  EXPECT_EQ(why, dev + ": in use by another program");
  ::close(other);
  EXPECT_EQ(platform::serial_open(0, 1, &why), 0) << why;
  EXPECT_EQ(platform::serial_open(1, 1, &why), -1);
  EXPECT_EQ(why, dev + ": in use as COM1");
  platform::serial_close(0);
  EXPECT_EQ(platform::serial_open(1, 1, &why), 0) << why;
  ::close(master);
}

}  // namespace
