// For fuzz targets that drive the window library: an input source that needs
// no terminal and always has a key waiting (so every popup and prompt ends at
// once), no mouse, no sound, the manual clock. Opens the library once.
#pragma once
#include <cstdint>
#include <deque>

#include "lib/win.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace fuzzdev {

inline std::uint16_t key_answer = ' ';

class InertInput : public platform::InputSource {
 public:
  void poll(std::deque<platform::InputEvent>& out) override {
    if (!waiting_) out.push_back(platform::InputEvent::of(platform::Key{std::uint8_t(key_answer & 0xFF),
                                                                        std::uint8_t(key_answer >> 8), 0}));
    waiting_ = true;
  }
  void key_read() override { waiting_ = false; }

 private:
  bool waiting_ = false;
};

inline void open_window_library(std::uint16_t key) {
  key_answer = key;
  static bool done = false;
  if (done) return;
  done = true;
  platform::use_manual_clock();
  static InertInput input;
  platform::set_input_source(&input);
  platform::sound_enable(false);
  win::win_lib_open();
}

}  // namespace fuzzdev
