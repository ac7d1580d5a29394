// What runs on a simulated board's console: the debug monitor, later the
// protocol software. The board feeds it the host's answers to console polls
// and sends whatever it emits as console data; it asks the console whether
// it wants input before it polls.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace sim {

class Memory;

class Console {
 public:
  virtual ~Console() = default;
  // Output toward the host, one chunk per call (the board splits chunks
  // longer than a console packet holds).
  std::function<void(std::string_view)> emit;
  // A management packet toward the host (code, message bytes in board order).
  std::function<void(std::uint16_t, std::string_view)> send_management;
  int board_number = 0;  // set by the board it runs on

  // The board hands over its memory (the monitor loads, dumps and runs it).
  virtual void attach_memory(Memory& /*memory*/) {}
  virtual void on_reset(std::int64_t now_ms) = 0;  // reset line or power-on
  virtual void on_abort(std::int64_t now_ms) = 0;  // abort line pulsed
  virtual void on_input(std::string_view bytes, std::int64_t now_ms) = 0;
  // A load from the download tools ended: cmd 3 (done) or 7 (start at address).
  virtual void on_load_done(std::uint32_t cmd, std::uint32_t address, std::int64_t now_ms) = 0;
  virtual bool wants_input() const = 0;
  // Time-driven work (a delayed sign-on, a running program).
  virtual void step(std::int64_t /*now_ms*/) {}
  // Milliseconds until step() has something to do, -1: nothing.
  virtual int next_event_ms(std::int64_t /*now_ms*/) const { return -1; }
};

}  // namespace sim
