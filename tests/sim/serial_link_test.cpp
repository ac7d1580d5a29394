// A simulated board on a serial line whose host or server may go away: a
// packet broken off by the line is dropped after a silent gap, and an
// unanswered poll goes out again.
#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/board.h"
#include "sim/serial_link.h"

namespace {

class Line : public ::testing::Test {
 protected:
  void SetUp() override {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    host_ = sv[1];
    auto b = std::make_unique<sim::Board>(0);
    board_ = b.get();
    link_ = std::make_unique<sim::SerialLink>(sv[0], std::move(b));
    link_->pump(now_);  // the board starts and signs on
  }
  void TearDown() override { ::close(host_); }
  void host_says(const std::string& hex, std::int64_t after_ms) {
    ASSERT_EQ(::write(host_, hex.data(), hex.size()), ssize_t(hex.size()));
    now_ += after_ms;
    link_->pump(now_);
  }
  std::string drain() {
    std::string s;
    char buf[4096];
    for (ssize_t n; (n = ::recv(host_, buf, sizeof buf, MSG_DONTWAIT)) > 0;) s.append(buf, std::size_t(n));
    return s;
  }
  int host_ = -1;
  sim::Board* board_ = nullptr;
  std::unique_ptr<sim::SerialLink> link_;
  std::int64_t now_ = 1000;
};

TEST_F(Line, PacketBrokenOffBySilenceIsDroppedAndTheNextArrivesWhole) {
  const auto before = board_->answers().size();
  // Half an answer, its next bytes soon after: one packet.
  host_says("0200000", 10);
  host_says("17a", 10);
  ASSERT_EQ(board_->answers().size(), before + 1);
  EXPECT_EQ(board_->answers().back(), "z");
  // Half a header and half a byte, then the line falls silent.
  host_says("02000", 10);
  link_->pump(now_ += sim::SerialLink::kRxGapMs);
  host_says("0200000178", 10);
  ASSERT_EQ(board_->answers().size(), before + 2);
  EXPECT_EQ(board_->answers().back(), "x");
}

TEST_F(Line, UnansweredPollGoesOutAgain) {
  board_->repoll_ms = 1000;
  drain();
  // The board polls and nobody answers.
  for (int i = 0; i < 60 && drain().find("01000000") == std::string::npos; ++i) link_->pump(now_ += 20);
  link_->pump(now_ += 999);
  EXPECT_EQ(drain().find("01000000"), std::string::npos) << "not yet";
  link_->pump(now_ += 1);
  EXPECT_NE(drain().find("01000000"), std::string::npos);
}

}  // namespace
