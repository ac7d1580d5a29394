// Debugger tests: the window library's headless fixture (scripted keys,
// manual clock) with the monitor front end reset, and the in-process
// simulated board on the card at 0x300 where a test needs one.
#pragma once
#include <string>

#include "fixture.h"  // tests/lib
#include "sim/board.h"
#include "sim/monitor.h"

namespace dtest {

class DebuggerTest : public wtest::LibTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Board 0 of the simulated card at 0x300, named on the command line and
  // wired to the front end as hostwin's main does.
  sim::Board& board();
  static sim::Monitor& monitor(sim::Board& b) { return *dynamic_cast<sim::Monitor*>(b.console()); }
  // A console chunk as the polling pass hands it over.
  static int chunk(const std::string& s);
  // Whether any screen seen when a key was taken (a popup waiting) showed text.
  static bool seen_text(const std::string& text);
  // Types a line into the terminal and runs the dispatch until the keys are used.
  static void type_line(const std::string& text);
  // Rows of the terminal window's interior, trailing blanks removed.
  static std::string term_row(int row);
};

}  // namespace dtest
