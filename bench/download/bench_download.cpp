// S-record text loaded per second, against srec_cat and objcopy converting
// the same file in the same run, into the in-process card and into a
// ternasim process on its card socket. The file holds a 16 MiB random image
// (written by srec_cat, S2 records of 32 data bytes); the board's RAM is
// set to 16 MiB so that all of it lands.
//   BM_SrloadEndToEnd  srload's main through the in-process simulated card,
//                      as a ratio to srec_cat FILE -motorola -o out.bin -binary
//   BM_SrloadIntoTernasim  the same into a ternasim process (--card), against
//                      srec_cat and, at the end, the in-process figure
//   BM_ParseRecords    the file read, split into lines, parsed and its bytes
//                      written as a binary image, in process, as a ratio to
//                      objcopy -I srec -O binary FILE out.bin doing the same
//                      less objcopy's own start (objcopy on a one-record file)
//   BM_IdleWhileTheBoardIsSilent  the processor time of a real srload that
//                      waits for a board that does not answer (an absent
//                      board, a ternasim stopped in the middle of the load),
//                      in % of a core against its limit of 0.1 %
//   BM_ElfAgainstS3Records  srload of the image as an ELF file (m68k ld) against
//                      srload of the same bytes as S3 records (m68k objcopy
//                      --srec-forceS3), alternating in the same run
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "download/download.h"
#include "platform/ports.h"
#include "card/card_socket.h"
#include "sim/inprocess.h"

namespace {

constexpr std::uint32_t kImage = 16u << 20;
std::string g_dir, g_srec;
std::size_t g_text = 0;
double g_srec_cat_mbs = 0, g_objcopy_mbs = 0;
std::vector<std::uint8_t> g_image;
std::FILE* g_quiet = std::fopen("/dev/null", "w");

// Best wall time of runs runs of cmd, -1 if it fails.
double seconds_of(const std::string& cmd, int runs = 3) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return -1;
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

bool prepare() {
  char tmpl[] = "/tmp/bench-download.XXXXXX";
  if (!::mkdtemp(tmpl)) return false;
  g_dir = tmpl;
  g_image.resize(kImage);
  std::mt19937 rng(7);
  for (auto& b : g_image) b = std::uint8_t(rng());
  std::ofstream(g_dir + "/image.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(g_image.data()), long(g_image.size()));
  g_srec = g_dir + "/image.srec";
  if (std::system(("srec_cat " + g_dir + "/image.bin -binary -o " + g_srec + " -motorola").c_str()) != 0) return false;
  // The file ends with an S6 record count, which srload checks.
  std::ifstream f(g_srec, std::ios::binary | std::ios::ate);
  g_text = std::size_t(f.tellg());
  const double mb = double(g_text) / 1e6;
  const double sc = seconds_of("srec_cat " + g_srec + " -motorola -o " + g_dir + "/out.bin -binary 2>/dev/null");
  const double oc = seconds_of("objcopy -I srec -O binary " + g_srec + " " + g_dir + "/out2.bin");
  // What objcopy costs before and after any record: start, open, exit.
  std::ofstream(g_dir + "/one.srec") << "S1050000AA55FB\nS9030000FC\n";
  const double start = seconds_of("objcopy -I srec -O binary " + g_dir + "/one.srec " + g_dir + "/one.bin", 5);
  if (sc <= 0 || oc <= 0 || start < 0 || oc <= start) return false;
  g_srec_cat_mbs = mb / sc;
  g_objcopy_mbs = mb / (oc - start);
  std::printf("file: %.1f MB of S-records for a %u MiB image\n", mb, kImage >> 20);
  std::printf("srec_cat: %.1f MB/s   objcopy: %.1f MB/s\n", g_srec_cat_mbs, g_objcopy_mbs);
  return true;
}

double g_inprocess_best = 0, g_socket_best = 0;

// Seconds of one "srload FILE 300" on the installed ports; close: the
// ports are closed inside the timing, so the last batch leaves in it.
double timed_srload(bool close = false, const std::string& file = g_srec) {
  std::string a0 = "srload", a1 = file, a2 = "300";
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  download::tool_main(3, argv, {download::load_srec_file, "", false}, stdout, g_quiet);
  if (close) platform::ports_set(nullptr);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// srec_cat runs between the iterations, so that both see the same machine
// load; the ratio compares the best run of each.
void BM_SrloadEndToEnd(benchmark::State& state) {
  bool same = true;
  double best = 1e9, best_peer = 1e9;
  const std::string peer = "srec_cat " + g_srec + " -motorola -o " + g_dir + "/out.bin -binary 2>/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    best_peer = std::min(best_peer, seconds_of(peer, 1));
    auto backend = std::make_unique<sim::CardBackend>();
    sim::Board& b = *backend->card(0x300).board(0);
    b.set_memory_size(kImage);
    platform::ports_set(std::move(backend));
    state.ResumeTiming();
    best = std::min(best, timed_srload());
    state.PauseTiming();
    same = same && std::memcmp(b.memory().data(), g_image.data(), kImage) == 0;
    platform::ports_set(nullptr);
    state.ResumeTiming();
  }
  if (!same) state.SkipWithError("board memory differs from the image");
  state.SetBytesProcessed(std::int64_t(g_text) * state.iterations());
  const double mb = double(g_text) / 1e6;
  state.counters["MB/s"] = mb / best;
  state.counters["srec_cat_MB/s"] = mb / best_peer;
  state.counters["ratio"] = best_peer / best;
  g_inprocess_best = best;
}
BENCHMARK(BM_SrloadEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same load into a ternasim process on its card socket (the README's
// flow), against srec_cat and against the in-process card above. The
// board's memory is checked from ternasim's dump after the timed runs.
void BM_SrloadIntoTernasim(benchmark::State& state) {
  const std::string sock = g_dir + "/zic", dump = g_dir + "/mem";
  const pid_t sim = ::fork();
  if (sim == 0) {
    ::execl(TERNASIM_PATH, "ternasim", "--card", sock.c_str(), "--ram", "16", "--boards", "1", "--dump",
            dump.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  for (int i = 0; i < 200 && ::access(sock.c_str(), F_OK) != 0; ++i) ::usleep(10000);
  platform::set_card_socket_client(card::card_socket_client);
  double best = 1e9, best_peer = 1e9;
  const std::string peer = "srec_cat " + g_srec + " -motorola -o " + g_dir + "/out.bin -binary 2>/dev/null";
  for (auto _ : state) {
    state.PauseTiming();
    best_peer = std::min(best_peer, seconds_of(peer, 1));
    std::string error;
    auto backend = platform::connect_card_socket(sock, &error);
    if (!backend) {
      state.SkipWithError(error.c_str());
      break;
    }
    platform::ports_set(std::move(backend));
    state.ResumeTiming();
    best = std::min(best, timed_srload(true));
  }
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  std::ifstream f(dump + ".300.0", std::ios::binary);
  std::vector<char> mem((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (mem.size() < kImage || std::memcmp(mem.data(), g_image.data(), kImage) != 0)
    state.SkipWithError("the board's memory differs from the image");
  const double mb = double(g_text) / 1e6;
  g_socket_best = best;
  state.counters["MB/s"] = mb / best;
  state.counters["srec_cat_MB/s"] = mb / best_peer;
  state.counters["ratio"] = best_peer / best;
}
BENCHMARK(BM_SrloadIntoTernasim)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ParseRecords(benchmark::State& state) {
  download::SREC_LINE rec;
  std::uint64_t data = 0;
  std::vector<std::uint8_t> image(kImage);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::string text(g_text, '\0');
    std::ifstream(g_srec, std::ios::binary).read(text.data(), long(text.size()));
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
      if (!nl) nl = end;
      download::parse_srec(std::string_view(p, std::size_t(nl - p)), &rec);
      if (rec.count && rec.address + rec.count <= kImage) std::memcpy(&image[rec.address], rec.data.data(), rec.count);
      data += rec.count;
      p = nl + 1;
    }
    std::ofstream(g_dir + "/out3.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (data != std::uint64_t(kImage) * state.iterations()) state.SkipWithError("records lost");
  state.SetBytesProcessed(std::int64_t(g_text) * state.iterations());
  const double mbs = double(g_text) / 1e6 * double(state.iterations()) / elapsed;
  state.counters["MB/s"] = mbs;
  state.counters["objcopy_MB/s"] = g_objcopy_mbs;
  state.counters["ratio"] = mbs / g_objcopy_mbs;
}
BENCHMARK(BM_ParseRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image at 0 as the cross linker writes it (one .data section) and as
// S3 records of the same bytes; each srload into a fresh in-process board,
// the two forms taking turns so that both see the same machine load.
void BM_ElfAgainstS3Records(benchmark::State& state) {
  const std::string elf = g_dir + "/image.elf", s3 = g_dir + "/image.s37";
  if (std::system(("m68k-linux-gnu-ld -N -b binary -Tdata=0 -e 0 -o " + elf + " " + g_dir + "/image.bin && " +
                   "m68k-linux-gnu-objcopy -O srec --srec-forceS3 " + elf + " " + s3)
                      .c_str()) != 0) {
    state.SkipWithError("m68k-linux-gnu-ld and -objcopy are needed");
    return;
  }
  bool same = true;
  double best_elf = 1e9, best_s3 = 1e9;
  auto one = [&](const std::string& file) {
    auto backend = std::make_unique<sim::CardBackend>();
    sim::Board& b = *backend->card(0x300).board(0);
    b.set_memory_size(kImage);
    platform::ports_set(std::move(backend));
    const double secs = timed_srload(false, file);
    same = same && std::memcmp(b.memory().data(), g_image.data(), kImage) == 0;
    platform::ports_set(nullptr);
    return secs;
  };
  for (auto _ : state) {
    best_elf = std::min(best_elf, one(elf));
    state.PauseTiming();
    best_s3 = std::min(best_s3, one(s3));
    state.ResumeTiming();
  }
  if (!same) state.SkipWithError("board memory differs from the image");
  const double mib = double(kImage) / double(1 << 20);
  state.counters["ELF_MiB/s"] = mib / best_elf;
  state.counters["S3_MiB/s"] = mib / best_s3;
  state.counters["ratio"] = best_s3 / best_elf;
  std::printf("ELF load against the same bytes as S3 records: %.2f x (aim >= 1.0)\n", best_s3 / best_elf);
}
BENCHMARK(BM_ElfAgainstS3Records)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Processor time the process has used so far, in ns (its only thread).
std::int64_t cpu_ns(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
  std::int64_t ns = -1;
  f >> ns;
  return ns;
}

pid_t spawn(std::vector<std::string> args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  return pid;
}

// % of a core that srload uses while it waits, over kIdleWindow seconds
// once the wait has begun or until it gives up by itself (*ended_s: when,
// -1 when it still waited); stop_sim: ternasim is stopped shortly after the
// load began.
constexpr int kIdleWindow = 5;
double idle_percent(const std::string& board, bool stop_sim, double* ended_s) {
  const std::string sock = g_dir + "/idle-zic";
  const pid_t sim = spawn({TERNASIM_PATH, "--card", sock, "--boards", "1", "--ram", "16"});
  for (int i = 0; i < 200 && ::access(sock.c_str(), F_OK) != 0; ++i) ::usleep(10000);
  ::setenv("TERNA_ZIC", ("unix:" + sock).c_str(), 1);
  const pid_t tool = spawn({SRLOAD_PATH, "--timeout", "60", g_srec, board});
  ::usleep(300000);
  if (stop_sim) ::kill(sim, SIGSTOP);
  ::usleep(300000);  // the tool's first waits go by
  const std::int64_t c0 = cpu_ns(tool);
  const auto t0 = std::chrono::steady_clock::now();
  const auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  std::int64_t c1 = -1;
  *ended_s = -1;
  for (;;) {
    rusage ru{};
    int status = 0;
    if (::wait4(tool, &status, WNOHANG, &ru) == tool) {
      c1 = (std::int64_t(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000000 + ru.ru_utime.tv_usec +
            ru.ru_stime.tv_usec) * 1000;
      *ended_s = since();
      break;
    }
    if (since() >= kIdleWindow) {
      c1 = cpu_ns(tool);
      ::kill(tool, SIGTERM);
      ::waitpid(tool, nullptr, 0);
      break;
    }
    ::usleep(20000);
  }
  const double wall = since();
  ::kill(sim, SIGCONT);
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
  ::unlink(sock.c_str());
  if (c0 < 0 || c1 < 0 || wall <= 0) return -1;
  return double(c1 - c0) / 1e9 / wall * 100.0;
}

void BM_IdleWhileTheBoardIsSilent(benchmark::State& state) {
  double absent = -1, stopped = -1, absent_end = -1, stopped_end = -1;
  for (auto _ : state) {
    absent = idle_percent("303", false, &absent_end);
    stopped = idle_percent("300", true, &stopped_end);
  }
  if (absent < 0 || stopped < 0) state.SkipWithError("could not read the tool's processor time");
  state.counters["absent_board_%"] = absent;
  state.counters["stopped_ternasim_%"] = stopped;
  state.counters["limit_%"] = 0.1;
  std::printf("srload waiting on an absent board: %.3f %% of a core; on a stopped ternasim: %.3f %%", absent, stopped);
  if (stopped_end >= 0) std::printf(" (it gave up by itself after %.1f s)", stopped_end + 0.3);
  std::printf("; limit 0.1 %%\n");
}
BENCHMARK(BM_IdleWhileTheBoardIsSilent)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (!prepare()) {
    std::fprintf(stderr, "bench_download: srec_cat and objcopy are needed\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_inprocess_best > 0 && g_socket_best > 0)
    std::printf("srload into ternasim's card socket: %.2f x the in-process card (aim >= 0.5)\n",
                g_inprocess_best / g_socket_best);
  benchmark::Shutdown();
  if (std::system(("rm -rf " + g_dir).c_str()) != 0) std::fprintf(stderr, "bench_download: %s stays\n", g_dir.c_str());
  return 0;
}
