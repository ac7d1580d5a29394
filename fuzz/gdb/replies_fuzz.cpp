// Arbitrary console text from a board where the monitor's replies are
// expected: the reply parsers over its lines, and the running program's
// watcher over its chunks (output passed on, the stop listing read). None
// may read out of bounds; a dump never yields more than its lines hold.
#include <cstdint>
#include <string>
#include <string_view>

#include "gdb/board.h"
#include "host/host.h"
#include "monitor/dialogue.h"
#include "monitor/replies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = mon::split_lines(text);
  mon::Registers regs;
  mon::parse_registers(lines, regs);
  const auto bytes = mon::parse_dump(lines, size ? data[0] : 0);
  if (bytes.size() > 16 * lines.size()) __builtin_trap();
  mon::parse_breakpoints(lines);
  mon::refusal(lines);
  for (const auto& l : lines) {
    mon::parse_disasm(l);
    mon::notice_of(l);
    mon::exception_name(l);
    mon::is_prompt(l);
  }

  // The same bytes as the chunks of a running program, cut where a byte
  // below 8 stands.
  host::num_boards = 1;
  mon::reset_dialogue();
  gdb::BoardTarget board;
  board.resume(size && (data[0] & 1));
  mon::dialogue.sent = true;
  std::string chunk, out;
  gdb::Stop stop;
  bool stopped = false;
  for (std::size_t i = 0; i <= size && !stopped; ++i) {
    if (i < size && data[i] >= 8) {
      chunk += char(data[i]);
      continue;
    }
    mon::check_output(reinterpret_cast<std::uint8_t*>(chunk.data()), int(chunk.size()));
    chunk.clear();
    stopped = board.poll(out, stop);
  }
  if (out.size() > size) __builtin_trap();
  return 0;
}
