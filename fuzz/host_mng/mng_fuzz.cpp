// Arbitrary management messages from a board, through the dispatch into
// every decoder and file service, with the frame trace on. Replies go to a
// card stand-in that takes every byte; files the board names are all one
// scratch file in a private temporary directory, so the run never touches
// anything else.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/host.h"
#include "host/mng.h"
#include "host/mng/decoders.h"
#include "host/mng/pcap.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/ports.h"

namespace {

constexpr std::uint16_t kBase = 0x300;

// The board side of the card as far as the host writes: every strobe is
// acknowledged at once, and the board never has anything to send.
class SinkCard final : public platform::PortBackend {
 public:
  std::uint8_t in(std::uint16_t port) override {
    return port == kBase && (control_ & host::kCtlStrobe) ? host::kStsAck : 0;
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    if (port == kBase) control_ = value;
  }

 private:
  std::uint8_t control_ = 0;
};

// Message types and trace sources worth reaching more often than chance would.
constexpr std::uint16_t kTypes[] = {1,      2,      3,      3,      3,      3,      4,      0x7003, 0x7004,
                                    0x7005, 0x7006, 0x7007, 0x7008, 0x7009, 0x700A, 0x700B, 0x700C, 0x700D,
                                    0x700E, 0x8008, 0x800E, 0x3004};
constexpr std::uint8_t kSources[] = {0x00, 0x01, 0x02, 0x06, 0x11, 0x41, 0x51, 0x07};
constexpr std::uint8_t kDsts[] = {0x80, 0x86, 0x81, 0x82, 0x91};

char dir_name[] = "/tmp/host_mng_fuzz.XXXXXX";

// The frame trace goes to a memory stream; after every message the blocks
// written since the last look must each be whole: both length fields the
// same, a multiple of four, within what was written.
char* trace_buf = nullptr;
std::size_t trace_len = 0, trace_checked = 0;
std::FILE* trace_file = nullptr;

std::uint32_t le32_at(std::size_t at) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(trace_buf + at);
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void check_trace() {
  std::fflush(trace_file);
  while (trace_checked < trace_len) {
    if (trace_len - trace_checked < 12) std::abort();
    const std::uint32_t len = le32_at(trace_checked + 4);
    if (len < 12 || len % 4 || len > trace_len - trace_checked) std::abort();
    if (le32_at(trace_checked + len - 4) != len) std::abort();
    trace_checked += len;
  }
}

void fresh_trace() {
  host::pcap_close();
  if (trace_file) std::fclose(trace_file);
  std::free(trace_buf);
  trace_buf = nullptr;
  trace_len = trace_checked = 0;
  trace_file = open_memstream(&trace_buf, &trace_len);
  host::pcap_attach(trace_file, "fuzz");
}

void cleanup() {
  for (const char* f : {"ev", "err", "scratch"}) std::remove(f);
  if (chdir("/") == 0) rmdir(dir_name);
}

void setup() {
  if (!mkdtemp(dir_name) || chdir(dir_name) != 0) std::abort();
  std::atexit(cleanup);
  if (std::FILE* f = std::fopen("scratch", "w")) {
    std::fputs("# comment\n1f 2e 3d\nline two # note\n", f);
    std::fclose(f);
  }
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();  // unknown trace sources print there
  host::ev_file = std::fopen("ev", "w");
  host::err_file = std::fopen("err", "w");
  platform::use_manual_clock();  // a broken reply's abort pause costs no real time
  platform::ports_set(std::make_unique<SinkCard>());
  host::args[0].flags = host::kInUse;
  host::args[0].zic = host::args[0].adr = kBase;
  host::CurrentBoard = 0;
  fresh_trace();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (setup(), true);
  static unsigned runs = 0;
  (void)ready;
  if (size > sizeof host::buffer.data) size = sizeof host::buffer.data;
  std::memset(host::buffer.data, 0, sizeof host::buffer.data);
  if (size) std::memcpy(host::buffer.data, data, size);
  std::uint8_t* m = host::buffer.data;
  // Inputs whose first byte has bit 7 clear are steered: a known type, a
  // destination the dispatch serves, a known trace source.
  if (size >= 21 && !(m[0] & 0x80)) {
    const std::uint16_t t = kTypes[m[1] % (sizeof kTypes / sizeof kTypes[0])];
    m[0] = std::uint8_t(t >> 8);
    m[1] = std::uint8_t(t);
    m[5] = (t & 0xF000) == 0x7000 || t < 0x1000 ? kDsts[m[5] & 1] : kDsts[2 + m[5] % 3];
    m[host::kMsgHeadBytes] = kSources[m[host::kMsgHeadBytes] % sizeof kSources];
  }
  const std::uint16_t type = size >= 2 ? std::uint16_t(m[0] << 8 | m[1]) : 0;
  if (type >= 0x7003 && type <= 0x7005) std::memcpy(host::buffer.data + host::kMsgHeadBytes, "scratch", 8);
  host::pmsg->code = type;
  host::pmsg->len = std::uint16_t(size);
  host::treat_mng_msg();
  check_trace();
  if (++runs % 64 == 0) host::mng_files_close();
  // Keep the logs from growing without bound over a long run.
  if (runs % 1024 == 0) {
    if (!std::freopen("ev", "w", host::ev_file) || !std::freopen("err", "w", host::err_file)) std::abort();
    fresh_trace();
  }
  return 0;
}
