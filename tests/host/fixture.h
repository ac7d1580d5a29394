// Fixture: the host core against the in-process simulated card (at 0x300)
// on the manual clock, with the logs in a temporary directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"

// Everything written to a log file so far.
inline std::string log_text(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  char buf[256];
  while (std::fgets(buf, sizeof buf, f)) s += buf;
  return s;
}

class HostOnSimCard : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::use_manual_clock();
    host::reset_state();
    auto backend = std::make_unique<sim::CardBackend>();
    cards = backend.get();
    platform::ports_set(std::move(backend));
    // Each test runs in a process of its own, often in parallel: an
    // anonymous file each.
    host::err_file = std::tmpfile();
  }
  void TearDown() override {
    if (host::err_file) std::fclose(host::err_file);
    host::err_file = nullptr;
    platform::ports_set(nullptr);
    platform::use_real_clock();
  }
  // Names boards on the card at 0x300 as the command line would.
  void boards(std::vector<std::string> argv) {
    argv.insert(argv.begin(), "hostwin");
    std::vector<char*> p;
    for (auto& a : argv) p.push_back(a.data());
    host::process_args(int(p.size()), p.data());
  }
  sim::Board& board(int zeb) { return *cards->card(0x300).board(zeb); }
  // Runs passes until pred holds or limit passes went by, letting time move.
  template <typename Pred>
  bool run_until(Pred pred, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      host::com_loop(nullptr);
      platform::advance_ms(5);
    }
    return pred();
  }
  std::string err_log() {
    return log_text(host::err_file);
  }
  sim::CardBackend* cards = nullptr;
};
