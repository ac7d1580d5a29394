// The board as gdb's target, through its monitor: registers from the
// register display (RD, and the one every stop shows) and back with RS,
// memory from MD dumps and back with MS (large writes as load blocks over
// the card), breakpoints with BR/NOBR, GO and T to run, the abort line to
// stop. While the program runs, its console text is passed on and the
// monitor's stop listing is read for the stop's reason.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "gdb/server.h"
#include "monitor/replies.h"

namespace gdb {

// Time a monitor command may take before the board counts as not answering.
constexpr int kCommandMs = 5000;
// Writes at least this long go as load blocks when the board is on the card.
constexpr std::size_t kLoadFrom = 256;

class BoardTarget : public Target {
 public:
  int read_registers(std::uint32_t (&regs)[kNumRegs]) override;
  int write_register(int n, std::uint32_t value) override;
  int read_memory(std::uint32_t address, std::uint8_t* out, std::size_t len) override;
  int write_memory(std::uint32_t address, const std::uint8_t* data, std::size_t len) override;
  int breakpoint(std::uint32_t address, bool insert) override;
  int resume(bool step) override;
  void interrupt() override;
  int monitor_command(std::string_view cmd, std::string& out) override;
  void kill() override;

  bool running() const { return running_; }
  // While the program runs: the console text that came since the last
  // call, in `output`; true when the program stopped (its reason in stop).
  bool poll(std::string& output, Stop& stop);
  // Waits (bounded) for the program to stop after an abort: a new gdb
  // finds the board stopped.
  bool stop_now(Stop& stop);
  // The reason of a stop, read from the monitor's stop listing (public for tests).
  static Stop stop_of(const std::vector<std::string>& lines, bool step);
  // The last failure, for the message of an E reply.
  const std::string& error() const { return error_; }
  // Told when the board's link was opened again (a restarted ternasim, a
  // serial line back).
  void (*link_back)() = nullptr;

 private:
  // The link is up, or was opened again just now; false with error_ set.
  bool link_ready();
  int run(std::string_view cmd, std::vector<std::string>& lines);
  bool load(std::uint32_t address, const std::uint8_t* data, std::size_t len);

  mon::Registers regs_;
  bool regs_valid_ = false;
  bool running_ = false;
  bool stepping_ = false;
  bool skip_effective_ = false;  // GO's "Effective address" line is still to come
  bool holding_ = false;         // the stop listing may have begun: text held back
  std::size_t passed_ = 0;       // dialogue text already passed on or held
  std::string error_;
};

// Maps an exception name of the monitor's notice to gdb's signal.
int signal_of(std::string_view exception);

}  // namespace gdb
