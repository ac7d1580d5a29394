// Console-data payload through the link: the in-process simulated card, and
// a serial board on a pty, the latter against the raw character rate of a
// bare pty pair measured in the same run (two characters per payload byte,
// so the payload limit is half the raw rate); and a serial board on a
// loopback TCP port (ternasim's --tcp line) against the pty board's figure
// of the same run (aim: at least 0.8 of it).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"
#include "sim/serial_link.h"

namespace {

long long g_payload = 0;
int count_output(std::uint8_t*, int len) {
  g_payload += len;
  return 1;
}

const std::string kText(133, 'x');

void BM_CardConsoleData(benchmark::State& state) {
  host::reset_state();
  auto backend = std::make_unique<sim::CardBackend>();
  sim::Board& b = *backend->card(0x300).board(0);
  platform::ports_set(std::move(backend));
  char a0[] = "bench", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  host::frontend.check_output = count_output;
  g_payload = 0;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) b.console_write(kText);
    while (b.has_output()) host::com_loop(nullptr);
  }
  state.SetBytesProcessed(g_payload);
  platform::ports_set(nullptr);
}
BENCHMARK(BM_CardConsoleData)->Unit(benchmark::kMillisecond);

double g_raw_chars_per_s = 0;
double g_pty_payload_per_s = 0;  // the pty board's payload rate in this run

// Raw characters per second through a bare pty pair, master to slave.
double measure_raw_pty() {
  int m = ::posix_openpt(O_RDWR | O_NOCTTY);
  grantpt(m);
  unlockpt(m);
  int s = ::open(ptsname(m), O_RDWR | O_NOCTTY);
  termios t{};
  tcgetattr(s, &t);
  cfmakeraw(&t);
  tcsetattr(s, TCSANOW, &t);
  const long total = 64L << 20;
  std::thread writer([&] {
    std::string block(65536, 'a');
    long sent = 0;
    while (sent < total) {
      ssize_t w = ::write(m, block.data(), block.size());
      if (w > 0) sent += w;
    }
  });
  const std::int64_t t0 = platform::now_ms();
  long got = 0;
  char buf[65536];
  while (got < total) {
    ssize_t r = ::read(s, buf, sizeof buf);
    if (r > 0) got += r;
  }
  const std::int64_t t1 = platform::now_ms();
  writer.join();
  ::close(s);
  ::close(m);
  return double(got) * 1000.0 / double(t1 - t0 > 0 ? t1 - t0 : 1);
}

// The board side of a serial line, in its own thread: console data as fast
// as the line takes it (a TCP line first waits for the host).
void feed_board(sim::SerialLink* link, const std::atomic<bool>* stop) {
  while (!*stop) {
    if (link->fd() < 0) {
      pollfd p{link->listen_fd(), POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) link->accept_host();
      continue;
    }
    if (!link->board().has_output() && !link->wants_write())
      for (int i = 0; i < 64; ++i) link->board().console_write(kText);
    pollfd p{link->fd(), short(POLLIN | POLLOUT), 0};
    ::poll(&p, 1, 10);
    link->pump(platform::now_ms());
  }
}

void BM_PtySerialConsoleData(benchmark::State& state) {
  std::string path;
  auto link = sim::SerialLink::open_pty(std::make_unique<sim::Board>(0), &path);
  setenv("TERNA_COM1", path.c_str(), 1);
  host::reset_state();
  char a0[] = "bench", a1[] = "COM1";
  char* argv[] = {a0, a1};
  host::process_args(2, argv);
  host::frontend.check_output = count_output;
  g_payload = 0;
  std::atomic<bool> stop{false};
  std::thread board(feed_board, link.get(), &stop);
  const std::int64_t t0 = platform::now_ms();
  for (auto _ : state) {
    const long long target = g_payload + 64 * 133;
    while (g_payload < target) host::com_loop(nullptr);
  }
  const std::int64_t t1 = platform::now_ms();
  g_pty_payload_per_s = double(g_payload) * 1000.0 / double(t1 - t0 > 0 ? t1 - t0 : 1);
  stop = true;
  board.join();
  state.SetBytesProcessed(g_payload);
  host::pclose(0);
  const double limit = g_raw_chars_per_s / 2;
  state.counters["payload_limit_MBps"] = limit / 1e6;
  state.counters["ratio_to_limit"] =
      benchmark::Counter(double(g_payload) / limit, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PtySerialConsoleData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TcpSerialConsoleData(benchmark::State& state) {
  int port = 0;
  std::string error;
  auto link = sim::SerialLink::listen_tcp(std::make_unique<sim::Board>(0), &port, &error);
  if (!link) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::atomic<bool> stop{false};
  std::thread board(feed_board, link.get(), &stop);
  const std::string line = "tcp:127.0.0.1:" + std::to_string(port);
  setenv("TERNA_COM1", line.c_str(), 1);
  host::reset_state();
  char a0[] = "bench", a1[] = "COM1";
  char* argv[] = {a0, a1};
  host::process_args(2, argv);
  host::frontend.check_output = count_output;
  g_payload = 0;
  const std::int64_t t0 = platform::now_ms();
  for (auto _ : state) {
    const long long target = g_payload + 64 * 133;
    while (g_payload < target) host::com_loop(nullptr);
  }
  const std::int64_t t1 = platform::now_ms();
  stop = true;
  board.join();
  state.SetBytesProcessed(g_payload);
  host::pclose(0);
  const double rate = double(g_payload) * 1000.0 / double(t1 - t0 > 0 ? t1 - t0 : 1);
  if (g_pty_payload_per_s > 0) state.counters["ratio_to_pty"] = rate / g_pty_payload_per_s;
}
BENCHMARK(BM_TcpSerialConsoleData)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  g_raw_chars_per_s = measure_raw_pty();
  std::printf("bare pty: %.1f MB/s of characters; serial payload limit %.1f MB/s\n", g_raw_chars_per_s / 1e6,
              g_raw_chars_per_s / 2e6);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
