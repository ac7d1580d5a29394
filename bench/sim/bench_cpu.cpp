// Instructions per second of one gcc-compiled program (the tests' workload,
// -O2 -m68020) run by the monitor (GO, slices from step(), breakpoints set,
// console calls served) and by bare Unicorn with no hook but the one that
// ends it at its closing TRAP #15, in the same run.
//   BM_BareUnicorn  counter "minstr_s"
//   BM_MonitorGo    counters "minstr_s" and "ratio_to_bare" (1.0 = no overhead)
// The instruction count comes from one counting run before the timed ones;
// the time is this thread's CPU time, so other load on the machine does not
// enter the ratio.
#include <benchmark/benchmark.h>
#include <unicorn/unicorn.h>

#include <time.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "sim/monitor.h"

namespace {

constexpr std::uint32_t kLoad = 0x4000;
double g_bare_mips = 0;
double g_instructions = 0;

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<char> program() {
  std::ifstream in(TERNA_BENCH_PROGRAM, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void load(sim::Memory& mem, const std::vector<char>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) mem.write8(kLoad + std::uint32_t(i), std::uint8_t(bytes[i]));
}

struct Bare {
  sim::Memory mem;
  uc_engine* uc = nullptr;
  explicit Bare(const std::vector<char>& bytes) {
    load(mem, bytes);
    uc_open(UC_ARCH_M68K, UC_MODE_BIG_ENDIAN, &uc);
    uc_ctl_set_cpu_model(uc, UC_CPU_M68K_M68020);
    uc_mem_map_ptr(uc, 0, mem.size(), UC_PROT_ALL, mem.data());
    uc_hook h;
    uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(+[](uc_engine* u, std::uint32_t, void*) { uc_emu_stop(u); }),
                nullptr, 1, 0);
  }
  ~Bare() { uc_close(uc); }
  void run() {
    std::uint32_t sr = 0x2700, sp = 0xF0000;
    uc_reg_write(uc, UC_M68K_REG_SR, &sr);
    uc_reg_write(uc, UC_M68K_REG_A7, &sp);
    uc_emu_start(uc, kLoad, 0xFFFFFFFF, 0, 0);
  }
};

void count_instructions(const std::vector<char>& bytes) {
  Bare b(bytes);
  static double n;
  n = 0;
  uc_hook h;
  uc_hook_add(b.uc, &h, UC_HOOK_CODE, reinterpret_cast<void*>(+[](uc_engine*, std::uint64_t, std::uint32_t, void*) { ++n; }),
              nullptr, 1, 0);
  b.run();
  g_instructions = n;
}

void BM_BareUnicorn(benchmark::State& state) {
  const auto bytes = program();
  if (bytes.empty()) return state.SkipWithError("no m68k program (cross compiler missing)");
  count_instructions(bytes);
  double secs = 0, runs = 0;
  for (auto _ : state) {
    Bare b(bytes);
    const double t0 = cpu_seconds();
    b.run();
    secs += cpu_seconds() - t0;
    ++runs;
  }
  g_bare_mips = g_instructions * runs / secs / 1e6;
  state.counters["minstr_s"] = g_bare_mips;
}
BENCHMARK(BM_BareUnicorn)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MonitorGo(benchmark::State& state) {
  const auto bytes = program();
  if (bytes.empty() || g_instructions == 0) return state.SkipWithError("no m68k program (cross compiler missing)");
  double secs = 0, runs = 0;
  for (auto _ : state) {
    sim::Memory mem;
    sim::Monitor mon;
    mon.attach_memory(mem);
    mon.emit = [](std::string_view) {};
    mon.on_reset(0);
    mon.step(1000);
    load(mem, bytes);
    mon.on_input("BR 2000 3000\r", 1000);  // breakpoints set, never reached
    mon.on_input("GO 4000\r", 1000);
    std::int64_t now = 1000;
    const double t0 = cpu_seconds();
    while (mon.running()) mon.step(++now);
    secs += cpu_seconds() - t0;
    ++runs;
  }
  const double mips = g_instructions * runs / secs / 1e6;
  state.counters["minstr_s"] = mips;
  if (g_bare_mips > 0) state.counters["ratio_to_bare"] = mips / g_bare_mips;
}
BENCHMARK(BM_MonitorGo)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
