// Cost of wprintf of one 40-character line into a 12-row text window: the
// window library alone, then shown by the headless presenter and by the
// terminal presenter writing to a pty. The peer in the same run is formatting
// the same line with snprintf, the least any printing call must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <string>
#include <unistd.h>

#include "lib/win.h"
#include "platform/headless.h"
#include "platform/terminal.h"

namespace {

// Distinct lines, so that each scroll really changes every row of the window.
struct Lines {
  char text[64][41];
  Lines() {
    for (int i = 0; i < 64; ++i) std::snprintf(text[i], sizeof text[i], "line %02d %-31.31s", i, "of forty characters, scrolling");
  }
  const char* operator[](std::size_t i) const { return text[i % 64]; }
};
const Lines kLines;
double g_snprintf_ns = 0;

win::WIND* open_window() {
  win::win_lib_open();
  return win::wopen(0, nullptr, "BENCH", 10, 5, 51, 18);  // 40 x 12 interior
}

void close_window(win::WIND* w) {
  win::wclose(w);
  win::set_presenter(nullptr);
}

using Clock = std::chrono::steady_clock;

// Lines per second, and the time per line against snprintf of the same line.
void report(benchmark::State& state, Clock::time_point t0) {
  state.SetItemsProcessed(state.iterations());
  double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(state.iterations());
  if (g_snprintf_ns > 0) state.counters["x_snprintf"] = ns / g_snprintf_ns;
}

void BM_Snprintf(benchmark::State& state) {
  char buf[1000];
  std::size_t n = 0;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%s\n", kLines[n++]);
    benchmark::DoNotOptimize(buf);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf);

void BM_WprintfLine(benchmark::State& state) {
  win::WIND* w = open_window();
  std::size_t n = 0;
  auto t0 = Clock::now();
  for (auto _ : state) win::wprintf(w, 1, "%s\n", kLines[n++]);
  report(state, t0);
  close_window(w);
}
BENCHMARK(BM_WprintfLine);

void BM_WprintfLineHeadlessPresenter(benchmark::State& state) {
  platform::HeadlessPresenter hp;
  win::set_presenter(&hp);
  win::WIND* w = open_window();
  std::size_t n = 0;
  auto t0 = Clock::now();
  for (auto _ : state) {
    win::wprintf(w, 1, "%s\n", kLines[n++]);
    win::present();
  }
  state.counters["cells_per_line"] = double(hp.cells_written()) / double(std::max<std::uint64_t>(hp.presents(), 1));
  report(state, t0);
  close_window(w);
}
BENCHMARK(BM_WprintfLineHeadlessPresenter);

// The terminal presenter writing to a pty whose other side is drained after
// every line.
void BM_WprintfLineTerminal(benchmark::State& state) {
  int m = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
    state.SkipWithError("no pty");
    return;
  }
  int s = ::open(ptsname(m), O_RDWR | O_NOCTTY);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  ::ioctl(s, TIOCSWINSZ, &ws);
  ::fcntl(m, F_SETFL, O_NONBLOCK);
  platform::TerminalOptions o;
  o.in_fd = s;
  o.out_fd = s;
  o.term = "xterm-256color";
  o.mouse = false;
  o.kitty = false;
  o.signals = false;
  if (platform::terminal_open(o) != 0) {
    state.SkipWithError("terminal_open failed");
    ::close(s);
    ::close(m);
    return;
  }
  win::set_presenter(&platform::terminal_presenter());
  win::WIND* w = open_window();
  char drain[65536];
  long bytes = 0;
  std::size_t n = 0;
  auto t0 = Clock::now();
  for (auto _ : state) {
    win::wprintf(w, 1, "%s\n", kLines[n++]);
    win::present();
    for (long n; (n = ::read(m, drain, sizeof drain)) > 0;) bytes += n;
  }
  state.counters["bytes_per_line"] = double(bytes) / double(state.iterations());
  report(state, t0);
  close_window(w);
  platform::terminal_close();
  while (::read(m, drain, sizeof drain) > 0) {
  }
  ::close(s);
  ::close(m);
}
BENCHMARK(BM_WprintfLineTerminal);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The peer first: its time per line is the unit of the x_snprintf ratios.
  char buf[1000];
  std::size_t n = 0;
  auto t0 = Clock::now();
  constexpr int kRuns = 2'000'000;
  for (int i = 0; i < kRuns; ++i) {
    std::snprintf(buf, sizeof buf, "%s\n", kLines[n++]);
    benchmark::DoNotOptimize(buf);
  }
  g_snprintf_ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kRuns;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
