// The card socket against the in-process card: the same link driver above
// the ports, the same boards, and ternasim's card server on a thread of
// the test (so that its boards can be looked at and faults switched on).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/mng.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "sim/card_server.h"
#include "card/card_socket.h"
#include "sim/inprocess.h"

namespace {

using Clock = std::chrono::steady_clock;

// ternasim's card server, run on its own thread.
class ServerThread {
 public:
  ServerThread() {
    platform::set_card_socket_client(card::card_socket_client);
    static int n = 0;
    path = ::testing::TempDir() + "card-" + std::to_string(::getpid()) + "-" + std::to_string(++n);
    std::string error;
    EXPECT_TRUE(server.listen(path, &error)) << error;
  }
  ~ServerThread() { stop(); }
  void start() {
    thread = std::thread([this] { run(); });
  }
  void stop() {
    if (!thread.joinable()) return;
    stopping = true;
    thread.join();
  }
  // Runs f on the server's thread between two of its turns.
  void on_server(std::function<void()> f) {
    if (!thread.joinable()) return f();
    std::unique_lock<std::mutex> lock(mutex);
    job = std::move(f);
    while (job) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lock.lock();
    }
  }
  sim::Board& board(int zeb) { return *cards.card(0x300).board(zeb); }

  sim::CardBackend cards;
  sim::CardServer server{cards};
  std::string path;

 private:
  void run() {
    while (!stopping) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (job) {
          job();
          job = nullptr;
        }
      }
      int timeout = cards.next_event_ms();
      if (timeout < 0 || timeout > 5) timeout = 5;
      server.pump();
      std::vector<pollfd> fds;
      server.poll_fds(&fds);
      ::poll(fds.data(), nfds_t(fds.size()), timeout);
      server.serve(fds, 0);
      const std::int64_t now = platform::now_ms();
      cards.for_each_card([&](card::Card& c) { c.step_all(now); });
      server.pump();
    }
  }
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::function<void()> job;
};

void name_boards(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "host");
  std::vector<char*> p;
  for (auto& a : argv) p.push_back(a.data());
  host::reset_state();
  host::process_args(int(p.size()), p.data());
}

void answer(int board, const std::string& text) {
  host::CurrentBoard = std::int16_t(board);
  std::string copy = text;
  host::send_msg(host::kCodeConsoleData, int(copy.size()), copy.data());
}

// What a scenario leaves behind: per board, the bytes it received and the
// console output the host read from it.
struct Seen {
  std::vector<std::vector<std::uint8_t>> received;
  std::vector<std::string> console;
};

std::vector<std::uint8_t> mng_echo_request(std::uint8_t tag) {
  // Type 0x2001 to a module the host routes nowhere, asking for a reply.
  return {0x20, 0x01, 0x12, tag, 0x05, 0x05, 0x00, 0x02, 0x07, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x03, 9, tag, 7};
}

// Boards 0, 1 and 7 at 0x300: board 0 starts with a long console text,
// board 1 with management messages that ask for replies, board 7 takes a
// load block larger than any window. Every poll gets the board's next
// scripted line, until the scripts run out.
void prepare(const std::function<sim::Board&(int)>& board) {
  for (int z : {0, 1, 7}) board(z).record_rx = true;
  std::string text;
  for (int i = 0; text.size() < 200'000; ++i) text += "line " + std::to_string(i) + " of the long text\r\n";
  board(0).console_write(text);
  for (std::uint8_t tag = 1; tag <= 3; ++tag) board(1).send_packet(0x2001, mng_echo_request(tag));
}

void run_scenario(Seen* seen) {
  name_boards({"300", "0", "1", "7"});
  const std::vector<std::vector<std::string>> script = {
      {"md 1000:4\r", "rd\r", "\r"},
      {"m 2000\r", "12\r", ".\r", "md 2000:2\r"},
      {"md 10000:8\r", "ms 10100 'abc'\r"},
  };
  // The load block: header (cmd 0, address 0x10000, count) and its data.
  std::vector<std::uint8_t> load = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  const std::uint32_t count = 300'000;
  for (int i = 0; i < 4; ++i) load[std::size_t(8 + i)] = std::uint8_t(count >> (24 - 8 * i));
  for (std::uint32_t i = 0; i < count; ++i) load.push_back(std::uint8_t(i * 7 + (i >> 9)));
  const std::vector<std::uint8_t> close = {0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0};
  host::pselect(2);
  ASSERT_EQ(host::pwrite(2, load.data(), int(load.size())), int(load.size()));
  ASSERT_EQ(host::pwrite(2, close.data(), int(close.size())), int(close.size()));

  seen->console.assign(3, "");
  std::vector<std::size_t> next(3, 0);
  std::vector<bool> done(3, false);
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end && !(done[0] && done[1] && done[2])) {
    const unsigned long before = host::packets_seen;
    for (int k = 0; k < host::num_boards; ++k) {
      host::CurrentBoard = std::int16_t(k);
      if (host::read_msg(k) != 0) continue;
      if (host::pmsg->code == host::kCodeConsolePoll) {
        // Answered only once the board has signed on; the last poll waits.
        if (next[std::size_t(k)] < script[std::size_t(k)].size())
          answer(k, script[std::size_t(k)][next[std::size_t(k)]++]);
        else
          done[std::size_t(k)] = true;
      } else if (host::pmsg->code == host::kCodeConsoleData) {
        seen->console[std::size_t(k)].append(reinterpret_cast<char*>(host::pmsg->data), host::pmsg->len);
      } else {
        host::treat_mng_msg();
      }
    }
    if (host::packets_seen == before) platform::idle_wait(100);
  }
  ASSERT_TRUE(done[0] && done[1] && done[2]);
}

// A download tool beside the host: its own connection and card model,
// sending blocks to board 0 with the send handshake. false when the board
// stopped acknowledging.
bool tool_sends(platform::PortBackend& card, const std::vector<std::uint8_t>& bytes) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  const auto wait_ack = [&](bool want) {
    while (bool(card.in(0x300) & host::kStsAck) != want)
      if (Clock::now() > end) return false;
    return true;
  };
  card.out(0x300, 0x00);  // ZEB 0
  for (std::uint8_t b : bytes) {
    card.out(0x301, b);
    card.out(0x300, host::kCtlStrobe);
    if (!wait_ack(true)) return false;
    card.out(0x300, 0x00);
    if (!wait_ack(false)) return false;
  }
  card.unit_sent();
  return true;
}

// The tool's load: data blocks into board 0 from 0x40000 on.
constexpr int kToolBlocks = 400;
constexpr std::uint32_t kToolBlock = 1000, kToolAt = 0x40000;
std::vector<std::uint8_t> tool_block(int i) {
  const std::uint32_t at = kToolAt + std::uint32_t(i) * kToolBlock;
  std::vector<std::uint8_t> b = {0, 0, 0, 0, std::uint8_t(at >> 24), std::uint8_t(at >> 16), std::uint8_t(at >> 8),
                                 std::uint8_t(at), 0, 0, std::uint8_t(kToolBlock >> 8), std::uint8_t(kToolBlock)};
  for (std::uint32_t k = 0; k < kToolBlock; ++k) b.push_back(std::uint8_t(i * 131 + k * 7));
  return b;
}

// Splits what a board received into packets and load blocks, as the board
// reads them; false when the stream ends inside one.
bool split_units(const std::vector<std::uint8_t>& s, std::vector<std::vector<std::uint8_t>>* units) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.size() - i < 4) return false;
    std::size_t n = 4 + (std::size_t(s[i + 2]) << 8 | s[i + 3]);
    if (s[i] == 0 && s[i + 1] == 0) {  // a load block: 12-byte header and its count
      if (s.size() - i < 12) return false;
      n = 12 + (std::size_t(s[i + 8]) << 24 | std::size_t(s[i + 9]) << 16 | std::size_t(s[i + 10]) << 8 | s[i + 11]);
    }
    if (s.size() - i < n) return false;
    units->emplace_back(s.begin() + long(i), s.begin() + long(i + n));
    i += n;
  }
  return true;
}

// Beside it over the socket, a second program loads into board 0: the host's
// bytes are the same, and the tool's blocks arrive whole.
TEST(CardSocket, EveryBoardReceivesTheSameBytesAsInProcess) {
  host::err_file = std::tmpfile();
  Seen local, remote;
  {
    auto backend = std::make_unique<sim::CardBackend>();
    sim::CardBackend* cards = backend.get();
    prepare([&](int z) -> sim::Board& { return *cards->card(0x300).board(z); });
    platform::ports_set(std::move(backend));
    run_scenario(&local);
    for (int z : {0, 1, 7}) local.received.push_back(cards->card(0x300).board(z)->received);
    platform::ports_set(nullptr);
  }
  {
    ServerThread sim;
    prepare([&](int z) -> sim::Board& { return sim.board(z); });
    sim.start();
    std::string error;
    auto backend = platform::connect_card_socket(sim.path, &error);
    ASSERT_TRUE(backend) << error;
    platform::ports_set(std::move(backend));
    // Over the socket a second program loads into board 0 meanwhile.
    auto tool_card = platform::connect_card_socket(sim.path, &error);
    ASSERT_TRUE(tool_card) << error;
    bool tool_ok = true;
    std::thread tool([&] {
      for (int i = 0; i < kToolBlocks && tool_ok; ++i) tool_ok = tool_sends(*tool_card, tool_block(i));
    });
    run_scenario(&remote);
    tool.join();
    EXPECT_TRUE(tool_ok);
    tool_card.reset();  // its last bytes go out as it ends
    const auto end = Clock::now() + std::chrono::seconds(5);
    // The tool's last bytes reach the board after it ended.
    const long want = long(local.received[0].size()) + kToolBlocks * long(12 + kToolBlock);
    long got = 0;
    while (Clock::now() < end && got < want) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      sim.on_server([&] { got = long(sim.board(0).received.size()); });
    }
    platform::ports_set(nullptr);
    sim.stop();
    for (int z : {0, 1, 7}) remote.received.push_back(sim.board(z).received);
    // Board 0 took the tool's blocks whole and in order, its memory holds
    // them, and what is left is the host's own stream.
    std::vector<std::vector<std::uint8_t>> units;
    ASSERT_TRUE(split_units(remote.received[0], &units));
    std::vector<std::uint8_t> host_bytes;
    int next = 0;
    for (const auto& u : units) {
      if (u[0] == 0 && u[1] == 0) {
        EXPECT_TRUE(u == tool_block(next)) << "tool block " << next;
        ++next;
      } else {
        host_bytes.insert(host_bytes.end(), u.begin(), u.end());
      }
    }
    EXPECT_EQ(next, kToolBlocks);
    remote.received[0] = host_bytes;
    const sim::Memory& m = sim.board(0).memory();
    for (int i = 0; i < kToolBlocks; ++i)
      for (std::uint32_t k = 0; k < kToolBlock; k += 499)
        ASSERT_EQ(m.read8(kToolAt + std::uint32_t(i) * kToolBlock + k), std::uint8_t(i * 131 + k * 7)) << i;
  }
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(local.received[i].size(), 20u) << "board " << i;
    EXPECT_TRUE(local.received[i] == remote.received[i])
        << "board " << i << ": " << local.received[i].size() << " bytes in process, " << remote.received[i].size()
        << " over the socket";
    EXPECT_EQ(local.console[i], remote.console[i]) << "board " << i;
  }
  EXPECT_GT(local.received[2].size(), 300'000u);
  EXPECT_NE(local.console[0].find("line 7000 of the long text"), std::string::npos);
  std::fclose(host::err_file);
  host::err_file = nullptr;
}

// Console text of board 0 until its prompt, polls answered empty.
std::string until_prompt() {
  std::string text;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end && text.find("VEXILbug>") == std::string::npos) {
    host::CurrentBoard = 0;
    if (host::read_msg(0) != 0) {
      platform::idle_wait(50);
      continue;
    }
    if (host::pmsg->code == host::kCodeConsolePoll) answer(0, "");
    if (host::pmsg->code == host::kCodeConsoleData)
      text.append(reinterpret_cast<char*>(host::pmsg->data), host::pmsg->len);
  }
  return text;
}

class OverSocket : public ::testing::Test {
 protected:
  // A fresh ternasim each time: faults stay armed on its boards.
  void SetUp() override {
    sim = std::make_unique<ServerThread>();
    sim->start();
    std::string error;
    auto backend = platform::connect_card_socket(sim->path, &error);
    ASSERT_TRUE(backend) << error;
    platform::ports_set(std::move(backend));
    name_boards({"300", "0"});
    host::err_file = err = std::tmpfile();
    ASSERT_NE(until_prompt().find("VEXILbug>"), std::string::npos);
  }
  void TearDown() override {
    platform::ports_set(nullptr);
    sim.reset();
    std::fclose(err);
    host::err_file = nullptr;
  }
  std::string err_log() {
    std::fflush(err);
    std::rewind(err);
    std::string s;
    char buf[256];
    while (std::fgets(buf, sizeof buf, err)) s += buf;
    return s;
  }
  std::unique_ptr<ServerThread> sim;
  std::FILE* err = nullptr;
};

// The faults of the board behind the socket bite as they do in process.
TEST_F(OverSocket, BrokenTransfersEndInCommFailure) {
  struct Case {
    const char* name;
    void (*arm)(sim::Board&);
    bool host_sends;
  };
  const Case cases[] = {
      {"request stuck mid-byte", [](sim::Board& b) { b.faults.stick_request_after = 2; }, false},
      {"no data after header", [](sim::Board& b) { b.faults.drop_data_after_header = true; }, false},
      {"acknowledge never comes", [](sim::Board& b) { b.faults.stop_ack_after = 1; }, true},
  };
  for (const auto& c : cases) {
    if (&c != cases) SetUp();
    sim->on_server([&] {
      c.arm(sim->board(0));
      if (!c.host_sends) sim->board(0).console_write("hello");
    });
    char line[] = "abc\r";
    const auto end = Clock::now() + std::chrono::seconds(10);
    // The host reads the board's lowered credit before it answers: credit
    // it held already would let bytes past a fault switched on meanwhile.
    while (Clock::now() < end && err_log().empty()) {
      platform::idle_wait(20);
      host::com_loop(c.host_sends ? line : nullptr);
    }
    EXPECT_EQ(err_log(), "Communication failure with board 0\n") << c.name;
    if (&c != cases + std::size(cases) - 1) TearDown();
  }
}

// Output in flight when the host resets the board is never read as new.
TEST_F(OverSocket, ResetDropsOutputStillInFlight) {
  sim->on_server([&] { sim->board(0).console_write(std::string(150'000, 'x')); });
  std::string text;
  while (text.size() < 2000) {
    host::CurrentBoard = 0;
    if (host::read_msg(0) == 0 && host::pmsg->code == host::kCodeConsoleData)
      text.append(reinterpret_cast<char*>(host::pmsg->data), host::pmsg->len);
  }
  host::pselect(0);
  EXPECT_EQ(host::preset(0), 0);
  text = until_prompt();
  EXPECT_EQ(text.rfind("VEXIL Monitor/Debu", 0), 0u) << text.substr(0, 80);
  EXPECT_EQ(text.find('x'), std::string::npos);
}

// ternasim ends under the host: one failure, and the socket leaves the wait.
TEST_F(OverSocket, ClosedSocketFailsOnceAndLeavesTheWait) {
  sim.reset();
  for (int i = 0; i < 5; ++i) {
    host::com_loop(nullptr);
    platform::idle_wait(10);
  }
  EXPECT_EQ(err_log(), "Communication failure with board 0\n");
  EXPECT_TRUE(platform::ports_backend()->lost());
  EXPECT_EQ(platform::ports_backend()->wake_fd(), -1);
}

// Eight boards poll every 20 ms; the host sleeps with no bound of its own
// but a long guard. A sleep that lasts until the guard is a lost wake-up.
TEST(CardSocket, EightBoardsWakeTheHostForEveryPoll) {
  host::err_file = std::tmpfile();
  ServerThread sim;
  sim.start();
  std::string error;
  auto backend = platform::connect_card_socket(sim.path, &error);
  ASSERT_TRUE(backend) << error;
  platform::ports_set(std::move(backend));
  name_boards({"300", "0", "1", "2", "3", "4", "5", "6", "7"});
  std::vector<int> answered(8, 0);
  int guard_woke = 0;
  const auto end = Clock::now() + std::chrono::seconds(3);
  while (Clock::now() < end) {
    const unsigned long before = host::packets_seen;
    for (int k = 0; k < 8; ++k) {
      host::CurrentBoard = std::int16_t(k);
      if (host::read_msg(k) != 0) continue;
      if (host::pmsg->code == host::kCodeConsolePoll) {
        answer(k, "");
        ++answered[std::size_t(k)];
      }
    }
    if (host::packets_seen != before) continue;
    const auto t0 = Clock::now();
    if (platform::idle_wait(1000) == 0 && Clock::now() - t0 > std::chrono::milliseconds(900)) ++guard_woke;
  }
  EXPECT_EQ(guard_woke, 0);
  for (int k = 0; k < 8; ++k) EXPECT_GT(answered[std::size_t(k)], 20) << "board " << k;
  platform::ports_set(nullptr);
  sim.stop();
  std::fclose(host::err_file);
  host::err_file = nullptr;
}

}  // namespace

// A download tool sends its last bytes and ends at once. When its board has
// output for it by then, the write to the closed socket fails; the bytes it
// sent before it closed must reach the board all the same.
TEST(CardSocket, BytesOfAHostThatClosedReachTheBoardThoughItsOutputCannotGo) {
  sim::CardBackend cards;
  sim::CardServer server{cards};
  const std::string path = ::testing::TempDir() + "card-closed-" + std::to_string(::getpid());
  std::string error;
  ASSERT_TRUE(server.listen(path, &error)) << error;
  sim::Board& board = *cards.card(0x300).board(0);
  board.record_rx = true;
  const auto turn = [&] {
    server.pump();
    std::vector<pollfd> fds;
    server.poll_fds(&fds);
    ::poll(fds.data(), nfds_t(fds.size()), 20);
    server.serve(fds, 0);
  };

  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  std::string out;
  card::wire::append(out, card::wire::kHello, 0,
                    {reinterpret_cast<const std::uint8_t*>(card::wire::kMagic), sizeof card::wire::kMagic - 1});
  card::wire::append(out, card::wire::kOpen, 0x300);
  ASSERT_EQ(::send(fd, out.data(), out.size(), 0), ssize_t(out.size()));
  for (int i = 0; i < 3; ++i) turn();  // accepted, hello and open answered

  const std::vector<std::uint8_t> load = {0, 0, 0, 3, 0, 0, 0x40, 0, 0, 0, 0, 0};  // "done, start at 4000"
  out.clear();
  card::wire::append(out, card::wire::kData, 0x300, load);
  ASSERT_EQ(::send(fd, out.data(), out.size(), 0), ssize_t(out.size()));
  ::close(fd);
  board.console_write("output for a host that is gone\r\n");
  for (int i = 0; i < 3; ++i) turn();
  EXPECT_EQ(board.received, load);
  ::unlink(path.c_str());
}

namespace {

// A ternasim that breaks the card protocol: it answers the hello and the
// card's opening (board 0 present, plenty of credit), then does what the
// case says on its own thread.
class HostilePeer {
 public:
  enum class Act { NeverRead, FloodStuck, OutputPastWindow };
  explicit HostilePeer(Act act) : act_(act) {
    int sv[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    host_fd = sv[0];
    fd_ = sv[1];
    thread_ = std::thread([this] { run(); });
  }
  ~HostilePeer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  int host_fd = -1;  // taken by the client
  std::atomic<unsigned long long> sent{0};

 private:
  void put(std::uint8_t type, std::uint16_t addr, std::span<const std::uint8_t> p = {}) {
    std::string out;
    card::wire::append(out, type, addr, p);
    send_all(out);
  }
  bool send_all(const std::string& out) {
    for (std::size_t done = 0; done < out.size();) {
      const ssize_t w = ::send(fd_, out.data() + done, out.size() - done, MSG_NOSIGNAL);
      if (w <= 0) return false;
      done += std::size_t(w);
      sent += std::uint64_t(w);
    }
    return true;
  }
  void run() {
    std::string in;
    std::size_t pos = 0;
    bool opened = false;
    char buf[4096];
    while (!stop_ && !opened) {
      const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
      if (r <= 0) return;
      in.append(buf, std::size_t(r));
      card::wire::Message m;
      while (card::wire::next(in, &pos, &m)) {
        if (m.type == card::wire::kHello) put(card::wire::kHello, 0, m.payload);
        if (m.type == card::wire::kOpen) {
          std::string opening;
          const std::uint8_t mask = 1;
          card::wire::append(opening, card::wire::kPresent, m.addr, {&mask, 1});
          const std::uint8_t credit[5] = {0x7F, 0, 0, 0, 0};
          card::wire::append(opening, card::wire::kCredit, m.addr, credit);
          send_all(opening);
        }
        if (m.type == card::wire::kClaim) {
          // The board is ours and, past the window, its output arrives
          // with that answer: the host reads it before it takes any.
          std::string granted;
          const std::uint8_t answer[5] = {};
          card::wire::append(granted, card::wire::kClaim, m.addr, answer);
          const std::vector<std::uint8_t> block(40'000, 'y');
          for (int i = 0; act_ == Act::OutputPastWindow && i < 2; ++i)
            card::wire::append(granted, card::wire::kData, 0x300, block);
          send_all(granted);
          opened = true;
        }
      }
    }
    std::string flood;
    const std::uint8_t byte = 'x';
    for (int i = 0; act_ == Act::FloodStuck && i < 4096; ++i)
      card::wire::append(flood, card::wire::kStuck, 0x300, {&byte, 1});
    while (!stop_)
      if (flood.empty() || !send_all(flood)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Act act_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// While one program's load block is halfway into the board, another that
// sends far past its credit leaves no more than its credit waiting: the
// rest is dropped, and what was kept goes in once the block is whole.
TEST(CardSocket, BytesPastTheCreditDoNotPileUpBehindAnotherProgram) {
  sim::CardBackend cards;
  sim::CardServer server{cards};
  const std::string path = ::testing::TempDir() + "card-credit-" + std::to_string(::getpid());
  std::string error;
  ASSERT_TRUE(server.listen(path, &error)) << error;
  sim::Board& board = *cards.card(0x300).board(0);
  board.record_rx = true;
  const auto turn = [&] {
    server.pump();
    std::vector<pollfd> fds;
    server.poll_fds(&fds);
    ::poll(fds.data(), nfds_t(fds.size()), 5);
    server.serve(fds, 0);
  };
  const auto client = [&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    std::string out;
    card::wire::append(out, card::wire::kHello, 0,
                       {reinterpret_cast<const std::uint8_t*>(card::wire::kMagic), sizeof card::wire::kMagic - 1});
    card::wire::append(out, card::wire::kOpen, 0x300);
    EXPECT_EQ(::send(fd, out.data(), out.size(), 0), ssize_t(out.size()));
    for (int i = 0; i < 3; ++i) turn();
    return fd;
  };
  const auto data = [&](int fd, const std::vector<std::uint8_t>& bytes) {
    std::string out;
    card::wire::append(out, card::wire::kData, 0x300, bytes);
    ASSERT_EQ(::send(fd, out.data(), out.size(), MSG_NOSIGNAL), ssize_t(out.size()));
    turn();
  };
  const int tool = client(), flood = client();
  data(tool, {0, 0, 0, 0});  // a load block begun
  for (int i = 0; i < 16; ++i) data(flood, std::vector<std::uint8_t>(0xFFFF, 0));  // 1 MiB
  EXPECT_EQ(board.received.size(), 4u);
  data(tool, {0, 0, 0x40, 0, 0, 0, 0, 0});  // its header is whole: an empty block
  EXPECT_GT(board.received.size(), 12u);
  EXPECT_LE(board.received.size(), 12u + card::wire::kInputWindow);
  ::close(tool);
  ::close(flood);
  ::unlink(path.c_str());
}

// A far end that stops reading, or sends a board's output past its window,
// is a broken link: the host neither blocks nor grows, and vexil.err says
// why before the one failure line.
TEST(CardSocket, StalledOrFloodingPeerIsALinkFailure) {
  struct Case {
    HostilePeer::Act act;
    const char* why;
  } cases[] = {
      {HostilePeer::Act::NeverRead, "the card socket took nothing for 2 s"},
      {HostilePeer::Act::FloodStuck, "a board's output went past its window"},
      {HostilePeer::Act::OutputPastWindow, "a board's output went past its window"},
  };
  for (const Case& c : cases) {
    HostilePeer peer(c.act);
    std::string error;
    auto backend = card::card_socket_client(peer.host_fd, &error);
    ASSERT_TRUE(backend) << error;
    platform::ports_set(std::move(backend));
    name_boards({"300", "0"});
    std::FILE* err = host::err_file = std::tmpfile();
    const auto start = Clock::now();
    if (c.act == HostilePeer::Act::NeverRead) {
      // Far more than the socket holds.
      const std::vector<std::uint8_t> block(8 << 20, 0x55);
      host::pselect(0);
      EXPECT_LT(host::pwrite(0, block.data(), int(block.size())), int(block.size()));
      EXPECT_TRUE(platform::ports_backend()->lost());
    }
    for (int i = 0; i < 50 && !platform::ports_backend()->lost(); ++i) {
      host::com_loop(nullptr);
      platform::idle_wait(20);
    }
    for (int i = 0; i < 3; ++i) host::com_loop(nullptr);
    // It ends (a blocked send would never return); how soon is the stall
    // bound's business, which a sanitizer build on a busy machine stretches.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(platform::ports_backend()->lost());
    std::fflush(err);
    std::rewind(err);
    std::string log(4096, '\0');
    log.resize(std::fread(log.data(), 1, log.size(), err));
    const std::string want = std::string("Warning: board 0: ") + c.why + "\nCommunication failure with board 0\n";
    // Output within the window may have been read as (broken) packets before.
    if (c.act == HostilePeer::Act::OutputPastWindow)
      EXPECT_TRUE(log.ends_with(want)) << log;
    else
      EXPECT_EQ(log, want);
    platform::ports_set(nullptr);
    std::fclose(err);
    host::err_file = nullptr;
  }
}

// A host that asks and asks but reads no answer is dropped by ternasim
// before its queue outgrows every board's window many times over.
TEST(CardSocket, TernasimDropsAHostThatNeverReads) {
  ServerThread sim;
  sim.start();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::memcpy(sa.sun_path, sim.path.c_str(), sim.path.size() + 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  std::string hellos;
  while (hellos.size() < (1u << 20))
    card::wire::append(hellos, card::wire::kHello, 0,
                       {reinterpret_cast<const std::uint8_t*>(card::wire::kMagic), sizeof card::wire::kMagic - 1});
  std::size_t sent = 0;
  bool dropped = false;
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (!dropped && sent < (64u << 20) && Clock::now() < end) {
    const ssize_t w = ::send(fd, hellos.data(), hellos.size(), MSG_NOSIGNAL);
    if (w < 0) dropped = errno == EPIPE || errno == ECONNRESET;
    if (w > 0) sent += std::size_t(w);
  }
  EXPECT_TRUE(dropped) << sent << " bytes sent";
  EXPECT_LT(sent, std::size_t(32u << 20));
  ::close(fd);
}
