/*
 * Sets up and takes down the monitor front end around each debugger test, and gives tests a
 * simulated board to talk to. A test that needs the board calls board() after SetUp; typed lines
 * then go through the window dispatch and the host's polling loop, and the results are read from
 * the screen.
 */
#include "dfixture.h"

#include <memory>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "host/host.h"
#include "host/seam.h"
#include "platform/ports.h"
#include "card/card.h"
#include "sim/inprocess.h"
#include "protosw/vdifs.h"

namespace dtest {

void DebuggerTest::SetUp() {
  wtest::LibTest::SetUp();
  host::reset_state();
  dbg::reset_debugger();
  dbg::install_frontend();
  protosw::install_frontend();
  win::usr_fnc = session::sw.control_poll;
}

void DebuggerTest::TearDown() {
  win::usr_fnc = nullptr;
  dbg::reset_debugger();
  wtest::LibTest::TearDown();
  host::reset_state();
  platform::ports_set(nullptr);
}

sim::Board& DebuggerTest::board() {
  auto backend = std::make_unique<sim::CardBackend>();
  // The reference stays good after the move below, which hands over the pointer and leaves the
  // backend where it is.
  sim::Board& b = *backend->card(0x300).board(0);
  platform::ports_set(std::move(backend));
  char a0[] = "hostwin", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  return b;
}

int DebuggerTest::chunk(const std::string& s) {
  // check_output takes a pointer to writable bytes, so it gets a copy.
  std::string copy = s;
  return dbg::check_output(reinterpret_cast<std::uint8_t*>(copy.data()), int(copy.size()));
}

bool DebuggerTest::seen_text(const std::string& text) {
  for (const auto& cells : wtest::script.seen)
    for (int r = 1; r <= 25; ++r)
      if (LibTest::text(cells, r).find(text) != std::string::npos) return true;
  return false;
}

void DebuggerTest::type_line(const std::string& text) {
  for (char c : text) wtest::script.keys.push_back(wtest::key(c));
  wtest::script.keys.push_back(wtest::key('\r', 28));
  while (!wtest::script.keys.empty()) {
    win::handle_input();
    host::com_loop(nullptr);
  }
}

std::string DebuggerTest::term_row(int row) {
  // Interior row 1 is screen row 12; columns 2 to 47 are read.
  std::string s = LibTest::text(11 + row, 2, 47);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace dtest
