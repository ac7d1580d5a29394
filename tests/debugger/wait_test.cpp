// The one wait's endings with hostwin's hooks, on the in-process card, with
// keys typed ahead all at once (as a user types while the board is busy).
// Every wait of the two front ends is a call of it, so these cases stand for
// each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dfixture.h"
#include "host/host.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "session/session.h"
#include "session/wait.h"
#include "sim/console.h"

namespace {

using session::Ended;
namespace scan = platform::scan;

// A board whose console never asks for input and never writes: no packet
// comes from it, as from a board that stopped.
class Silent final : public sim::Console {
 public:
  void on_reset(std::int64_t) override {}
  void on_abort(std::int64_t) override {}
  void on_input(std::string_view, std::int64_t) override {}
  void on_load_done(std::uint32_t, std::uint32_t, std::int64_t) override {}
  bool wants_input() const override { return false; }
};

const platform::Key kF5{0, scan::F5}, kStandIn{29, 27}, kX{'x', 45}, kZ{'z', 44};

struct Case {
  const char* what;
  bool silent;
  std::vector<platform::Key> keys;
  std::function<void(sim::Board&, session::Wait&)> arm;
  Ended ended;
  std::int64_t from_ms, to_ms;  // when it ended, since it began
  std::function<void(const sim::Board&)> after;
};

int quits = 0;
char rd_line[] = "rd\r";

const Case kCases[] = {
    {"silent board, then F5: quits once the second is over", true, {kF5}, nullptr, Ended::Quit, 1000, 1100,
     [](const sim::Board&) { EXPECT_EQ(quits, 1); }},
    {"silent board, a letter, then the stand-in: the control menu, the letter kept",
     true,
     {kX, kStandIn, kZ},
     [](sim::Board&, session::Wait& w) { w.max_ms = 500; },
     Ended::TimedOut,
     500,
     500,
     [](const sim::Board&) {
       EXPECT_NE(session::control_menu, nullptr) << "the control menu never opened";
       EXPECT_EQ(platform::read_key_event().ascii, 'x');
       EXPECT_FALSE(platform::key_waiting());
       EXPECT_EQ(platform::shift_state(), 0) << "the stand-in's Ctrl outlived the menu";
     }},
    {"link lost mid-wait", false, {},
     [](sim::Board& b, session::Wait&) { b.faults.stick_request_after = 2; }, Ended::LinkFailed, 0, 2000,
     nullptr},
    {"software stopped: the board's abort notice ends it", false, {},
     [](sim::Board&, session::Wait& w) {
       session::vexil_sw_run = 1;
       host::abort_fnc();
       w.sw = true;
     },
     Ended::SwStopped, 0, 3000, nullptr},
    {"time bound, a letter beeped after the second", true, {kX},
     [](sim::Board&, session::Wait& w) { w.max_ms = 2500; }, Ended::TimedOut, 2500, 2600,
     [](const sim::Board&) {
       EXPECT_FALSE(platform::key_waiting());
       EXPECT_EQ(wtest::script.tones, 1);
     }},
    {"condition met: the answer taken by the board's poll", false, {},
     [](sim::Board&, session::Wait& w) {
       w.answer = rd_line;
       w.done = [] { return host::console_polled != 0; };
     },
     Ended::Done, 0, 2000,
     [](const sim::Board& b) {
       EXPECT_NE(std::find(b.answers().begin(), b.answers().end(), "rd\r"), b.answers().end());
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Endings : public dtest::DebuggerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Endings, Table) {
  const Case& c = GetParam();
  sim::Board& b = board();
  if (c.silent) b.set_console(std::make_unique<Silent>());
  // What the board said at start is read first; the wait then begins.
  for (int i = 0; i < 50; ++i) host::com_loop(nullptr);
  win::popup_no_input = 1;
  quits = 0;
  session::wait_hooks.quit = [] { ++quits; };
  platform::ScriptedInput keys;
  platform::set_input_source(&keys);
  for (const platform::Key& k : c.keys) keys.key(k);
  session::Wait w;
  if (c.arm) c.arm(b, w);
  const std::int64_t began = platform::now_ms();
  EXPECT_EQ(session::wait_until(w), c.ended) << c.what;
  const std::int64_t took = platform::now_ms() - began;
  EXPECT_GE(took, c.from_ms) << c.what;
  EXPECT_LE(took, c.to_ms) << c.what;
  if (c.after) c.after(b);
  win::popup_no_input = 0;
}

INSTANTIATE_TEST_SUITE_P(Wait, Endings, ::testing::ValuesIn(kCases));

}  // namespace
