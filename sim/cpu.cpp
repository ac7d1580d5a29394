// The processor over Unicorn: exceptions, RTE and MOVEC are handled here so
// that the monitor sees every exception and the control registers are ours.
#include "sim/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>

#include "sim/disasm.h"

namespace sim {
namespace {
constexpr std::uint32_t kSrSupervisor = 0x2000;
constexpr std::uint32_t kSrTrace = 0xC000;
constexpr std::uint32_t kSrMaster = 0x1000;  // no master stack on this core
// Unicorn's exception numbers beyond the vectors.
constexpr std::uint32_t kExcpRte = 0x100;
constexpr std::uint16_t kMovecToReg = 0x4E7A, kMovecFromReg = 0x4E7B;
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
    ++c.count_;
    if (pc & 1) {  // the core fetches words: an odd PC is an address error
      c.interrupt(kVecAddressError);
      if (c.stopped_) uc_emu_stop(c.uc_);
      return;
    }
    const std::uint16_t op = c.mem_.read16(pc);
    if ((op == kMovecToReg || op == kMovecFromReg) && c.movec(pc)) {
      std::uint32_t next = pc + 4;
      uc_reg_write(c.uc_, UC_M68K_REG_PC, &next);
    }
  }
  static void interrupt(uc_engine*, std::uint32_t number, void* self) { static_cast<Cpu*>(self)->interrupt(number); }
  static bool unmapped(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t, void* self) {
    auto& c = *static_cast<Cpu*>(self);
    c.faulted_ = true;
    c.fault_address_ = std::uint32_t(address);
    return false;
  }
};

Cpu::Cpu(Memory& memory) : mem_(memory) {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc) != UC_ERR_OK) return;
  uc_hook h;
  if (uc_ctl_set_cpu_model(uc, UC_CPU_M68K_M68020) != UC_ERR_OK ||
      uc_mem_map_ptr(uc, 0, mem_.size() & ~0xFFFu, UC_PROT_ALL, mem_.data()) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(&CpuHooks::code), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&CpuHooks::interrupt), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(&CpuHooks::unmapped), this, 1, 0) !=
          UC_ERR_OK) {
    uc_close(uc);
    return;
  }
  uc_ = uc;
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

bool Cpu::movec(std::uint32_t address) {
  if (!(reg(UC_M68K_REG_SR) & kSrSupervisor)) return false;  // the core raises a privilege violation
  const std::uint16_t op = mem_.read16(address);
  const std::uint16_t ext = mem_.read16(address + 2);
  const int gp = (ext & 0x8000 ? UC_M68K_REG_A0 : UC_M68K_REG_D0) + (ext >> 12 & 7);
  const std::uint16_t ctl = ext & 0x0FFF;
  if (ctl != 0x000 && ctl != 0x001 && ctl != 0x800 && ctl != 0x801) return false;  // left to the core
  if (op == kMovecToReg) {
    std::uint32_t v = ctl == 0x000 ? sfc_ : ctl == 0x001 ? dfc_ : ctl == 0x801 ? vbr_ : other_sp(false);
    set_reg(gp, v);
  } else {
    const std::uint32_t v = reg(gp);
    if (ctl == 0x000) sfc_ = v & 7;
    else if (ctl == 0x001) dfc_ = v & 7;
    else if (ctl == 0x801) vbr_ = v;
    else set_sp(false, v);
  }
  return true;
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
  for (;;) {
    stopped_ = false;
    faulted_ = false;
    result_ = RunResult{};
    const std::uint32_t start = reg(UC_M68K_REG_PC);
    const uc_err err = uc_emu_start(uc_, start, 0xFFFFFFFFull, 0, 0);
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
