// Trace events decoded into the event log, flushed after each, against the
// physical limit of that rule: one plain write() of the same bytes per event
// on the same file system; and the same decoding with the frame trace file
// on. Prints the ratios of the event rates, and the write() calls the
// decoded events took each (one is the floor).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/mng.h"
#include "host/mng/pcap.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}

// A type-3 trace message from module src: header, then EVENT_INFO and extra bytes.
Bytes trace(std::uint8_t src, std::uint8_t dst, std::uint16_t type, std::uint16_t status, std::uint16_t data_length,
            const Bytes& data) {
  Bytes m;
  put16(m, 3);
  put16(m, 1);
  m.insert(m.end(), {0x05, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Bytes e{src, dst};
  put16(e, 7);
  put16(e, type);
  put16(e, status);
  e.insert(e.end(), {0x00, 0x01, 0xa2, 0xf0, 0, 0, 0, 1});
  put16(e, data_length);
  e.insert(e.end(), data.begin(), data.end());
  if (e.size() < 50) e.resize(50, 0);
  put16(m, unsigned(e.size()));
  m.insert(m.end(), e.begin(), e.end());
  return m;
}

std::vector<Bytes> mix() {
  Bytes frame(32);
  for (int i = 0; i < 32; ++i) frame[std::size_t(i)] = std::uint8_t(i * 7);
  Bytes call(262, 0);
  call[0] = 0xA0;  // packet size, throughput
  call[1] = 0x90;  // fast select, CUG-less NUI
  call[20] = 7;
  call[21] = 7;
  call[24] = 10;
  call[25] = 10;
  call[27] = 4;
  std::memcpy(&call[67], "31107654321", 11);
  std::memcpy(&call[85], "20801234", 8);
  call[19] = 4;  // user data length
  call[134] = 1;
  return {
      trace(0x00, 0, 0x8008, 6, 16, frame),  trace(0x01, 0x81, 0x8008, 21, 0, {}),
      trace(0x01, 0x02, 0x8001, 0, 0, {}),   trace(0x11, 0x91, 0x800E, 16, 0, {}),
      trace(0x11, 0x02, 0x8004, 0, 0, {}),   trace(0x02, 0x02, 0x8004, 0, 262, call),
      trace(0x00, 1, 0xC000, 0, 32, frame),  trace(0x02, 0x02, 0x8001, 0, 0, {}),
  };
}

// As read_msg leaves a packet: the bytes behind it read as zero. Only the
// part the last packet used needs clearing again.
void deliver(const Bytes& m) {
  static std::size_t used = sizeof host::buffer.data;
  std::memcpy(host::buffer.data, m.data(), m.size());
  if (used > m.size()) std::memset(host::buffer.data + m.size(), 0, used - m.size());
  used = m.size();
  host::pmsg->code = 3;
  host::pmsg->len = std::uint16_t(m.size());
  host::treat_mng_msg();
}

std::string log_path() {
  const char* t = std::getenv("TMPDIR");
  return std::string(t && *t ? t : "/tmp") + "/bench_host_mng.ev";
}

// write() calls made by this process so far.
double writes_so_far() {
  std::FILE* f = std::fopen("/proc/self/io", "r");
  if (!f) return 0;
  char line[128];
  double n = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "syscw:", 6) == 0) n = std::atof(line + 6);
  std::fclose(f);
  return n;
}

// The mix decoded into the event log; with a trace file, the frames also
// go into it as packets.
void decode_mix(benchmark::State& state, bool with_pcap) {
  const std::vector<Bytes> msgs = mix();
  host::ev_file = std::fopen(log_path().c_str(), "w");
  std::FILE* trace = with_pcap ? std::fopen((log_path() + ".pcapng").c_str(), "wb") : nullptr;
  if (trace) host::pcap_attach(trace, "bench");
  std::size_t i = 0, bytes = 0;
  const double w0 = writes_so_far();
  for (auto _ : state) {
    deliver(msgs[i++ % msgs.size()]);
    if (i % 4096 == 0) {
      bytes += std::size_t(std::ftell(host::ev_file));
      std::rewind(host::ev_file);  // keep the file small; the writes stay the same
      if (trace) {
        host::pcap_close();
        std::rewind(trace);
        host::pcap_attach(trace, "bench");
      }
    }
  }
  state.counters["writes/event"] = (writes_so_far() - w0) / double(state.iterations());
  if (trace) {
    host::pcap_close();
    std::fclose(trace);
    std::remove((log_path() + ".pcapng").c_str());
  }
  std::fclose(host::ev_file);
  host::ev_file = nullptr;
  state.SetItemsProcessed(std::int64_t(state.iterations()));
  benchmark::DoNotOptimize(bytes);
}

void BM_DecodeIntoEventLog(benchmark::State& state) { decode_mix(state, false); }
void BM_DecodeWithPcap(benchmark::State& state) { decode_mix(state, true); }

// The same bytes per event, one write() each.
void BM_PlainWritePerEvent(benchmark::State& state) {
  const std::vector<Bytes> msgs = mix();
  std::vector<std::string> texts;
  for (const Bytes& m : msgs) {
    char* buf = nullptr;
    std::size_t len = 0;
    host::ev_file = open_memstream(&buf, &len);
    deliver(m);
    std::fclose(host::ev_file);
    texts.emplace_back(buf, len);
    std::free(buf);
  }
  host::ev_file = nullptr;
  const int fd = ::open(log_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ % texts.size()];
    benchmark::DoNotOptimize(::write(fd, t.data(), t.size()));
    if (i % 4096 == 0) ::lseek(fd, 0, SEEK_SET);
  }
  ::close(fd);
  state.SetItemsProcessed(std::int64_t(state.iterations()));
}

// The machine's load drifts: repetitions of the two are interleaved and
// their medians compared.
BENCHMARK(BM_DecodeIntoEventLog)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainWritePerEvent)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeWithPcap)->MinTime(0.2)->Repetitions(9)->ReportAggregatesOnly(true);

class Keep : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        rate[r.run_name.function_name] = r.counters.at("items_per_second");
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rate;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  Keep keep;
  benchmark::RunSpecifiedBenchmarks(&keep);
  const double dec = keep.rate["BM_DecodeIntoEventLog"];
  const double raw = keep.rate["BM_PlainWritePerEvent"];
  if (dec > 0 && raw > 0)
    std::printf("median events/s decoded %.0f, plain write() %.0f: ratio %.2f (aim >= 0.70)\n", dec, raw, dec / raw);
  const double pcap = keep.rate["BM_DecodeWithPcap"];
  if (dec > 0 && pcap > 0)
    std::printf("median events/s with --pcap %.0f, without %.0f: ratio %.2f (aim >= 0.80)\n", pcap, dec, pcap / dec);
  std::remove(log_path().c_str());
  benchmark::Shutdown();
  return 0;
}
