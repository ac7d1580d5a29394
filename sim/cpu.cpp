// The processor over Unicorn: exceptions, RTE and MOVEC are handled here so
// that the monitor sees every exception and the control registers are ours.
#include "sim/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <iterator>

#include "sim/disasm.h"

namespace sim {
namespace {
constexpr std::uint32_t kSrSupervisor = 0x2000;
constexpr std::uint32_t kSrTrace = 0xC000;
constexpr std::uint32_t kSrMaster = 0x1000;  // no master stack on this core
constexpr std::uint32_t kCcrBits = 0x1F;     // X N Z V C
// Unicorn's exception numbers beyond the vectors.
constexpr std::uint32_t kExcpRte = 0x100;
constexpr std::uint16_t kMovecToReg = 0x4E7A, kMovecFromReg = 0x4E7B;
constexpr std::uint16_t kBkpt = 0x4848, kBkptMask = 0xFFF8;
// MOVEC control register numbers.
constexpr std::uint16_t kCtlSfc = 0x000, kCtlDfc = 0x001, kCtlCacr = 0x002;
constexpr std::uint16_t kCtlUsp = 0x800, kCtlVbr = 0x801, kCtlCaar = 0x802, kCtlMsp = 0x803, kCtlIsp = 0x804;
constexpr std::uint32_t kCacrBits = 0x3;  // enable, freeze
constexpr int kCarefulSteps = 64;  // single-translated instructions after a crash
// A page outside RAM, mapped only while the CCR is read there.
constexpr std::uint32_t kProbePage = 0xFFFFE000, kProbePageSize = 0x1000;
constexpr std::uint8_t kProbeCode[] = {0x42, 0xC0, 0x4E, 0x71};  // MOVE CCR,D0; NOP
// An exit no program reaches (outside RAM), so the exit list is never empty.
constexpr std::uint64_t kNoExit = kProbePage + 0x800;

bool special_word(std::uint8_t hi, std::uint8_t lo) {
  return (hi == 0x4E && (lo == 0x7A || lo == 0x7B)) || (hi == 0x48 && (lo & 0xF8) == 0x48);
}
}  // namespace

struct CpuHooks {
  // A block is about to run: the only check on the way of the program.
  static void block(uc_engine* uc, std::uint64_t address, std::uint32_t size, void* self) {
    auto& c = *static_cast<Cpu*>(self);
    if (c.probing_) return;
    // A stop asked for from the exception hook does not always hold (a PC
    // written there restarts the loop): ask again before anything runs.
    if (c.stopped_ || (c.step_ ? c.blocks_++ > 0 : c.spent_ >= c.budget_)) {
      c.stopped_ = true;
      uc_emu_stop(uc);
      return;
    }
    if (address & 1) {  // the core fetches words: an odd PC is an address error
      c.pending_vector_ = kVecAddressError;
      c.pending_pc_ = std::uint32_t(address);
      c.stopped_ = true;
      uc_emu_stop(uc);
      return;
    }
    c.spent_ += (size + 1) / 2;  // at most this many instructions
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
  std::uint32_t lo, hi;
  mem_.take_written(lo, hi);
  find_special(0, mem_.size());
  open_engine();
}

bool Cpu::open_engine() {
  uc_engine* uc = nullptr;
  if (uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc) != UC_ERR_OK) return false;
  uc_hook h;
  if (uc_ctl_set_cpu_model(uc, UC_CPU_M68K_M68020) != UC_ERR_OK || uc_ctl_exits_enable(uc) != UC_ERR_OK ||
      uc_mem_map_ptr(uc, 0, mem_.size() & ~0xFFFu, UC_PROT_ALL, mem_.data()) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(&CpuHooks::block), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(&CpuHooks::interrupt), this, 1, 0) != UC_ERR_OK ||
      uc_hook_add(uc, &h, UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(&CpuHooks::unmapped), this, 1, 0) !=
          UC_ERR_OK) {
    uc_close(uc);
    return false;
  }
  uc_ = uc;
  exits_.clear();
  set_exits(1, 1);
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

// The crash handlers, for the length of one run: the program's own
// handlers stay in place the rest of the time.
struct CrashGuard {
  struct sigaction old[std::size(kFatalSignals)];
  CrashGuard() {
    struct sigaction sa {};
    sa.sa_handler = emulator_died;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_NODEFER;  // the mask is the same after the jump out
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &old[i]);
  }
  ~CrashGuard() {
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &old[i], nullptr);
  }
};
}  // namespace

bool Cpu::emu_start(std::uint32_t start, int* err) {
  sigjmp_buf here;
  escape = &here;
  volatile bool alive = true;
  if (sigsetjmp(here, 0) == 0)
    *err = int(uc_emu_start(uc_, start, 0, 0, 0));
  else
    alive = false;
  escape = nullptr;
  return alive;
}

void Cpu::renew_engine() {
  // The registers live in the engine's CPU state, which its crash left
  // readable (the lazily kept CCR is lost with it); the rest (VBR, SFC,
  // DFC, caches) is ours.
  Regs r;
  r.pc = reg(UC_M68K_REG_PC);
  r.sr = reg(UC_M68K_REG_SR) & 0xFFFF;
  for (int i = 0; i < 8; ++i) {
    r.d[i] = reg(UC_M68K_REG_D0 + i);
    r.a[i] = reg(UC_M68K_REG_A0 + i);
  }
  const bool s = r.sr & kSrSupervisor;
  (s ? r.ssp : r.usp) = r.a[7];
  set_reg(UC_M68K_REG_SR, r.sr ^ kSrSupervisor);
  (s ? r.usp : r.ssp) = reg(UC_M68K_REG_A7);
  r.vbr = vbr_;
  r.sfc = sfc_;
  r.dfc = dfc_;
  uc_engine* dead = uc_;
  uc_ = nullptr;
  sigjmp_buf here;
  escape = &here;
  if (sigsetjmp(here, 0) == 0) uc_close(dead);  // a close that fails too leaves it behind
  escape = nullptr;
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

std::uint32_t Cpu::d(int n) { return reg(UC_M68K_REG_D0 + (n & 7)); }
std::uint32_t Cpu::a(int n) { return reg(UC_M68K_REG_A0 + (n & 7)); }

std::uint32_t Cpu::sr() {
  const std::uint32_t system = reg(UC_M68K_REG_SR) & 0xFFFF & ~kCcrBits;
  if (ccr_ < 0 && uc_) {
    // The emulator's SR leaves the CCR out: MOVE CCR,D0 reads it as the
    // core holds it, on a page mapped for that alone.
    ccr_ = 0;
    const std::uint32_t d0 = reg(UC_M68K_REG_D0), pc = reg(UC_M68K_REG_PC);
    if (uc_mem_map(uc_, kProbePage, kProbePageSize, UC_PROT_ALL) == UC_ERR_OK) {
      std::uint64_t end = kProbePage + 2;
      uc_mem_write(uc_, kProbePage, kProbeCode, sizeof kProbeCode);
      uc_ctl_set_exits(uc_, &end, 1);
      probing_ = true;
      if (uc_emu_start(uc_, kProbePage, 0, 0, 0) == UC_ERR_OK) ccr_ = int(reg(UC_M68K_REG_D0) & kCcrBits);
      probing_ = false;
      uc_ctl_set_exits(uc_, exits_.data(), exits_.size());
      uc_mem_unmap(uc_, kProbePage, kProbePageSize);
      set_reg(UC_M68K_REG_D0, d0);
      set_reg(UC_M68K_REG_PC, pc);
    }
  }
  return system | std::uint32_t(ccr_ < 0 ? 0 : ccr_);
}

void Cpu::set_sr(std::uint32_t v) {
  // Written whole, SR also sets the emulator's flags (and switches stacks).
  set_reg(UC_M68K_REG_SR, v & 0xFFFF);
  ccr_ = int(v & kCcrBits);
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
  r.sr = sr();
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
  const std::uint32_t v = sr();
  set_sr(want_supervisor ? v | kSrSupervisor : v & ~kSrSupervisor);
  const std::uint32_t sp = reg(UC_M68K_REG_A7);
  set_sr(v);
  return sp;
}

void Cpu::set_sp(bool supervisor, std::uint32_t v) {
  const std::uint32_t s = sr();
  set_sr(supervisor ? s | kSrSupervisor : s & ~kSrSupervisor);
  set_reg(UC_M68K_REG_A7, v);
  set_sr(s);
}

void Cpu::set_regs(const Regs& r) {
  const std::uint32_t sr = r.sr & 0xFFFF & ~kSrMaster;
  // A7 is the active stack pointer: it wins over the USP/SSP field of that mode.
  const bool s = sr & kSrSupervisor;
  set_sr(sr & ~kSrSupervisor);
  set_reg(UC_M68K_REG_A7, s ? r.usp : r.a[7]);
  set_sr(sr | kSrSupervisor);
  set_reg(UC_M68K_REG_A7, s ? r.a[7] : r.ssp);
  set_sr(sr);
  for (int i = 0; i < 8; ++i) {
    set_reg(UC_M68K_REG_D0 + i, r.d[i]);
    if (i < 7) set_reg(UC_M68K_REG_A0 + i, r.a[i]);
  }
  set_reg(UC_M68K_REG_PC, r.pc);
  vbr_ = r.vbr;
  sfc_ = r.sfc & 7;
  dfc_ = r.dfc & 7;
}

void Cpu::serve_trap(int vector, TrapServer server) {
  served_vector_ = vector;
  server_ = std::move(server);
}

Cpu::Movec Cpu::movec(std::uint32_t address) {
  if (!(sr() & kSrSupervisor)) return Movec::Privilege;
  const std::uint16_t op = mem_.read16(address);
  if (op != kMovecToReg && op != kMovecFromReg) return Movec::Illegal;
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
  set_reg(UC_M68K_REG_PC, address + 4);
  return Movec::Done;
}

void Cpu::find_special(std::uint32_t lo, std::uint32_t hi) {
  lo &= ~1u;
  hi = std::min(hi, mem_.size());
  std::erase_if(specials_, [&](std::uint32_t a) { return a + 1 >= lo && a < hi; });
  const std::uint8_t* p = mem_.data();
  std::vector<std::uint32_t> found;
  for (std::uint32_t a = lo; a + 1 < hi; a += 2) {
    if ((a & 7) == 0 && a + 8 <= hi) {
      std::uint64_t eight;
      std::memcpy(&eight, p + a, 8);
      if (eight == 0) {  // most of RAM: nothing to see
        a += 6;
        continue;
      }
    }
    if (special_word(p[a], p[a + 1])) found.push_back(a);
  }
  if (found.empty()) return;
  specials_.insert(specials_.end(), found.begin(), found.end());
  std::sort(specials_.begin(), specials_.end());
}

bool Cpu::special(std::uint32_t pc) const {
  return std::binary_search(specials_.begin(), specials_.end(), pc) && special_word(mem_.read8(pc), mem_.read8(pc + 1));
}

void Cpu::look_at_written_code() {
  std::uint32_t lo, hi;
  if (!mem_.take_written(lo, hi)) return;
  // The monitor and the loads write RAM behind the emulator's back: code
  // translated before must not outlive the bytes it came from.
  uc_ctl_remove_cache(uc_, lo, hi);
  find_special(lo, hi);
}

void Cpu::set_exits(std::uint32_t skip, std::uint32_t extra) {
  std::vector<std::uint64_t> want;
  want.reserve(breakpoints_.size() + specials_.size() + 2);
  for (std::uint32_t b : breakpoints_) want.push_back(b);
  for (std::uint32_t s : specials_) want.push_back(s);
  if (!(extra & 1)) want.push_back(extra);
  want.push_back(kNoExit);
  std::sort(want.begin(), want.end());
  want.erase(std::unique(want.begin(), want.end()), want.end());
  if (!(skip & 1)) std::erase(want, std::uint64_t(skip));
  if (want == exits_) return;
  // Blocks translated before end where the old exits were (or run over a
  // new one): translate again around every exit that changed.
  std::vector<std::uint64_t> changed;
  std::set_symmetric_difference(want.begin(), want.end(), exits_.begin(), exits_.end(), std::back_inserter(changed));
  for (std::uint64_t e : changed) uc_ctl_remove_cache(uc_, e ? e - 1 : 0, e + 2);
  exits_ = std::move(want);
  uc_ctl_set_exits(uc_, exits_.data(), exits_.size());
}

bool Cpu::program_handles(int vector) const {
  const std::uint32_t entry = vbr_ + 4u * std::uint32_t(vector);
  return mem_.contains(entry, 4) && mem_.contains(mem_.read32(entry), 2);
}

bool Cpu::take_exception(int vector, std::uint32_t return_pc) {
  if (!program_handles(vector)) return false;  // still the monitor's (or nowhere): the monitor takes it
  const std::uint32_t handler = mem_.read32(vbr_ + 4u * std::uint32_t(vector));
  const std::uint32_t old = sr();
  set_sr((old | kSrSupervisor) & ~kSrTrace);
  const std::uint32_t sp = reg(UC_M68K_REG_A7) - 8;
  if (!mem_.contains(sp, 8)) {
    set_sr(old);
    return false;
  }
  mem_.write16(sp, std::uint16_t(old));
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
    pending_vector_ = 14;  // format error
    pending_pc_ = pc;
    stopped_ = true;
    uc_emu_stop(uc_);
    return;
  }
  const std::uint16_t sr = mem_.read16(sp);
  const std::uint32_t new_pc = mem_.read32(sp + 2);
  set_reg(UC_M68K_REG_A7, sp + frame);
  set_reg(UC_M68K_REG_SR, sr & ~kSrMaster);  // the flags too, from the frame
  set_reg(UC_M68K_REG_PC, new_pc);
}

void Cpu::interrupt(std::uint32_t number) {
  if (probing_ || stopped_) return;
  if (number == kExcpRte) return rte();
  const std::uint32_t pc = reg(UC_M68K_REG_PC);
  const int vector = int(number & 0xFF);
  std::uint32_t return_pc = pc;
  if (vector >= kVecTrap0 && vector < kVecTrap0 + 16) return_pc = pc + 2;
  else if (vector == kVecZeroDivide || vector == kVecChk || vector == kVecTrapv)
    return_pc = pc + disassemble(mem_, pc).length;
  set_reg(UC_M68K_REG_PC, return_pc);
  if (vector == served_vector_ && server_ && !program_handles(vector) && server_()) {
    if (end_slice_) {
      stopped_ = true;
      uc_emu_stop(uc_);
    }
    return;
  }
  // Taken outside the emulator, where the CCR for the frame can be read.
  pending_vector_ = vector;
  pending_pc_ = return_pc;
  stopped_ = true;
  uc_emu_stop(uc_);
}

RunResult Cpu::run(long max_instructions, const std::vector<std::uint32_t>& breakpoints, bool skip_first_breakpoint) {
  if (!uc_) return RunResult{Stop::Failed, 0, 0, 0, 0};
  breakpoints_ = breakpoints;
  std::sort(breakpoints_.begin(), breakpoints_.end());
  look_at_written_code();
  const CrashGuard guard;
  const bool single = max_instructions <= 1;
  long executed = 0;
  bool pass = skip_first_breakpoint;
  auto result = [&](Stop why, int vector, std::uint32_t pc, std::uint32_t fault = 0) {
    return RunResult{why, vector, pc, fault, executed};
  };
  // An exception the monitor may not have to see: true when the program's
  // handler takes it and the run goes on.
  for (;;) {
    const std::uint32_t pc = reg(UC_M68K_REG_PC);
    if (!mem_.contains(pc, 2)) {
      // Nothing to fetch there (the emulator stops before such a block).
      if (take_exception(kVecBusError, pc)) {
        if (single) return result(Stop::Budget, 0, reg(UC_M68K_REG_PC));
        pass = false;
        continue;
      }
      return result(Stop::Exception, kVecBusError, pc, pc);
    }
    if (!pass && std::binary_search(breakpoints_.begin(), breakpoints_.end(), pc))
      return result(Stop::Breakpoint, 0, pc);
    if (special(pc)) {
      // MOVEC is done here; BKPT has no breakpoint hardware to answer its
      // acknowledge cycle, so the processor takes it as illegal.
      const bool bkpt = (mem_.read16(pc) & kBkptMask) == kBkpt;
      const Movec m = bkpt ? Movec::Illegal : movec(pc);
      ++executed;
      pass = false;
      if (m != Movec::Done) {
        const int vector = m == Movec::Illegal ? kVecIllegal : kVecPrivilege;
        if (!take_exception(vector, pc)) return result(Stop::Exception, vector, pc);
      }
      if (single || executed >= max_instructions) return result(Stop::Budget, 0, reg(UC_M68K_REG_PC));
      continue;
    }
    if (!single && executed >= max_instructions) return result(Stop::Budget, 0, pc);
    // One instruction at a time: a trace step, or after a crash of the
    // emulator until the instruction it cannot take is found.
    const bool one = single || careful_ > 0;
    const bool at_exit = std::binary_search(breakpoints_.begin(), breakpoints_.end(), pc) ||
                         std::binary_search(specials_.begin(), specials_.end(), pc);
    set_exits(at_exit ? pc : 1, one ? pc + std::max(2u, disassemble(mem_, pc).length) : 1);
    spent_ = 0;
    budget_ = one ? 1 : max_instructions - executed;
    step_ = one || at_exit;  // an exit passed over is set again at the next block
    blocks_ = 0;
    stopped_ = false;
    end_slice_ = false;
    pending_vector_ = -1;
    faulted_ = false;
    ccr_ = -1;
    pass = false;
    int err = UC_ERR_OK;
    if (!emu_start(pc, &err)) {
      const std::uint32_t at = reg(UC_M68K_REG_PC);
      renew_engine();
      if (!uc_) return result(Stop::Failed, 0, at);
      if (!(careful_ && at == careful_pc_)) {
        careful_ = kCarefulSteps;
        careful_pc_ = at;
        continue;
      }
      // The processor traps on what the emulator could not take: a
      // coprocessor word (none is fitted) or an illegal instruction.
      careful_ = 0;
      const int vector = (mem_.read16(at) & 0xF000) == 0xF000 ? kVecLineF : kVecIllegal;
      set_reg(UC_M68K_REG_PC, at);
      if (take_exception(vector, at)) continue;
      return result(Stop::Exception, vector, at);
    }
    if (careful_) --careful_;
    executed += one ? 1 : std::max(1L, spent_);
    if (faulted_) {
      // Bus error: the access went outside RAM. Unicorn leaves PC at the
      // instruction that made it.
      const std::uint32_t at = reg(UC_M68K_REG_PC);
      if (!take_exception(kVecBusError, at)) return result(Stop::Exception, kVecBusError, at, fault_address_);
      if (single) return result(Stop::Budget, 0, reg(UC_M68K_REG_PC));
      continue;
    }
    if (pending_vector_ >= 0) {
      if (!take_exception(pending_vector_, pending_pc_)) return result(Stop::Exception, pending_vector_, pending_pc_);
      if (single) return result(Stop::Budget, 0, reg(UC_M68K_REG_PC));
      continue;
    }
    const std::uint32_t now = reg(UC_M68K_REG_PC);
    if (single || end_slice_) return result(Stop::Budget, 0, now);
    if (err != UC_ERR_OK) return result(Stop::Failed, 0, now);
    // Ended at an exit, at a block boundary, or without a reason (the
    // emulator gave back control, e.g. after a STOP instruction).
    if (now == pc && !at_exit && !stopped_) return result(Stop::Budget, 0, now);
  }
}

}  // namespace sim
