// Eight boards of a ternasim process polling the host's console over the
// card socket, every 20 ms after an empty answer; the host answers each
// poll at once and otherwise sleeps in the idle wait with no bound. The
// time a board waits for its answer shows as the gap between two of its
// polls less the 20 ms pace. Printed: p50, p99 and the worst gap, against
// the 5 ms asked, and the CPU of host and ternasim together.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/mng.h"
#include "platform/idle.h"
#include "platform/ports.h"
#include "sim/board.h"
#include "card/card_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds_of(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
  if (!f) return 0;
  double ns = 0;
  if (std::fscanf(f, "%lf", &ns) != 1) ns = 0;
  std::fclose(f);
  return ns / 1e9;
}

double own_cpu_seconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main() {
  char dir[] = "/tmp/bench-socket.XXXXXX";
  if (!::mkdtemp(dir)) return 1;
  const std::string sock = std::string(dir) + "/zic";
  const pid_t sim = ::fork();
  if (sim == 0) {
    ::execl(TERNASIM_PATH, "ternasim", "--card", sock.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  for (int i = 0; i < 200 && ::access(sock.c_str(), F_OK) != 0; ++i) ::usleep(10000);
  platform::set_card_socket_client(card::card_socket_client);
  std::string error;
  auto backend = platform::connect_card_socket(sock, &error);
  if (!backend) {
    std::fprintf(stderr, "bench_socket: %s\n", error.c_str());
    ::kill(sim, SIGTERM);
    return 1;
  }
  platform::ports_set(std::move(backend));
  host::reset_state();
  std::string a[] = {"bench", "300", "0", "1", "2", "3", "4", "5", "6", "7"};
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  host::process_args(int(argv.size()), argv.data());

  constexpr int kSeconds = 10;
  std::vector<Clock::time_point> last(8);
  std::vector<double> gaps_ms;
  const auto settle = Clock::now() + std::chrono::seconds(1);
  const auto end = settle + std::chrono::seconds(kSeconds);
  double host0 = 0, sim0 = 0;
  bool measuring = false;
  while (Clock::now() < end) {
    if (!measuring && Clock::now() >= settle) {
      measuring = true;
      host0 = own_cpu_seconds();
      sim0 = cpu_seconds_of(sim);
    }
    const unsigned long before = host::packets_seen;
    for (int k = 0; k < 8; ++k) {
      host::CurrentBoard = std::int16_t(k);
      if (host::read_msg(k) != 0 || host::pmsg->code != host::kCodeConsolePoll) continue;
      const auto now = Clock::now();
      if (measuring && last[std::size_t(k)] != Clock::time_point{})
        gaps_ms.push_back(std::chrono::duration<double, std::milli>(now - last[std::size_t(k)]).count() -
                          sim::kPollPaceMs);
      last[std::size_t(k)] = now;
      host::send_msg(host::kCodeConsoleData, 0, nullptr);
    }
    if (host::packets_seen == before) platform::idle_wait(-1);
  }
  const double host_cpu = own_cpu_seconds() - host0, sim_cpu = cpu_seconds_of(sim) - sim0;
  platform::ports_set(nullptr);
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  if (std::system(("rm -rf " + std::string(dir)).c_str()) != 0) std::fprintf(stderr, "bench_socket: %s stays\n", dir);
  if (gaps_ms.empty()) {
    std::fprintf(stderr, "bench_socket: no polls seen\n");
    return 1;
  }
  std::sort(gaps_ms.begin(), gaps_ms.end());
  auto at = [&](double q) { return std::max(0.0, gaps_ms[std::size_t(q * double(gaps_ms.size() - 1))]); };
  std::printf("poll answers, 8 boards on the card socket, %zu polls over %d s:\n", gaps_ms.size(), kSeconds);
  std::printf("  wait for the answer: p50 %.2f ms, p99 %.2f ms, worst %.2f ms (aim p99 <= 5 ms: ratio %.2f)\n",
              at(0.5), at(0.99), std::max(0.0, gaps_ms.back()), at(0.99) / 5.0);
  std::printf("  CPU: host %.3f %% + ternasim %.3f %% of a core (aim <= 0.5 %% together: ratio %.2f)\n",
              host_cpu * 100 / kSeconds, sim_cpu * 100 / kSeconds, (host_cpu + sim_cpu) * 100 / kSeconds / 0.5);
  return 0;
}
