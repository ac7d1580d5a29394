// One 40-character line change through the terminal presenter, written to a
// pty whose other side counts the bytes: time per line, and bytes sent per
// line against the bytes of the cells that changed (2 per cell; limit 2x).
// The headless presenter in the same run gives the cost of finding the
// change alone.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/headless.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

constexpr int kLineCells = 40;
constexpr double kCellBytes = 2.0 * kLineCells;
constexpr double kLimit = 2.0;

// The master side of a pty, drained by a thread that counts what arrives.
struct CountingPty {
  int master = -1, slave = -1;
  std::atomic<long long> bytes{0};
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> last_ns{0};
  std::thread reader;

  bool open() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return false;
    reader = std::thread([this] {
      char buf[65536];
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) {
          bytes += n;
          last_ns = std::chrono::steady_clock::now().time_since_epoch().count();
        }
      }
    });
    return true;
  }
  // Waits until nothing has arrived for 50 ms.
  void settle() {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      auto now = std::chrono::steady_clock::now().time_since_epoch().count();
      if (now - last_ns > 50'000'000) return;
    }
  }
  ~CountingPty() {
    stop = true;
    if (reader.joinable()) reader.join();
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// Alternates two texts on row 12 so that every present has 40 changed cells.
void change_line(platform::Screen& s, long i, const std::string& a, const std::string& b) {
  s.write_text(20, 12, (i & 1) ? a : b, std::uint8_t((i & 1) ? 0x1E : 0x70));
}

void run_terminal(benchmark::State& state, const std::string& a, const std::string& b) {
  CountingPty pty;
  if (!pty.open()) {
    state.SkipWithError("no pty");
    return;
  }
  setenv("LC_CTYPE", "C.UTF-8", 1);
  platform::TerminalOptions o;
  o.in_fd = o.out_fd = pty.slave;
  o.term = "xterm-256color";
  o.kitty = false;
  o.signals = false;
  if (platform::terminal_open(o) != 0) {
    state.SkipWithError("terminal_open failed");
    return;
  }
  platform::Screen s;
  platform::Presenter& p = platform::terminal_presenter();
  s.clear(0x17);
  s.show_cursor(false);  // as the window library keeps it
  p.present(s);
  pty.settle();
  long long start = pty.bytes;
  long i = 0;
  for (auto _ : state) change_line(s, i++, a, b), p.present(s);
  pty.settle();
  double per_line = double(pty.bytes - start) / double(i ? i : 1);
  state.counters["bytes_per_line"] = per_line;
  state.counters["cell_bytes_per_line"] = kCellBytes;
  state.counters["ratio"] = per_line / kCellBytes;
  state.counters["limit"] = kLimit;
  platform::terminal_close();
}

void BM_TerminalLineAscii(benchmark::State& state) {
  run_terminal(state, std::string(kLineCells, 'x'), std::string(kLineCells, 'y'));
}
BENCHMARK(BM_TerminalLineAscii);

// Frame and shade glyphs are three bytes each in UTF-8: the worst case.
void BM_TerminalLineGlyphs(benchmark::State& state) {
  run_terminal(state, std::string(kLineCells, '\xcd'), std::string(kLineCells, '\xb1'));
}
BENCHMARK(BM_TerminalLineGlyphs);

void BM_HeadlessLine(benchmark::State& state) {
  platform::Screen s;
  platform::HeadlessPresenter p;
  p.present(s);
  std::string a(kLineCells, 'x'), b(kLineCells, 'y');
  long i = 0;
  for (auto _ : state) change_line(s, i++, a, b), p.present(s);
  state.counters["cells_per_line"] = double(p.cells_written()) / double(i ? i : 1) - 2000.0 / double(i ? i : 1);
}
BENCHMARK(BM_HeadlessLine);

}  // namespace

BENCHMARK_MAIN();
