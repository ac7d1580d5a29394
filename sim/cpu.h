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
//
// Speed and exact flags: nothing is hooked per instruction. The emulator
// keeps the condition codes lazily and settles them only where a block of
// translated code ends, so every stop is made at a block boundary: the
// instruction budget is counted per block, breakpoints and the instructions
// done here (MOVEC, BKPT) are exit addresses at which the emulator ends its
// block, and a trace step is one block of one instruction. The CCR is read
// by running MOVE CCR,D0 in the emulator itself (its register interface
// shows SR without it) and written with SR.
#pragma once
#include <cstdint>
#include <functional>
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
  // One register as it stands, also from inside a trap server.
  std::uint32_t d(int n);
  std::uint32_t a(int n);

  // Serves a trap whose vector still belongs to the monitor while the
  // program runs, without stopping it: true goes on behind the trap, false
  // stops there (Stop::Exception). The server may call end_slice().
  using TrapServer = std::function<bool()>;
  void serve_trap(int vector, TrapServer server);
  // From a trap server: the run ends behind the trap (Stop::Budget).
  void end_slice() { end_slice_ = true; }

  // Runs about max_instructions from the current PC (counted per block, so
  // a few more or less); exactly one when max_instructions is 1. Stops
  // before an instruction at one of the breakpoints, except the very first
  // one when skip_first_breakpoint is set (resuming from a breakpoint).
  RunResult run(long max_instructions, const std::vector<std::uint32_t>& breakpoints,
                bool skip_first_breakpoint);

 private:
  friend struct CpuHooks;
  void interrupt(std::uint32_t number);
  // Takes vector through the program's own handler; false when the monitor
  // takes it (or the frame cannot be written).
  bool take_exception(int vector, std::uint32_t return_pc);
  bool program_handles(int vector) const;
  void rte();
  // MOVEC at address: done here, or an illegal instruction (a control
  // register it lacks), or a privilege violation in user mode.
  enum class Movec { Done, Illegal, Privilege };
  Movec movec(std::uint32_t address);
  bool open_engine();
  // uc_emu_start, with a crash of the emulator (abort, fault) caught:
  // false then, and the engine must be renewed.
  bool emu_start(std::uint32_t start, int* err);
  void renew_engine();
  std::uint32_t reg(int id);
  void set_reg(int id, std::uint32_t v);
  std::uint32_t sr();  // with the live CCR
  void set_sr(std::uint32_t v);
  std::uint32_t other_sp(bool want_supervisor);
  void set_sp(bool supervisor, std::uint32_t v);
  // Code written by others since the last run: translated again, and its
  // MOVEC and BKPT words found.
  void look_at_written_code();
  void find_special(std::uint32_t lo, std::uint32_t hi);
  bool special(std::uint32_t pc) const;
  // Sets the exit addresses: breakpoints, special words, and extra (a
  // step's end), less skip (the breakpoint being passed).
  void set_exits(std::uint32_t skip, std::uint32_t extra);

  Memory& mem_;
  uc_struct* uc_ = nullptr;
  std::uint32_t vbr_ = 0, sfc_ = 5, dfc_ = 5, cacr_ = 0, caar_ = 0, msp_ = 0;
  int ccr_ = -1;  // the live CCR while the emulator stands, -1: not read yet

  std::vector<std::uint32_t> breakpoints_;  // sorted
  std::vector<std::uint32_t> specials_;     // sorted: MOVEC and BKPT words
  std::vector<std::uint64_t> exits_;        // sorted, as the emulator has them

  int served_vector_ = -1;
  TrapServer server_;
  bool end_slice_ = false;

  // State of the current emulator start, seen by the hooks.
  long spent_ = 0, budget_ = 0;  // instructions (a block's upper bound)
  bool step_ = false;            // stop at the second block
  int blocks_ = 0;
  bool probing_ = false;
  bool stopped_ = false;
  int pending_vector_ = -1;  // an exception taken outside the emulator
  std::uint32_t pending_pc_ = 0;
  std::uint32_t fault_address_ = 0;
  bool faulted_ = false;
  int careful_ = 0;
  std::uint32_t careful_pc_ = 0;
};

}  // namespace sim
