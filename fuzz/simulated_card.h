// For fuzz targets that talk to boards: the in-process simulated card and
// the manual clock, set up once for all runs.
#pragma once
#include <memory>

#include "platform/clock.h"
#include "platform/ports.h"
#include "sim/inprocess.h"

namespace fuzzdev {

inline void use_simulated_card() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::use_manual_clock();
  platform::ports_set(std::make_unique<sim::CardBackend>());
}

}  // namespace fuzzdev
