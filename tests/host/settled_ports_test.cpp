// The port layer answers some reads of the simulated card itself (status
// and data while a handshake waits for the host). Whatever the host does,
// each read must give what the card itself gives: two identical cards get
// the same accesses, one through the port layer, one called directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"

namespace {

TEST(SettledPorts, EveryReadThroughThePortLayerIsTheCardsOwn) {
  platform::use_manual_clock();
  auto owned = std::make_unique<sim::CardBackend>();
  sim::CardBackend& through = *owned;  // reached by inportb/outportb
  platform::ports_set(std::move(owned));
  sim::CardBackend direct;  // the same card, called without the port layer

  std::mt19937 rng(20);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  constexpr std::uint16_t kBase = 0x300;
  std::uint8_t control = 0;
  long settled_reads = 0;
  auto out = [&](std::uint16_t port, std::uint8_t v) {
    platform::outportb(port, v);
    direct.out(port, v);
  };
  auto in = [&](std::uint16_t port, int step) {
    if (platform::settled_card.valid) ++settled_reads;
    const std::uint8_t got = platform::inportb(port);
    ASSERT_EQ(got, direct.in(port)) << "port " << std::hex << port << std::dec << " at step " << step;
  };
  for (int step = 0; step < 200000 && !::testing::Test::HasFailure(); ++step) {
    const int what = pick(100);
    if (what < 30) {
      // The host's handshake lines: acknowledge or strobe up or down.
      control = std::uint8_t(control ^ (pick(2) ? card::kCtlAck : card::kCtlStrobe));
      out(kBase, control);
    } else if (what < 34) {
      control = std::uint8_t((pick(3) & 7) << 4);  // another board
      out(kBase, control);
    } else if (what < 35) {
      out(kBase, std::uint8_t(control | (pick(2) ? card::kCtlReset : card::kCtlAbort)));
      out(kBase, control);
    } else if (what < 36) {
      out(kBase + 2, std::uint8_t(pick(2) ? card::kCtl2HardReset : 0));
    } else if (what < 40) {
      out(kBase, control);  // the same value again
    } else if (what < 45) {
      out(kBase + 1, std::uint8_t(rng()));
    } else if (what < 80) {
      in(kBase, step);
    } else if (what < 92) {
      in(std::uint16_t(kBase + pick(3)), step);
    } else if (what < 96) {
      // The boards speak up, or a fault is switched on or off.
      const int zeb = pick(3);
      sim::Board& a = *through.card(kBase).board(zeb);
      sim::Board& b = *direct.card(kBase).board(zeb);
      switch (pick(4)) {
        case 0: {
          const std::string text(std::size_t(1 + pick(300)), char('a' + pick(26)));
          a.console_write(text);
          b.console_write(text);
          break;
        }
        case 1:
          a.faults.stick_request_after = b.faults.stick_request_after = pick(3) - 1;
          break;
        case 2:
          a.faults.stop_ack_after = b.faults.stop_ack_after = pick(3) - 1;
          break;
        default:
          a.faults = b.faults = sim::Faults{};
          break;
      }
    } else {
      // Time passes, and the host's idle wait asks the boards about it.
      platform::advance_ms(pick(30));
      EXPECT_EQ(platform::ports_backend()->next_event_ms(), direct.next_event_ms()) << "step " << step;
    }
  }
  // The shortcut was taken, so the comparison above covered it.
  EXPECT_GT(settled_reads, 1000);
  platform::ports_set(nullptr);
  platform::use_real_clock();
}

}  // namespace
