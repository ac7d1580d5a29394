// The board's processor: a 32-bit 68000-family core executed by the Unicorn
// CPU emulator straight over the board's RAM. The monitor owns the exception
// vectors: a vector that still points into the monitor's entry area
// (kMonitorEntry + 4 * vector, outside RAM) stops the program and is
// reported; a vector the program has pointed into RAM is taken as the
// processor would (format-0 frame on the supervisor stack, handler run).
//
// Memory map: RAM from 0 (1 MiB by default), the vector table at VBR (0 after
// reset), everything else is empty and answers with a bus error.
// Unicorn shows only D0-D7, A0-A7, PC and SR; VBR, SFC and DFC live here and
// MOVEC is carried out here, USP and SSP are reached by switching SR's S bit.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/memory.h"

struct uc_struct;

namespace sim {

constexpr std::uint32_t kMonitorEntry = 0xFFF00000;  // the monitor's vector targets
constexpr std::uint32_t kResetPc = 0x00001000;
constexpr std::uint32_t kResetUsp = 0x000F0000;

struct Regs {
  std::uint32_t pc = kResetPc, sr = 0x2700, vbr = 0, sfc = 5, dfc = 5;
  std::uint32_t usp = kResetUsp, ssp = 0;
  std::uint32_t d[8]{}, a[8]{};  // a[7] is the active stack pointer
};

// Exception vector numbers the monitor names.
enum Vector : int {
  kVecBusError = 2,
  kVecAddressError = 3,
  kVecIllegal = 4,
  kVecZeroDivide = 5,
  kVecChk = 6,
  kVecTrapv = 7,
  kVecPrivilege = 8,
  kVecTrace = 9,
  kVecLineA = 10,
  kVecLineF = 11,
  kVecTrap0 = 32,
};

enum class Stop {
  Budget,      // the instruction budget of this run is spent
  Breakpoint,  // the next instruction is at a breakpoint (not executed)
  Exception,   // an exception the monitor takes (vector, pc, fault_address)
  Failed,      // the emulator refused to run
};

struct RunResult {
  Stop why = Stop::Budget;
  int vector = 0;
  std::uint32_t pc = 0;             // where the program stands (trap: behind it)
  std::uint32_t fault_address = 0;  // bus error: the address accessed
  long executed = 0;
};

// The reset state: supervisor mode, SSP at the top of RAM; the vector table
// at 0 is filled with the monitor's entries.
Regs reset_state(Memory& mem);

class Cpu {
 public:
  explicit Cpu(Memory& memory);
  ~Cpu();
  Cpu(const Cpu&) = delete;
  Cpu& operator=(const Cpu&) = delete;

  bool ok() const { return uc_ != nullptr; }
  Regs regs();
  void set_regs(const Regs& r);

  // Runs at most max_instructions from the current PC. Stops before an
  // instruction at one of the breakpoints, except the very first one when
  // skip_first_breakpoint is set (resuming from a breakpoint).
  RunResult run(long max_instructions, const std::vector<std::uint32_t>& breakpoints,
                bool skip_first_breakpoint);

 private:
  friend struct CpuHooks;
  void interrupt(std::uint32_t number);
  // Takes vector through the program's own handler; false when the monitor
  // takes it (or the frame cannot be written).
  bool take_exception(int vector, std::uint32_t return_pc);
  void rte();
  // MOVEC at address: left to the core (user mode: privilege violation),
  // done here, or an illegal instruction (a control register it lacks).
  enum class Movec { Core, Done, Illegal };
  Movec movec(std::uint32_t address);
  // Whether the bytes at pc differ from those its block was translated from.
  bool stale(std::uint32_t pc) const;
  bool open_engine();
  // uc_emu_start, with a crash of the emulator (abort, fault) caught:
  // false then, and the engine must be renewed.
  bool emu_start(std::uint32_t start, std::uint64_t until, int* err);
  void renew_engine();
  std::uint32_t reg(int id);
  void set_reg(int id, std::uint32_t v);
  std::uint32_t other_sp(bool want_supervisor);
  void set_sp(bool supervisor, std::uint32_t v);

  Memory& mem_;
  uc_struct* uc_ = nullptr;
  std::uint32_t vbr_ = 0, sfc_ = 5, dfc_ = 5, cacr_ = 0, caar_ = 0, msp_ = 0;

  // State of the current run, seen by the hooks.
  long count_ = 0, budget_ = 0;
  const std::vector<std::uint32_t>* breakpoints_ = nullptr;
  bool skip_first_ = false;
  bool stopped_ = false;
  RunResult result_;
  std::uint32_t fault_address_ = 0;
  bool faulted_ = false;
  // The block being run and its bytes when it was entered.
  std::uint32_t block_start_ = 0;
  std::vector<std::uint8_t> block_bytes_;
  std::uint64_t seen_writes_ = ~0ull;
  int careful_ = 0;
  std::uint32_t careful_pc_ = 0;
};

}  // namespace sim
