// For fuzz targets that drive the window library: devices that need no
// terminal, a key always waiting (so every popup and prompt ends at once),
// no mouse, no sound, the manual clock. Opens the library once.
#pragma once
#include <cstdint>

#include "lib/win.h"
#include "platform/clock.h"

namespace fuzzdev {

inline std::uint16_t key_answer = ' ';

inline void open_window_library(std::uint16_t key) {
  key_answer = key;
  static bool done = false;
  if (done) return;
  done = true;
  platform::use_manual_clock();
  win::devices = win::Devices{
      [] { return true; },
      [] { return key_answer; },
      [] { return 0; },
      [] { return 0; },
      [] { return false; },
      [](int* c, int* r, int* b) { *c = *r = 1, *b = 0; },
      [](int) { return 0; },
      [](int) { return 0; },
      [](int, int) {},
      [](int, int) {},
      [] {},
      [] { return true; },
  };
  win::win_lib_open();
}

}  // namespace fuzzdev
