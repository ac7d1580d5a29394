// Test fixture of the window library: the headless screen, a scripted
// keyboard and mouse, a manual clock, and library state reset between tests.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "lib/win.h"

namespace wtest {

using Cells = std::array<std::array<platform::Cell, 80>, 25>;

struct Script {
  std::deque<std::uint16_t> keys;  // ASCII | scan << 8
  int shift = 0;
  bool mouse = false;
  int col = 1, row = 1, buttons = 0;
  int left_presses = 0, right_presses = 0, left_releases = 0;
  bool colour = true;
  int tones = 0;
  // Called at every look for a key, before the key is taken.
  std::function<void()> on_poll;
  std::vector<Cells> seen;  // the screen each time a key was taken
};
extern Script script;

// A PC key: character, or extended key (scan code, character 0).
constexpr std::uint16_t key(char c, int scan = 0) { return std::uint16_t(std::uint8_t(c) | (scan << 8)); }
constexpr std::uint16_t ext(int scan) { return std::uint16_t(scan << 8); }

class LibTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Text of row r, columns c0..c1.
  static std::string text(int row, int c0 = 1, int c1 = 80);
  static std::string text(const Cells& s, int row, int c0 = 1, int c1 = 80);
  static std::uint8_t attr(int col, int row);
  static std::uint8_t ch(int col, int row);
  static Cells snapshot();
};

}  // namespace wtest
