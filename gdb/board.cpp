// The board as gdb's target, through its monitor.
#include "gdb/board.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "download/download.h"
#include "host/host.h"
#include "host/zeb.h"
#include "monitor/dialogue.h"

namespace gdb {
namespace {

// Memory one MD command reads: 16 lines of the dump, within one page of
// the monitor's paged output.
constexpr std::uint32_t kReadChunk = 256;
// Bytes one MS command writes: its line stays within 80 characters.
constexpr std::size_t kWriteChunk = 32;
// Bytes of one load block.
constexpr std::size_t kLoadBlock = 1024;
// Text held back as a possible stop listing, past which it is program output after all.
constexpr std::size_t kMaxHeld = 8192;

struct ExceptionSignal {
  const char* name;
  int signal;
};
constexpr ExceptionSignal kExceptionSignals[] = {
    {"Bus Error", kSigBus},
    {"Address Error", kSigBus},
    {"Format Error", kSigBus},
    {"Illegal Instruction", kSigIll},
    {"Privilege Violation", kSigIll},
    {"Line 1010 Emulator", kSigIll},
    {"Line 1111 Emulator", kSigIll},
    {"Zero Divide", kSigFpe},
    {"CHK Instruction", kSigFpe},
    {"TRAPV Instruction", kSigFpe},
    {"Trace", kSigTrap},
    {"Processor halted", kSigAbrt},
};

// Lines of the monitor's stop listing (and the GO line before a program's
// output) begin so; program output is passed on up to the first of them.
constexpr const char* kListingStarts[] = {"At Breakpoint", "Exception: ", "Exception Vector ", "PC =",
                                          "VEXIL Monitor/Debu"};
constexpr char kEffective[] = "Effective address: ";

// HOSTGDB_TRACE set: every monitor command and its reply go into vexil.err.
const bool trace = std::getenv("HOSTGDB_TRACE") != nullptr;

bool begins(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The line without its carriage returns and line end.
std::string_view bare(std::string_view l) {
  while (!l.empty() && l.front() == '\r') l.remove_prefix(1);
  while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
  return l;
}

bool listing_start(std::string_view l) {
  for (const char* p : kListingStarts)
    if (begins(l, p)) return true;
  return false;
}

// An unfinished line that may still become a listing line.
bool may_become_listing(std::string_view tail, bool effective) {
  tail = bare(tail);
  if (tail.empty()) return true;
  for (const char* p : kListingStarts)
    if (begins(p, tail) || begins(tail, p)) return true;
  return effective && (begins(kEffective, tail) || begins(tail, kEffective));
}

// How many characters at the end of s may begin a reply marker.
std::size_t marker_start(std::string_view s) {
  for (std::size_t n = std::min<std::size_t>(s.size(), mon::kMarkerLen - 1); n > 0; --n) {
    const std::string_view end = s.substr(s.size() - n);
    if ((end[0] == 'Q' || end[0] == 'R') && std::string_view("Q\b \b").substr(1, n - 1) == end.substr(1)) return n;
  }
  return 0;
}

std::string hex_addr(std::uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08X", unsigned(v));
  return b;
}

// The monitor's name of gdb's register n.
const char* monitor_reg(int n) {
  static const char* const kNames[kNumRegs] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "A0",
                                               "A1", "A2", "A3", "A4", "A5", "A6", "A7", "SR", "PC"};
  return kNames[n];
}

}  // namespace

int signal_of(std::string_view exception) {
  for (const auto& e : kExceptionSignals)
    if (exception == e.name) return e.signal;
  if (begins(exception, "Trap #")) return kSigTrap;
  return kSigEmt;
}

Stop BoardTarget::stop_of(const std::vector<std::string>& lines, bool step) {
  Stop s;
  for (const std::string& l : lines) {
    switch (mon::notice_of(l)) {
      case mon::Notice::Abort: s.signal = kSigInt; return s;
      case mon::Notice::Reset: s.signal = kSigKill; return s;
      case mon::Notice::Exception: s.signal = signal_of(mon::exception_name(l)); return s;
      case mon::Notice::None: break;
    }
    if (begins(l, "At Breakpoint")) return s;
  }
  // A trace step ends with the display alone; a program that ends with its
  // exit call comes back to the monitor the same way.
  if (!step) {
    s.exited = true;
    s.code = 0;
  }
  return s;
}

bool BoardTarget::link_ready() {
  const int b = mon::dialogue.board;
  if (!host::board_configured(b) || !host::link_down[b]) return true;
  std::string why;
  const int r = host::relink(b, &why);
  if (r < 0) {
    error_ = "the board's link cannot be opened again: " + why;
    return false;
  }
  // The mark stays until the next polling pass reads the link; a link
  // that is not lost (any more) is tried, and marked again if it fails.
  host::link_down[b] = false;
  if (r > 0) {
    regs_valid_ = false;
    if (link_back) link_back();
    // A board behind a link opened again may just be signing on: its
    // first prompt is awaited before gdb's question goes out.
    std::vector<std::string> ignored;
    mon::command("DC 0", ignored, kCommandMs);
  }
  return true;
}

int BoardTarget::run(std::string_view cmd, std::vector<std::string>& lines) {
  error_.clear();
  lines.clear();
  if (running_) {
    error_ = "the program runs";
    return -1;
  }
  if (!link_ready()) return -1;
  int rc = mon::command(cmd, lines, kCommandMs);
  // A link that failed under the command and opens again takes it once more.
  if (rc == mon::kLinkFailed && link_ready()) rc = mon::command(cmd, lines, kCommandMs);
  if (trace && host::err_file) {
    std::fprintf(host::err_file, "> %.*s (%d)\n", int(cmd.size()), cmd.data(), rc);
    for (const std::string& l : lines) std::fprintf(host::err_file, "< %s\n", l.c_str());
  }
  if (rc == mon::kLinkFailed) error_ = "the board's link failed";
  else if (rc == mon::kTimedOut) error_ = "the board's monitor did not answer " + std::string(cmd);
  if (rc != mon::kDone) return -1;
  error_ = mon::refusal(lines);
  return error_.empty() ? 0 : -1;
}

int BoardTarget::read_registers(std::uint32_t (&r)[kNumRegs]) {
  if (!regs_valid_) {
    std::vector<std::string> lines;
    if (run("RD", lines) != 0) return -1;
    mon::Registers got;
    if (!mon::parse_registers(lines, got)) {
      error_ = "no register display in the reply of RD";
      return -1;
    }
    regs_ = got;
    regs_valid_ = true;
  }
  for (int i = 0; i < 8; ++i) r[i] = regs_.d[i];
  for (int i = 0; i < 8; ++i) r[kRegA0 + i] = regs_.a[i];  // a6 is fp, a7 the active stack pointer
  r[kRegPs] = regs_.sr;
  r[kRegPc] = regs_.pc;
  return 0;
}

int BoardTarget::write_register(int n, std::uint32_t v) {
  if (n < 0 || n >= kNumRegs) return -1;
  std::vector<std::string> lines;
  regs_valid_ = false;  // the monitor may take a value otherwise (SR's unused bits)
  return run(std::string("RS ") + monitor_reg(n) + " " + hex_addr(v), lines);
}

int BoardTarget::read_memory(std::uint32_t address, std::uint8_t* out, std::size_t len) {
  std::size_t done = 0;
  while (done < len) {
    const std::uint32_t at = address + std::uint32_t(done);
    const std::uint32_t from = at & ~1u;
    const std::size_t want = std::min<std::size_t>(len - done, kReadChunk - (at - from));
    const std::uint32_t words = std::uint32_t((at - from + want + 1) / 2);
    char cmd[40];
    std::snprintf(cmd, sizeof cmd, "MD %08X:%X", unsigned(from), unsigned(words));
    std::vector<std::string> lines;
    if (run(cmd, lines) != 0 && error_.empty()) break;  // no answer at all
    const std::vector<std::uint8_t> bytes = mon::parse_dump(lines, from);
    const std::size_t skip = at - from;
    if (bytes.size() <= skip) break;
    const std::size_t n = std::min(want, bytes.size() - skip);
    std::memcpy(out + done, bytes.data() + skip, n);
    done += n;
    if (n < want) break;  // the board's memory ended
  }
  return done ? int(done) : -1;
}

bool BoardTarget::load(std::uint32_t address, const std::uint8_t* data, std::size_t len) {
  const int b = mon::dialogue.board;
  if (!host::board_configured(b) || (host::args[b].flags & host::kSerialPort)) return false;
  download::DL_TOOL t;
  t.out = t.err = host::err_file ? host::err_file : stderr;
  t.prog = "hostgdb";
  t.base = host::args[b].adr;
  t.zeb = host::args[b].zeb;
  t.timeout_s = kCommandMs / 1000;
  download::select_board(t);
  for (std::size_t i = 0; i < len; i += kLoadBlock) {
    const std::size_t n = std::min(kLoadBlock, len - i);
    if (!download::send_block(t, download::kCmdData, address + std::uint32_t(i), std::span(data + i, n))) {
      error_ = "the board took no more load blocks";
      host::pselect(b);
      return false;
    }
  }
  host::pselect(b);
  return true;
}

int BoardTarget::write_memory(std::uint32_t address, const std::uint8_t* data, std::size_t len) {
  if (len >= kLoadFrom) {
    // The board takes load blocks without a word back, and ignores what
    // falls outside its memory: both ends are asked first.
    std::uint8_t probe;
    if (read_memory(address, &probe, 1) != 1 || read_memory(address + std::uint32_t(len) - 1, &probe, 1) != 1)
      return -1;
    if (load(address, data, len)) return 0;
  }
  for (std::size_t i = 0; i < len; i += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, len - i);
    std::string cmd = "MS " + hex_addr(address + std::uint32_t(i)) + " ";
    char h[3];
    for (std::size_t k = 0; k < n; ++k) {
      std::snprintf(h, sizeof h, "%02X", unsigned(data[i + k]));
      cmd += h;
    }
    std::vector<std::string> lines;
    if (run(cmd, lines) != 0) return -1;
  }
  return 0;
}

int BoardTarget::breakpoint(std::uint32_t address, bool insert) {
  std::vector<std::string> lines;
  return run((insert ? "BR " : "NOBR ") + hex_addr(address), lines);
}

int BoardTarget::resume(bool step) {
  if (running_ || !link_ready()) return -1;
  regs_valid_ = false;
  stepping_ = step;
  skip_effective_ = !step;
  holding_ = false;
  passed_ = 0;
  mon::start_command(step ? "T" : "GO");
  running_ = true;
  return 0;
}

void BoardTarget::interrupt() {
  const int b = mon::dialogue.board;
  if (!running_ || !host::board_configured(b)) return;
  host::pselect(b);
  host::pabort(b);
}

void BoardTarget::kill() { interrupt(); }

bool BoardTarget::poll(std::string& output, Stop& stop) {
  if (!running_) return false;
  mon::Dialogue& d = mon::dialogue;
  const std::string_view t(d.text);
  // The marker taken off the text may have shortened it behind what was passed on.
  passed_ = std::min(passed_, t.size());
  // Whole lines of program output are passed on up to the first line that
  // may be the monitor's stop listing.
  while (!holding_) {
    const std::size_t nl = t.find('\n', passed_);
    if (nl == std::string_view::npos) break;
    const std::string_view line = t.substr(passed_, nl + 1 - passed_);
    const std::string_view b = bare(line);
    if (skip_effective_ && begins(b, kEffective)) {
      skip_effective_ = false;
      passed_ = nl + 1;
      continue;
    }
    if (listing_start(b)) {
      holding_ = true;
      break;
    }
    output += line;
    passed_ = nl + 1;
  }
  if (!holding_ && !d.ready && passed_ < t.size()) {
    const std::string_view tail = t.substr(passed_);
    const std::size_t nl = tail.find('\n');
    if (!may_become_listing(tail.substr(0, nl), skip_effective_)) {
      // The start of a reply marker at its end waits for the rest of it.
      const std::size_t keep = marker_start(tail);
      output += tail.substr(0, tail.size() - keep);
      passed_ = t.size() - keep;
    }
  }
  if (holding_ && !d.ready && t.size() - passed_ > kMaxHeld) {
    output += t.substr(passed_);  // too long for a listing: the program wrote it
    passed_ = t.size();
    holding_ = false;
  }
  if (!d.ready) {
    if (mon::link_failed()) {
      running_ = false;
      error_ = "the board's link failed";
      stop = Stop{};
      stop.signal = kSigKill;
      return true;
    }
    if (!holding_ && passed_ > 65536) {
      d.text.erase(0, passed_);
      passed_ = 0;
    }
    return false;
  }
  const std::vector<std::string> lines = mon::split_lines(t.substr(passed_));
  stop = stop_of(lines, stepping_);
  mon::Registers got;
  if (mon::parse_registers(lines, got)) {
    regs_ = got;
    regs_valid_ = true;
  }
  running_ = false;
  return true;
}

bool BoardTarget::stop_now(Stop& stop) {
  if (!running_) return false;
  interrupt();
  std::string ignored;
  bool stopped = false;
  mon::wait_for([&] { return stopped = poll(ignored, stop); }, kCommandMs);
  return stopped;
}

int BoardTarget::monitor_command(std::string_view cmd, std::string& out) {
  // The run commands would leave gdb not knowing that the program runs.
  std::string word;
  for (char c : cmd) {
    if (c == ' ' || c == '\t' || c == ';') {
      if (!word.empty()) break;
      continue;
    }
    word += char(std::toupper(static_cast<unsigned char>(c)));
  }
  static const char* const kRunWords[] = {"G", "GO", "GD", "GN", "GT", "T", "TC", "TT", "470SW"};
  for (const char* w : kRunWords)
    if (word == w) {
      out = "hostgdb: run the program with gdb's continue, step, next or stepi\n";
      return 0;
    }
  std::vector<std::string> lines;
  const int rc = run(cmd, lines);
  regs_valid_ = false;  // the command may have changed them
  if (rc != 0 && lines.empty()) {
    out = "hostgdb: " + error_ + "\n";
    return 0;
  }
  for (const std::string& l : lines) out += l + "\n";
  // A listing longer than a page goes on with RETURN; a sub-dialogue the
  // command opened (memory modify, line assembler, offsets, a macro's
  // definition) is ended, so that the monitor is at its command prompt
  // for the commands gdb sends next.
  for (int guard = 0; guard < 256; ++guard) {
    const std::vector<std::string> all = mon::split_lines(mon::dialogue.text);
    if (all.empty() || mon::is_command_prompt(all.back())) break;
    const bool more = mon::is_page_prompt(all.back());
    const char* next = more || begins(all.back(), "M=") ? "" : ".";
    if (!more) out += all.back() + next + "\n";
    if (mon::command(next, lines, kCommandMs) != mon::kDone) break;
    for (const std::string& l : lines)
      if (!more || !l.empty()) out += l + "\n";
  }
  return 0;
}

}  // namespace gdb
