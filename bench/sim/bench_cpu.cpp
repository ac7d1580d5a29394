// Instructions per second of a program run by the monitor (GO, slices from
// step(), breakpoint and budget checks on every instruction), against bare
// Unicorn running the same loop with no hook at all in the same run.
//   BM_MonitorGo  counter "minstr_s" and "ratio_to_bare" (1.0 = no overhead)
//   BM_BareUnicorn counter "minstr_s"
// The loop: ADDQ.L #1,D1 / BRA back, so D1 counts half the instructions.
#include <benchmark/benchmark.h>
#include <unicorn/unicorn.h>

#include <chrono>
#include <vector>

#include "sim/monitor.h"

namespace {

double g_bare_mips = 0;

void put_loop(sim::Memory& mem) {
  mem.write16(0x1000, 0x5281);  // ADDQ.L #1,D1
  mem.write16(0x1002, 0x60FC);  // BRA.S $1000
}

void BM_BareUnicorn(benchmark::State& state) {
  sim::Memory mem;
  put_loop(mem);
  uc_engine* uc = nullptr;
  uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc);
  uc_ctl_set_cpu_model(uc, UC_CPU_M68K_M68020);
  uc_mem_map_ptr(uc, 0, mem.size(), UC_PROT_ALL, mem.data());
  double instr = 0, secs = 0;
  for (auto _ : state) {
    std::uint32_t d1 = 0;
    uc_reg_write(uc, UC_M68K_REG_D1, &d1);
    const auto t0 = std::chrono::steady_clock::now();
    uc_emu_start(uc, 0x1000, 0xFFFFFFFF, 20000, 0);  // 20 ms
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    uc_reg_read(uc, UC_M68K_REG_D1, &d1);
    instr += 2.0 * d1;
  }
  uc_close(uc);
  g_bare_mips = instr / secs / 1e6;
  state.counters["minstr_s"] = g_bare_mips;
}
BENCHMARK(BM_BareUnicorn)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_MonitorGo(benchmark::State& state) {
  sim::Memory mem;
  sim::Monitor mon;
  mon.attach_memory(mem);
  mon.emit = [](std::string_view) {};
  mon.on_reset(0);
  mon.step(1000);
  put_loop(mem);
  mon.on_input("BR 2000\rGO 1000\r", 1000);
  std::int64_t now = 1000;
  double instr = 0, secs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    mon.step(++now);  // one slice
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    instr += sim::kSliceInstructions;
  }
  mon.on_abort(now);
  const double mips = instr / secs / 1e6;
  state.counters["minstr_s"] = mips;
  if (g_bare_mips > 0) state.counters["ratio_to_bare"] = mips / g_bare_mips;
}
BENCHMARK(BM_MonitorGo)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
