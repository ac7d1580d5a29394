// The processor over Unicorn: exceptions, RTE and MOVEC are handled here so
// that the monitor sees every exception and the control registers are ours.
#include "sim/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <iterator>
#include <cstring>

#include "sim/disasm.h"

namespace sim {
namespace {
constexpr std::uint32_t kSrSupervisor = 0x2000;
constexpr std::uint32_t kSrTrace = 0xC000;
constexpr std::uint32_t kSrMaster = 0x1000;  // no master stack on this core
// Unicorn's exception numbers beyond the vectors.
constexpr std::uint32_t kExcpRte = 0x100;
constexpr std::uint16_t kMovecToReg = 0x4E7A, kMovecFromReg = 0x4E7B;
constexpr std::uint16_t kBkpt = 0x4848, kBkptMask = 0xFFF8;
// MOVEC control register numbers.
constexpr std::uint16_t kCtlSfc = 0x000, kCtlDfc = 0x001, kCtlCacr = 0x002;
constexpr std::uint16_t kCtlUsp = 0x800, kCtlVbr = 0x801, kCtlCaar = 0x802, kCtlMsp = 0x803, kCtlIsp = 0x804;
constexpr std::uint32_t kCacrBits = 0x3;  // enable, freeze
constexpr std::size_t kLongestInstruction = 22;  // bytes, on a 68020
constexpr int kCarefulSteps = 64;  // single-translated instructions after a crash
}  // namespace

struct CpuHooks {
  static void code(uc_engine*, std::uint64_t address, std::uint32_t, void* self) {
    auto& c = *static_cast<Cpu*>(self);
    if (c.stopped_) {
      // A stop asked for from the exception hook does not always hold (a PC
      // written there restarts the loop): ask again before anything runs.
      uc_emu_stop(c.uc_);
      return;
    }
    const auto pc = std::uint32_t(address);
    const bool first = c.count_ == 0;
    if (c.count_ >= c.budget_) {
      c.result_.why = Stop::Budget;
      c.stopped_ = true;
    } else if (!(first && c.skip_first_) && c.breakpoints_ &&
               std::find(c.breakpoints_->begin(), c.breakpoints_->end(), pc) != c.breakpoints_->end()) {
      c.result_.why = Stop::Breakpoint;
      c.stopped_ = true;
    }
    if (c.stopped_) {
      c.result_.pc = pc;
      uc_emu_stop(c.uc_);
      return;
    }
    if (c.stale(pc)) {
      // The program wrote over code of the block that runs: translate
      // again from here (the emulator would run the old bytes).
      uc_ctl_remove_cache(c.uc_, pc, c.block_start_ + std::uint32_t(c.block_bytes_.size()));
      c.block_bytes_.clear();
      uc_reg_write(c.uc_, UC_M68K_REG_PC, &pc);
      return;
    }
    ++c.count_;
    if (pc & 1) {  // the core fetches words: an odd PC is an address error
      c.interrupt(kVecAddressError);
      if (c.stopped_) uc_emu_stop(c.uc_);
      return;
    }
    const std::uint16_t op = c.mem_.read16(pc);
    if ((op & kBkptMask) == kBkpt) {
      // No breakpoint hardware answers the acknowledge cycle, so the
      // processor takes it as an illegal instruction (the emulator would
      // wait for ever).
      c.interrupt(kVecIllegal);
      if (c.stopped_) uc_emu_stop(c.uc_);
      return;
    }
    if (op == kMovecToReg || op == kMovecFromReg) {
      switch (c.movec(pc)) {
        case Cpu::Movec::Core: break;
        case Cpu::Movec::Done: {
          std::uint32_t next = pc + 4;
          uc_reg_write(c.uc_, UC_M68K_REG_PC, &next);
          break;
        }
        case Cpu::Movec::Illegal:
          // A control register this processor lacks: the emulator would
          // abort on it, the processor traps.
          c.interrupt(kVecIllegal);
          if (c.stopped_) uc_emu_stop(c.uc_);
          break;
      }
    }
  }
  // A block is about to run: keep the bytes it was translated from.
  static void block(uc_engine*, std::uint64_t address, std::uint32_t size, void* self) {
    auto& c = *static_cast<Cpu*>(self);
    c.block_start_ = std::uint32_t(address);
    c.block_bytes_.assign(c.mem_.data() + std::min<std::uint64_t>(address, c.mem_.size()),
                          c.mem_.data() + std::min<std::uint64_t>(address + size, c.mem_.size()));
  }
  static void interrupt(uc_engine*, std::uint32_t number, void* self) { static_cast<Cpu*>(self)->interrupt(number); }
  static bool unmapped(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t, void* self) {
    auto& c = *static_cast<Cpu*>(self);
    c.faulted_ = true;
    c.fault_address_ = std::uint32_t(address);
    return false;
  }
};

Cpu::Cpu(Memory& memory) : mem_(memory) { open_engine(); }

bool Cpu::open_engine() {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc) != UC_ERR_OK) return false;
  uc_hook h;
  if (uc_ctl_set_cpu_model(uc, UC_CPU_M68K_M68020) != UC_ERR_OK ||
      uc_mem_map_ptr(uc, 0, mem_.size() & ~0xFFFu, UC_PROT_ALL, mem_.data()) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&CpuHooks::code), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(&CpuHooks::block), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&CpuHooks::interrupt), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(&CpuHooks::unmapped), this, 1, 0) !=
          UC_ERR_OK) {
    uc_close(uc);
    return false;
  }
  uc_ = uc;
  return true;
}

namespace {
// Where a crash of the emulator returns to, while it runs.
sigjmp_buf* escape = nullptr;
void emulator_died(int sig) {
  if (escape) siglongjmp(*escape, sig);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};
}  // namespace

bool Cpu::emu_start(std::uint32_t start, std::uint64_t until, int* err) {
  struct sigaction sa {}, old[std::size(kFatalSignals)];
  sa.sa_handler = emulator_died;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_NODEFER;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &old[i]);
  sigjmp_buf here;
  escape = &here;
  volatile bool alive = true;
  if (sigsetjmp(here, 1) == 0)
    *err = int(uc_emu_start(uc_, start, until, 0, 0));
  else
    alive = false;
  escape = nullptr;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &old[i], nullptr);
  return alive;
}

void Cpu::renew_engine() {
  // The registers live in the engine's CPU state, which its crash left
  // readable; the rest (VBR, SFC, DFC, caches) is ours.
  const Regs r = regs();
  uc_engine* dead = uc_;
  uc_ = nullptr;
  sigjmp_buf here;
  escape = &here;
  if (sigsetjmp(here, 1) == 0) uc_close(dead);  // a close that fails too leaves it behind
  escape = nullptr;
  block_bytes_.clear();
  seen_writes_ = ~0ull;
  if (open_engine()) set_regs(r);
}

Cpu::~Cpu() {
  if (uc_) uc_close(uc_);
}

std::uint32_t Cpu::reg(int id) {
  std::uint32_t v = 0;
  if (uc_) uc_reg_read(uc_, id, &v);
  return v;
}

void Cpu::set_reg(int id, std::uint32_t v) {
  if (uc_) uc_reg_write(uc_, id, &v);
}

Regs reset_state(Memory& mem) {
  Regs r;
  r.ssp = mem.size();
  r.a[7] = r.ssp;
  // Vector table: initial SSP and PC, then the monitor's entries.
  mem.write32(0, r.ssp);
  mem.write32(4, kMonitorEntry + 4);
  for (std::uint32_t v = 2; v < 256; ++v) mem.write32(v * 4, kMonitorEntry + 4 * v);
  return r;
}

Regs Cpu::regs() {
  Regs r;
  r.pc = reg(UC_M68K_REG_PC);
  r.sr = reg(UC_M68K_REG_SR) & 0xFFFF;
  r.vbr = vbr_;
  r.sfc = sfc_;
  r.dfc = dfc_;
  for (int i = 0; i < 8; ++i) {
    r.d[i] = reg(UC_M68K_REG_D0 + i);
    r.a[i] = reg(UC_M68K_REG_A0 + i);
  }
  const bool s = r.sr & kSrSupervisor;
  (s ? r.ssp : r.usp) = r.a[7];
  (s ? r.usp : r.ssp) = other_sp(!s);
  return r;
}

std::uint32_t Cpu::other_sp(bool want_supervisor) {
  const std::uint32_t sr = reg(UC_M68K_REG_SR);
  set_reg(UC_M68K_REG_SR, want_supervisor ? sr | kSrSupervisor : sr & ~kSrSupervisor);
  const std::uint32_t v = reg(UC_M68K_REG_A7);
  set_reg(UC_M68K_REG_SR, sr);
  return v;
}

void Cpu::set_sp(bool supervisor, std::uint32_t v) {
  const std::uint32_t sr = reg(UC_M68K_REG_SR);
  set_reg(UC_M68K_REG_SR, supervisor ? sr | kSrSupervisor : sr & ~kSrSupervisor);
  set_reg(UC_M68K_REG_A7, v);
  set_reg(UC_M68K_REG_SR, sr);
}

void Cpu::set_regs(const Regs& r) {
  const std::uint32_t sr = r.sr & 0xFFFF & ~kSrMaster;
  // A7 is the active stack pointer: it wins over the USP/SSP field of that mode.
  const bool s = sr & kSrSupervisor;
  set_reg(UC_M68K_REG_SR, sr & ~kSrSupervisor);
  set_reg(UC_M68K_REG_A7, s ? r.usp : r.a[7]);
  set_reg(UC_M68K_REG_SR, sr | kSrSupervisor);
  set_reg(UC_M68K_REG_A7, s ? r.a[7] : r.ssp);
  set_reg(UC_M68K_REG_SR, sr);
  for (int i = 0; i < 8; ++i) {
    set_reg(UC_M68K_REG_D0 + i, r.d[i]);
    if (i < 7) set_reg(UC_M68K_REG_A0 + i, r.a[i]);
  }
  set_reg(UC_M68K_REG_PC, r.pc);
  vbr_ = r.vbr;
  sfc_ = r.sfc & 7;
  dfc_ = r.dfc & 7;
}

Cpu::Movec Cpu::movec(std::uint32_t address) {
  if (!(reg(UC_M68K_REG_SR) & kSrSupervisor)) return Movec::Core;  // the core raises a privilege violation
  const std::uint16_t op = mem_.read16(address);
  const std::uint16_t ext = mem_.read16(address + 2);
  const int gp = (ext & 0x8000 ? UC_M68K_REG_A0 : UC_M68K_REG_D0) + (ext >> 12 & 7);
  const std::uint16_t ctl = ext & 0x0FFF;
  // The control registers of a 68020. There is no master mode (M stays
  // clear), so the interrupt stack pointer is the supervisor stack pointer.
  std::uint32_t* plain = nullptr;
  switch (ctl) {
    case kCtlSfc: case kCtlDfc: case kCtlCacr: case kCtlCaar: case kCtlMsp:
      plain = ctl == kCtlSfc ? &sfc_ : ctl == kCtlDfc ? &dfc_ : ctl == kCtlCacr ? &cacr_ : ctl == kCtlCaar ? &caar_ : &msp_;
      break;
    case kCtlUsp: case kCtlVbr: case kCtlIsp: break;
    default: return Movec::Illegal;
  }
  if (op == kMovecToReg) {
    std::uint32_t v = plain ? *plain : ctl == kCtlVbr ? vbr_ : ctl == kCtlUsp ? other_sp(false) : reg(UC_M68K_REG_A7);
    set_reg(gp, v);
  } else {
    std::uint32_t v = reg(gp);
    if (ctl == kCtlSfc || ctl == kCtlDfc) v &= 7;
    if (ctl == kCtlCacr) v &= kCacrBits;  // the clear bits (2, 3) read as 0
    if (plain) *plain = v;
    else if (ctl == kCtlVbr) vbr_ = v;
    else if (ctl == kCtlUsp) set_sp(false, v);
    else set_reg(UC_M68K_REG_A7, v);  // ISP: in supervisor mode A7 is it
  }
  return Movec::Done;
}

bool Cpu::stale(std::uint32_t pc) const {
  if (pc < block_start_ || pc - block_start_ >= block_bytes_.size()) return false;
  const std::size_t off = pc - block_start_;
  const std::size_t n = std::min(kLongestInstruction, block_bytes_.size() - off);
  return std::memcmp(block_bytes_.data() + off, mem_.data() + pc, n) != 0;
}

bool Cpu::take_exception(int vector, std::uint32_t return_pc) {
  const std::uint32_t entry = vbr_ + 4u * std::uint32_t(vector);
  if (!mem_.contains(entry, 4)) return false;
  const std::uint32_t handler = mem_.read32(entry);
  if (!mem_.contains(handler, 2)) return false;  // still the monitor's (or nowhere): the monitor takes it
  const std::uint32_t sr = reg(UC_M68K_REG_SR);
  set_reg(UC_M68K_REG_SR, (sr | kSrSupervisor) & ~kSrTrace);
  const std::uint32_t sp = reg(UC_M68K_REG_A7) - 8;
  if (!mem_.contains(sp, 8)) {
    set_reg(UC_M68K_REG_SR, sr);
    return false;
  }
  mem_.write16(sp, std::uint16_t(sr));
  mem_.write32(sp + 2, return_pc);
  mem_.write16(sp + 6, std::uint16_t(vector * 4));  // format 0
  set_reg(UC_M68K_REG_A7, sp);
  set_reg(UC_M68K_REG_PC, handler);
  return true;
}

void Cpu::rte() {
  // The core only gets here in supervisor mode (RTE is privileged).
  const std::uint32_t pc = reg(UC_M68K_REG_PC);
  const std::uint32_t sp = reg(UC_M68K_REG_A7);
  const std::uint16_t format = mem_.read16(sp + 6);
  const std::uint32_t frame = (format >> 12) == 2 ? 12 : 8;
  if (!mem_.contains(sp, frame) || ((format >> 12) != 0 && (format >> 12) != 2)) {
    if (!take_exception(14, pc)) {  // format error
      result_ = RunResult{Stop::Exception, 14, pc, 0, count_};
      stopped_ = true;
      uc_emu_stop(uc_);
    }
    return;
  }
  const std::uint16_t sr = mem_.read16(sp);
  const std::uint32_t new_pc = mem_.read32(sp + 2);
  set_reg(UC_M68K_REG_A7, sp + frame);
  set_reg(UC_M68K_REG_SR, sr & ~kSrMaster);
  set_reg(UC_M68K_REG_PC, new_pc);
}

void Cpu::interrupt(std::uint32_t number) {
  if (stopped_) return;
  if (number == kExcpRte) return rte();
  const std::uint32_t pc = reg(UC_M68K_REG_PC);
  const int vector = int(number & 0xFF);
  std::uint32_t return_pc = pc;
  if (vector >= kVecTrap0 && vector < kVecTrap0 + 16) return_pc = pc + 2;
  else if (vector == kVecZeroDivide || vector == kVecChk || vector == kVecTrapv)
    return_pc = pc + disassemble(mem_, pc).length;
  if (take_exception(vector, return_pc)) return;
  // The monitor takes it: the program stands where it would go on (behind a
  // trap, at a faulting instruction).
  set_reg(UC_M68K_REG_PC, return_pc);
  result_ = RunResult{Stop::Exception, vector, return_pc, 0, count_};
  stopped_ = true;
  uc_emu_stop(uc_);
}

RunResult Cpu::run(long max_instructions, const std::vector<std::uint32_t>& breakpoints, bool skip_first_breakpoint) {
  count_ = 0;
  budget_ = max_instructions;
  breakpoints_ = &breakpoints;
  skip_first_ = skip_first_breakpoint;
  if (!uc_) return RunResult{Stop::Failed, 0, 0, 0, 0};
  // The monitor and the loads write RAM behind the emulator's back: code
  // translated in an earlier run must not outlive the bytes it came from.
  if (mem_.writes() != seen_writes_) {
    uc_ctl_remove_cache(uc_, 0, mem_.size());
    seen_writes_ = mem_.writes();
  }
  for (;;) {
    stopped_ = false;
    faulted_ = false;
    result_ = RunResult{};
    const std::uint32_t start = reg(UC_M68K_REG_PC);
    // After a crash of the emulator the instructions from there on are
    // translated one at a time, until the one it cannot take is found.
    const std::uint64_t until = careful_ ? start + std::max(2u, disassemble(mem_, start).length) : 0xFFFFFFFFull;
    int err = UC_ERR_OK;
    if (!emu_start(start, until, &err)) {
      const std::uint32_t pc = reg(UC_M68K_REG_PC);
      renew_engine();
      if (!uc_) return RunResult{Stop::Failed, 0, pc, 0, count_};
      if (!(careful_ && pc == careful_pc_)) {
        careful_ = kCarefulSteps;
        careful_pc_ = pc;
        continue;
      }
      // The processor traps on what the emulator could not take: a
      // coprocessor word (none is fitted) or an illegal instruction.
      careful_ = 0;
      const int vector = (mem_.read16(pc) & 0xF000) == 0xF000 ? kVecLineF : kVecIllegal;
      set_reg(UC_M68K_REG_PC, pc);
      if (take_exception(vector, pc)) continue;
      return RunResult{Stop::Exception, vector, pc, 0, count_};
    }
    if (careful_) --careful_;
    if (faulted_) {
      // Bus error: the access went outside RAM. Unicorn leaves PC at the
      // instruction that made it.
      const std::uint32_t pc = reg(UC_M68K_REG_PC);
      if (count_ < budget_ && take_exception(kVecBusError, pc)) {
        skip_first_ = false;
        continue;
      }
      return RunResult{Stop::Exception, kVecBusError, pc, fault_address_, count_};
    }
    if (stopped_) {
      result_.executed = count_;
      return result_;
    }
    if (err != UC_ERR_OK) return RunResult{Stop::Failed, 0, reg(UC_M68K_REG_PC), 0, count_};
    // Ended without a reason (the emulator gave back control, e.g. after a
    // STOP instruction): go on while the budget lasts.
    if (count_ >= budget_ || reg(UC_M68K_REG_PC) == start) return RunResult{Stop::Budget, 0, reg(UC_M68K_REG_PC), 0, count_};
    skip_first_ = false;
  }
}

}  // namespace sim
