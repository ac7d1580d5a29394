// One monitor for all runs of a fuzz target (the processor is made once),
// freshly reset; last_chunk() is what it emitted last.
#pragma once
#include <string>

#include "sim/monitor.h"

inline std::string& last_chunk() {
  static std::string last;
  return last;
}

inline sim::Memory& fuzz_memory() {
  static sim::Memory mem;
  return mem;
}

inline sim::Monitor& fuzz_monitor() {
  sim::Memory& mem = fuzz_memory();
  static sim::Monitor mon;
  static bool attached = false;
  if (!attached) {
    mon.attach_memory(mem);
    mon.emit = [](std::string_view s) { last_chunk().assign(s); };
    attached = true;
  }
  mon.on_reset(0);
  mon.step(1000);
  return mon;
}

// The reply marker ends whatever the monitor said last.
inline bool ends_with_marker() {
  const std::string& l = last_chunk();
  return l.size() >= 4 && l.compare(l.size() - 4, 4, "Q\b \b") == 0;
}
