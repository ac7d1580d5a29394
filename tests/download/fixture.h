// Fixture: the download tools run in-process against the simulated card, with
// a recording port backend in front of it that keeps every byte the host
// strobed onto the card, and a console on the boards that records the
// closing blocks the board took.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "download/download.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"

namespace dltest {

struct Block {
  std::uint32_t cmd = 0, address = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const Block&) const = default;
};

// Splits the strobed byte stream into load blocks (header, then count bytes).
inline std::vector<Block> split_blocks(const std::vector<std::uint8_t>& s, bool* complete) {
  std::vector<Block> out;
  std::size_t i = 0;
  auto be32 = [&](std::size_t k) {
    return std::uint32_t(s[k]) << 24 | std::uint32_t(s[k + 1]) << 16 | std::uint32_t(s[k + 2]) << 8 | s[k + 3];
  };
  *complete = true;
  while (i < s.size()) {
    if (s.size() - i < 12) return *complete = false, out;
    Block b{be32(i), be32(i + 4), {}};
    const std::uint32_t count = be32(i + 8);
    i += 12;
    if (s.size() - i < count) return *complete = false, out;
    b.data.assign(s.begin() + long(i), s.begin() + long(i + count));
    i += count;
    out.push_back(std::move(b));
  }
  return out;
}

// The simulated card with a tap on the host's side of the registers.
class RecordingCard final : public platform::PortBackend {
 public:
  std::uint8_t in(std::uint16_t port) override {
    std::uint8_t v = cards.in(port);
    if ((port & 7) == 0) {
      ++status_reads;
      const bool strobe = control[port & ~7u] & download::kCtlStrobe;
      long& stall = strobe ? stall_ack_low : stall_ack_high;
      if (stall > 0 || (strobe && platform::now_ms() < ack_from_ms)) {
        if (stall > 0) --stall;
        if (ms_per_stalled_read) platform::advance_ms(ms_per_stalled_read);
        v = strobe ? std::uint8_t(v & ~download::kStsAck) : std::uint8_t(v | download::kStsAck);
      }
    }
    return v;
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    const unsigned base = port & ~7u;
    if ((port & 7) == 1) data[base] = value;
    if ((port & 7) == 0) {
      if ((value & download::kCtlStrobe) && !(control[base] & download::kCtlStrobe)) {
        strobed[base].push_back(data[base]);
        selects[base].push_back(std::uint8_t(value & 0x70));
      }
      control[base] = value;
    }
    cards.out(port, value);
  }
  sim::CardBackend cards;
  // By card base: data port, control port, bytes strobed and the select field at each strobe.
  std::map<unsigned, std::uint8_t> data, control;
  std::map<unsigned, std::vector<std::uint8_t>> strobed, selects;
  long status_reads = 0;
  // Status reads that hide the acknowledge while the strobe is up / fake it while down.
  long stall_ack_low = 0, stall_ack_high = 0;
  // Time each stalled status read takes on the manual clock.
  int ms_per_stalled_read = 0;
  // The acknowledge is hidden while the strobe is up until the manual clock reaches this.
  std::int64_t ack_from_ms = 0;
  // The card's socket closed.
  bool gone = false;
  bool lost() const override { return gone; }
};

// Console of the boards under test: records the end-of-load calls.
class LoadConsole final : public sim::Console {
 public:
  struct Done {
    std::uint32_t cmd, address;
    bool operator==(const Done&) const = default;
  };
  void on_reset(std::int64_t) override {}
  void on_abort(std::int64_t) override {}
  void on_input(std::string_view, std::int64_t) override {}
  void on_load_done(std::uint32_t cmd, std::uint32_t address, std::int64_t) override { done.push_back({cmd, address}); }
  bool wants_input() const override { return false; }
  std::vector<Done> done;
};

struct ToolRun {
  int rc = 0;
  std::string out, err;
};

class ToolOnSimCard : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    auto backend = std::make_unique<RecordingCard>();
    card = backend.get();
    platform::ports_set(std::move(backend));
    // The process id keeps parallel runs of the suite (two build trees) apart.
    dir = ::testing::TempDir() + "dl_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
          std::to_string(::getpid()) + "/";
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
  }
  void TearDown() override {
    platform::ports_set(nullptr);
    platform::use_real_clock();
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
  }
  // The board at base/zeb with a recording console (created on first use).
  sim::Board& board(std::uint16_t base = 0x300, int zeb = 0) {
    sim::Board& b = *card->cards.card(base).board(zeb);
    if (!dynamic_cast<LoadConsole*>(b.console())) b.set_console(std::make_unique<LoadConsole>());
    return b;
  }
  std::vector<LoadConsole::Done>& done(std::uint16_t base = 0x300, int zeb = 0) {
    return static_cast<LoadConsole*>(board(base, zeb).console())->done;
  }
  std::vector<Block> blocks(std::uint16_t base = 0x300) {
    bool complete = false;
    auto b = split_blocks(card->strobed[base], &complete);
    EXPECT_TRUE(complete) << "a block was cut short";
    return b;
  }
  std::string file(const std::string& name, const std::string& content) {
    std::ofstream(dir + name, std::ios::binary) << content;
    return dir + name;
  }
  // Runs a tool's main with these arguments (program name first).
  ToolRun run(download::LoadFile loader, std::vector<std::string> args) {
    board();  // the default board records its closing blocks
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ToolRun r;
    char *ob = nullptr, *eb = nullptr;
    std::size_t on = 0, en = 0;
    std::FILE* o = open_memstream(&ob, &on);
    std::FILE* e = open_memstream(&eb, &en);
    r.rc = download::tool_main(int(args.size()), argv.data(), {loader, "help text\n", false}, o, e);
    std::fclose(o);
    std::fclose(e);
    r.out.assign(ob, on);
    r.err.assign(eb, en);
    std::free(ob);
    std::free(eb);
    return r;
  }
  ToolRun srload(std::vector<std::string> args) {
    args.insert(args.begin(), "srload");
    return run(download::load_srec_file, std::move(args));
  }
  ToolRun binload(std::vector<std::string> args) {
    args.insert(args.begin(), "binload");
    return run(download::load_aout_file, std::move(args));
  }
  std::vector<std::uint8_t> memory(std::uint32_t addr, std::uint32_t len, std::uint16_t base = 0x300, int zeb = 0) {
    const sim::Memory& m = board(base, zeb).memory();
    std::vector<std::uint8_t> v;
    for (std::uint32_t i = 0; i < len; ++i) v.push_back(m.read8(addr + i));
    return v;
  }
  RecordingCard* card = nullptr;
  std::string dir;
};

// One S-record line with its checksum: type, address (or record count) of
// alen bytes, data.
inline std::string srec_line(int type, int alen, std::uint32_t value, const std::vector<std::uint8_t>& data = {}) {
  std::vector<std::uint8_t> b{std::uint8_t(alen + int(data.size()) + 1)};
  for (int i = alen - 1; i >= 0; --i) b.push_back(std::uint8_t(value >> (8 * i)));
  b.insert(b.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (auto x : b) sum += x;
  b.push_back(std::uint8_t(~sum));
  std::string line = "S" + std::to_string(type);
  char hx[3];
  for (auto x : b) {
    std::snprintf(hx, sizeof hx, "%02X", x);
    line += hx;
  }
  return line + "\n";
}

inline std::vector<std::uint8_t> bytes(std::initializer_list<int> l) {
  std::vector<std::uint8_t> v;
  for (int x : l) v.push_back(std::uint8_t(x));
  return v;
}

}  // namespace dltest
