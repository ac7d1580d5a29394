// While a popup for the target board waits for the user, the polling pass
// still serves every other board: board 1's file request is answered and
// its console polls get the empty answer; board 0, the one the popup is
// about, is not served until the popup is answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "dfixture.h"
#include "host/host.h"
#include "host/mng/confine.h"
#include "host/seam.h"
#include "lib/win.h"
#include "lib/wio.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "sim/inprocess.h"

namespace {

// An open request (0x7004) of the board's file-transfer module, in board order.
std::vector<std::uint8_t> open_request(const std::string& name) {
  std::vector<std::uint8_t> m = {0x70, 0x04, 0x00, 0x31, 0x06, 0x86, 0x00, 0x40, 0x07, 0x00,
                                 0, 0, 0, 0, 0, 0, 0, 0};
  m.push_back(std::uint8_t((name.size() + 1) >> 8));
  m.push_back(std::uint8_t(name.size() + 1));
  m.insert(m.end(), name.begin(), name.end());
  m.push_back(0);
  return m;
}

class PopupWait : public dtest::DebuggerTest {};

TEST_F(PopupWait, OtherBoardsAreServedWhileAPopupForTheTargetWaits) {
  // The boards' console text goes nowhere: the popup is the test's own.
  host::frontend = host::FrontEnd{};
  auto backend = std::make_unique<sim::CardBackend>();
  sim::Board& b0 = *backend->card(0x300).board(0);
  sim::Board& b1 = *backend->card(0x300).board(1);
  platform::ports_set(std::move(backend));
  char a0[] = "hostwin", a1[] = "300", a2[] = "0", a3[] = "1";
  char* argv[] = {a0, a1, a2, a3};
  host::process_args(4, argv);
  ASSERT_EQ(host::files_root_set(::testing::TempDir().c_str(), nullptr), 0);
  const std::string name = "dialogue-" + std::to_string(::getpid());
  std::fclose(std::fopen((::testing::TempDir() + name).c_str(), "w"));
  // Both boards signed on and quiet, then board 1 asks for its file.
  for (int i = 0; i < 200; ++i) {
    host::com_loop(nullptr);
    platform::idle_wait(20);
  }
  const std::size_t b0_had = b0.answers().size(), b1_had = b1.answers().size();
  b1.send_packet(0x7004, open_request(name));

  win::wait_serve = host::serve_other_boards;
  int looks = 0;
  bool answered_first = false;
  std::function<void()> look = [&] {
    // The key comes once board 1 has its answer (or the test gives up).
    const bool served = !b1.management_received().empty() && b1.answers().size() > b1_had;
    if (served || ++looks > 2000) {
      answered_first = served;
      wtest::script.keys.push_back(wtest::key(' '));
      return;
    }
    wtest::script.on_poll = look;
  };
  wtest::script.on_poll = look;
  host::TargetBoard = 0;
  win::popup_msg(1, " a question about board 0 ");
  win::wait_serve = nullptr;

  ASSERT_TRUE(answered_first) << "board 1 was not served while the popup waited";
  const auto& reply = b1.management_received().back().data;
  ASSERT_GE(reply.size(), 10u);
  EXPECT_EQ(reply[0] << 8 | reply[1], 0x3004);  // the open's confirmation
  EXPECT_EQ(reply[9], 0);                       // status: opened
  EXPECT_EQ(b0.answers().size(), b0_had) << "board 0 was served during its own popup";
  std::remove((::testing::TempDir() + name).c_str());
}

}  // namespace
