// The simulated monitor: console dialogue, command language, sub-dialogues
// and running programs on the board's processor.
#include "sim/monitor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sim/asm.h"
#include "sim/disasm.h"
#include "sim/monitor_text.h"

namespace sim {
using montext::hex8;
using montext::split_args;
using montext::trim;
using montext::upper;
using montext::words_of;
using montext::Args;
namespace {

// Bit 13 of the status register, the supervisor bit. It decides which stack pointer A7 stands for,
// so the register commands below test it before they touch USP, SSP or A7.
constexpr std::uint16_t kSrS = 0x2000;
// The limit for macro_depth_, which run_macro() raises at the start of a macro and drain() sets
// back to 0 once the command queue is empty. It ends a macro that calls itself.
constexpr int kMaxMacroDepth = 8;
// The vector of TRAP #15, by which a running program calls the monitor; monitor_call() serves it.
constexpr int kTrapMonitor = kVecTrap0 + 15;

// Exception names of the notices, by vector.
struct VectorName {
  int vector;
  const char* name;
};
// Vectors missing here still get a name: vector_name() falls back to "Trap #n" for the sixteen
// TRAP vectors and to "Vector n" for the rest.
constexpr VectorName kVectorNames[] = {
    {kVecBusError, "Bus Error"},
    {kVecAddressError, "Address Error"},
    {kVecIllegal, "Illegal Instruction"},
    {kVecZeroDivide, "Zero Divide"},
    {kVecChk, "CHK Instruction"},
    {kVecTrapv, "TRAPV Instruction"},
    {kVecPrivilege, "Privilege Violation"},
    {kVecTrace, "Trace"},
    {kVecLineA, "Line 1010 Emulator"},
    {kVecLineF, "Line 1111 Emulator"},
    {14, "Format Error"},
    {15, "Uninitialized Interrupt"},
    {24, "Spurious Interrupt"},
};

// The table is searched first, then the TRAP range: kVecTrap0 + 3 gives "Trap #3", while a vector
// outside both, such as 200, gives "Vector 200".
std::string vector_name(int vector) {
  for (const auto& v : kVectorNames)
    if (v.vector == vector) return v.name;
  char buf[32];
  if (vector >= kVecTrap0 && vector < kVecTrap0 + 16) std::snprintf(buf, sizeof buf, "Trap #%d", vector - kVecTrap0);
  else std::snprintf(buf, sizeof buf, "Vector %d", vector);
  return buf;
}

// Indexed by the 3-bit function code held in SFC and DFC: 1 and 2 are user data and program, 5 and
// 6 supervisor data and program, 7 CPU space. The codes without such a meaning show their number.
constexpr const char* kFunctionCodes[8] = {"F0", "UD", "UP", "F3", "F4", "SD", "SP", "CS"};
// Indexed by the two trace bits, 15 and 14 of the status register: 0 is no tracing, 1 trace on
// change of flow, 2 trace on each instruction, and 3 is not a valid setting.
constexpr const char* kTrace[4] = {"OFF", "CHG", "ALL", "INV"};

// The status register as "TR:OFF_S_7_X.Z.." (trace, supervisor, mask, XNZVC).
std::string sr_mnemonic(std::uint32_t sr) {
  // For example $2704 has trace bits 0, the supervisor bit set, mask 7 and only Z among the
  // condition codes, which gives "TR:OFF_S_7_..Z..".
  std::string m = std::string("TR:") + kTrace[sr >> 14 & 3] + "_" + (sr & kSrS ? 'S' : '.') + "_";
  m += "0123456789ABCDEF"[sr >> 8 & 0xF];
  m += '_';
  const char* bits = "XNZVC";
  // X is bit 4 and C is bit 0, so the shift runs from 4 down to 0 to match the order of the
  // letters.
  for (int i = 0; i < 5; ++i) m += (sr >> (4 - i) & 1) ? bits[i] : '.';
  return m;
}

// The names a macro may not take and, together with the macros themselves, the words a macro line
// may begin with. A new command needs an entry here as well as its branch in execute(). MT is
// reserved too, although execute() serves it only in the diagnostics directory.
constexpr const char* kCommands[] = {"RD", "RS", "RM", "OF", "BR", "NOBR", "MD", "MM", "M", "MS", "MA", "NOMA",
                                     "MAE", "MAL", "NOMAL", "MALS", "DC", "GO", "G", "GD", "GN", "GT", "T", "TC",
                                     "TT", "BC", "BF", "BM", "BS", "BV", "DU", "LO", "VE", "SD", "RESET", "HE",
                                     "470SW", "MT"};

// Compares exactly, and the table is in upper case, so callers pass the word through upper()
// first.
bool is_command(const std::string& word) {
  return std::find_if(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return word == c; }) !=
         std::end(kCommands);
}

// Every line stays within 79 columns: a host's window or terminal of 80
// would wrap a longer one.
constexpr const char* kHelp[] = {
    "BR   addr[:count]  Breakpoint insert       NOBR [addr]  Breakpoint delete",
    "DC   expr          Data conversion",
    "GO/G [addr]        Go to target code       GD [addr]    Go, no breakpoints",
    "GN                 Go, stop after next     GT addr      Go, temporary break",
    "T    [count]       Trace instruction",
    "MA   [name]        Macro define/display    NOMA [name]  Macro delete",
    "MAL/NOMAL          Macro expansion listing on/off        MALS  listing state",
    "MD   addr[:n][;DI] Memory display          MM addr[;DI] Memory modify",
    "MS   addr data     Memory set              OF [rN[;A]]  Offset registers",
    "RD                 Register display        RS reg value Register set",
    "RM   [reg]         Register modify         TC [count]     Trace to flow change",
    "TT   addr          Trace to temp. break    MAE name       Macro edit",
    "BC   range dest    Block compare           BM range dest  Block move",
    "BF   range data    Block fill              BS range data  Block search",
    "BV   range data    Block verify            (range: start end, or start:count)",
    "DU   range         Dump S-records          LO [offset]    Load S-records",
    "VE   [offset]      Verify S-records        SD             Switch directory",
    "RESET [W|C]        Warm (W) or cold (C) reset",
    "470SW              Start the protocol software",
};

// The diagnostics directory (SD): its own commands in front of the
// debugger's.
constexpr const char* kDiagHelp[] = {
    "MT   range         Memory test (every byte, patterns 55 and AA, kept)",
    "SD                 Back to the debugger directory",
    "HE                 This list; the debugger's commands work here too",
};
constexpr char kDiagPrompt[] = "VEXILdiag>";

// RM walks the registers in the order of the register display.
constexpr const char* kRegOrder[] = {"PC", "SR", "VBR", "SFC", "DFC", "USP", "SSP", "D0", "D1", "D2", "D3", "D4",
                                     "D5", "D6", "D7", "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"};
constexpr int kRegCount = int(std::size(kRegOrder));
constexpr int kFlowScan = 4096;  // instructions TC looks ahead for the next that may change flow

// Whether an instruction (by its disassembly) may change the flow: branches,
// jumps, calls, returns, traps. TC runs at full speed up to the next one and
// single-steps only that.
bool may_change_flow(const std::string& text) {
  // The disassembly writes the mnemonic first, with the size behind a point, so cutting at the
  // first blank or point turns "BSR.L $4000" into "BSR". CHK, CHK2, DIVU and DIVS are in the list
  // because they can end in an exception instead of the next instruction.
  const std::string m = text.substr(0, text.find_first_of(" ."));
  static const char* const kFlow[] = {"BRA", "BSR", "BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS",
                                      "BPL", "BMI", "BGE", "BLT", "BGT", "BLE", "BHS", "BLO", "JMP", "JSR",
                                      "RTS", "RTE", "RTR", "RTD", "TRAPV", "ILLEGAL", "BKPT", "STOP", "CHK",
                                      "CHK2", "DIVU", "DIVS"};
  // The prefixes take in whole families, DBRA or DBNE and TRAP, TRAPV or TRAPcc, without a list of
  // their conditions.
  if (m.starts_with("DB") || m.starts_with("TRAP")) return true;
  return std::find_if(std::begin(kFlow), std::end(kFlow), [&](const char* f) { return m == f; }) != std::end(kFlow);
}

}  // namespace

// The monitor starts with a memory of its own, so mem_ points at a block before a board attaches
// one. own_memory_ has to be declared before mem_ in the class, since mem_ is initialised from it.
Monitor::Monitor() : own_memory_(std::make_unique<Memory>()), mem_(own_memory_.get()) { regs_ = reset_state(*mem_); }

Monitor::~Monitor() = default;

// The processor is dropped first because it was built on the old memory, and the monitor's own
// block is freed only after mem_ has moved away from it. The next call of cpu() builds a processor
// on the new memory. The caller keeps ownership of memory and must keep it alive as long as the
// monitor uses it.
void Monitor::attach_memory(Memory& memory) {
  cpu_.reset();
  mem_ = &memory;
  own_memory_.reset();
  regs_ = reset_state(*mem_);
}

// The processor is created on first use, so a monitor that never runs a program has none. The trap
// handler captures this, which is sound because the monitor owns the processor and outlives it.
Cpu& Monitor::cpu() {
  if (!cpu_) {
    cpu_ = std::make_unique<Cpu>(*mem_);
    // Console calls are served while the program runs; a slice ends when it
    // has written a few packets' worth.
    cpu_->serve_trap(kTrapMonitor, [this] {
      // False means that the call is not one to serve here, such as the return to the monitor;
      // step() has a branch of its own for a TRAP #15 that ends a run.
      if (!monitor_call()) return false;
      if (output_in_slice_ >= kSliceOutput) cpu_->end_slice();
      return true;
    });
  }
  return *cpu_;
}

// Brings the monitor to its state at power-on but leaves the contents of memory alone. Nothing is
// sent here: a sign_on_at_ of 0 or more means "still starting", which keeps end_reply() silent
// until step() prints the banner at that time.
void Monitor::on_reset(std::int64_t now_ms) {
  sw_.stop();
  ready_ = false;
  running_ = false;
  line_.clear();
  last_.clear();
  mode_ = Mode::Command;
  pending_.clear();
  queue_.clear();
  bps_.clear();
  std::fill(std::begin(offsets_), std::end(offsets_), 0u);
  // Register 7 holds 0 and cannot be changed, so with it as the automatic register eval() adds
  // nothing to addresses until the user picks another with OF rN;A.
  auto_reg_ = 7;
  macros_.clear();
  macro_listing_ = false;
  diagnostics_ = false;
  unpaged_ = false;
  regs_ = reset_state(*mem_);
  sign_on_at_ = now_ms + kSignOnDelayMs;
}

// Milliseconds until step() has work to do, 0 for at once and -1 for nothing timed. A running
// program comes first, since each step() carries it further; after it the protocol software, if
// active, decides alone.
int Monitor::next_event_ms(std::int64_t now_ms) const {
  if (running_) return 0;
  if (sw_.running()) return sw_.next_event_ms(now_ms);
  if (sign_on_at_ < 0) return -1;
  return sign_on_at_ > now_ms ? int(sign_on_at_ - now_ms) : 0;
}

void Monitor::on_abort(std::int64_t) {
  if (sign_on_at_ >= 0) return;  // still starting: nothing to abort
  sw_.stop();  // the abort ends the protocol software too
  line_.clear();
  pending_.clear();
  queue_.clear();
  // This has to come before the mode is set back: ending the definition through macro_def_line()
  // also removes a macro that has no line yet, which would otherwise stay in the table empty.
  if (mode_ == Mode::MacroDef) macro_def_line("");  // ends the definition as an empty line would
  mode_ = Mode::Command;
  out("\r\nException: ABORT\r\n");
  // Both ways end in a prompt. stop() fetches the registers from the processor, shows them and
  // prompts through drain(); without a program only the prompt is due. The queue is already empty
  // here, so drain() does not carry on with the rest of a macro.
  if (running_) {
    stop("");
    return;
  }
  end_reply();
}

void Monitor::on_load_done(std::uint32_t cmd, std::uint32_t address, std::int64_t) {
  if (running_) return;  // a load under a running program only changes memory
  regs_.pc = address;
  // Any load sets the PC, so that a plain GO starts the loaded program; command 7 also starts it
  // at once.
  if (cmd != 7) return;
  mode_ = Mode::Command;
  queue_.clear();
  line("Effective address: " + hex8(address));
  start(Run::Go, 0);
  // With the program started, drain() takes no line from the queue and end_reply() sends the
  // address line without a prompt. If the processor was not available, running_ is still false and
  // the prompt follows the complaint.
  drain();
}

void Monitor::on_input(std::string_view bytes, std::int64_t now_ms) {
  // Kept for the commands that need the time but are not given it: cmd_reset() and
  // start_protocol_software() read it.
  input_ms_ = now_ms;
  std::string echo;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Asked again for each byte, because a line ended earlier in the same input may have started
    // the software. The bytes behind that line then belong to the software. The echo is empty at
    // this point, having been sent at the end of the line.
    if (sw_.running()) return software_input(bytes.substr(i), now_ms);
    if (running_) break;  // nobody reads the console while a program runs
    if (c == '\r' || c == '\n') {
      echo += "\r\n";
      out(echo);
      echo.clear();
      std::string text = line_;
      line_.clear();
      repeat_ = false;
      // A line led by a blank (a host's own refresh) is not remembered: an
      // empty line goes on repeating the command before it, MD where it was.
      const bool remembered = text.empty() || (text[0] != ' ' && text[0] != '\t');
      if (mode_ == Mode::Command) {
        // An empty line stands for the last command. repeat_ tells cmd_md() to go on from where
        // its listing ended instead of reading its address again.
        if (text.empty()) {
          text = last_;
          repeat_ = true;
        } else if (remembered) {
          last_ = text;
        }
      }
      // Keeps the place of MD across a line led by a blank. After MD showed 32 words from $1000, a
      // host's " MD 2000" moves md_ to $2040; putting the old value back lets the user's next
      // Enter go on at $1040.
      const MdRepeat kept = md_;
      dispatch(text);
      if (!remembered) md_ = kept;
      drain();
    } else if (c == '\b' || c == 0x7F) {
      // On an empty line nothing is echoed, so that backspaces cannot wipe out the prompt on the
      // screen.
      if (!line_.empty()) {
        line_.pop_back();
        echo += "\b \b";
      }
    } else if ((std::isprint(static_cast<unsigned char>(c)) || c == '\t') && line_.size() < (mode_ == Mode::Load ? kMaxLoadLine : kMaxLine)) {
      // A character is echoed only when it is stored. One beyond the length limit, or another
      // control character, is dropped without echo, so the screen shows what the line really
      // holds. S-record lines in a load have a limit of their own.
      line_ += c;
      echo += c;
    }
  }
  if (!echo.empty()) out(echo);
}

bool Monitor::start_protocol_software() {
  // The hooks are set again at each start. They reach the console and memory through this monitor
  // and look up mem_ and send_management when called, so a memory attached later or a handler set
  // later is the one they use.
  sw_.emit = [this](std::string_view s) { out(s); };
  sw_.send_management = [this](std::uint16_t code, std::string_view d) {
    if (send_management) send_management(code, d);
  };
  sw_.read8 = [this](std::uint32_t a) { return mem_->read8(a); };
  sw_.write8 = [this](std::uint32_t a, std::uint8_t v) { mem_->write8(a, v); };
  sw_.board_number = board_number;
  sw_.start(input_ms_);
  return true;
}

void Monitor::software_input(std::string_view bytes, std::int64_t now_ms) {
  sw_.on_input(bytes, now_ms);
  if (!sw_.running()) end_reply();  // "000": the monitor has the console again
}

void Monitor::dispatch(const std::string& text) {
  if (mode_ == Mode::Paging) {
    // RETURN leaves the rest of the listing in pending_, and the end_reply() that follows in
    // drain() sends the next page. Any other answer drops the listing and the queued macro lines
    // as well, and is not run as a command.
    if (!trim(text).empty()) {  // anything but RETURN ends the listing
      pending_.clear();
      queue_.clear();
    }
    mode_ = paged_mode_;
    return;
  }
  // These two modes come before the test for ".", so in them a point is handed on as an ordinary
  // line and does not end the dialogue.
  if (mode_ == Mode::MacroDef) return macro_def_line(text);
  if (mode_ == Mode::Load) return load_line(text);
  if (mode_ != Mode::Command && trim(text) == ".") {  // "." ends the memory, register, macro and offset dialogues
    mode_ = Mode::Command;
    return;
  }
  switch (mode_) {
    case Mode::MemModify: return mem_modify_line(text);
    case Mode::LineAsm: return line_asm_line(text);
    case Mode::OffsetEdit: return offset_line(text);
    case Mode::RegModify: return reg_modify_line(text);
    case Mode::MacroEdit: return macro_edit_line(text);
    default:
      if (!trim(text).empty()) execute(text);
      return;
  }
}

// Works off queued macro lines until one starts a program, a listing waits for its next page or
// more than a page of output has gathered. What is left stays queued and goes on at a later
// drain(), for instance when stop() ends the program.
void Monitor::drain() {
  while (!running_ && mode_ != Mode::Paging && !queue_.empty() && pending_.size() <= std::size_t(kPageLines)) {
    // The line is copied and removed before it runs, because run_macro() puts the lines of a
    // nested macro at the front of the same queue.
    std::string next = queue_.front();
    queue_.pop_front();
    if (macro_listing_) line("> " + next);
    // A queued line counts as typed anew. Without this, Enter on a macro name would make an MD
    // inside the macro go on from its last listing instead of from its own address.
    repeat_ = false;
    dispatch(next);
  }
  if (queue_.empty()) macro_depth_ = 0;
  end_reply();
}

// Ends a reply: sends at most one page of the pending lines, then the prompt of the current mode.
// Lines left over switch to Paging, whose prompt asks for the next page. unpaged_ lifts the limit
// for one reply and is cleared here.
void Monitor::end_reply() {
  if (sign_on_at_ >= 0) return;  // a reset: the banner and the prompt come later
  const std::size_t n = unpaged_ ? pending_.size() : std::min<std::size_t>(pending_.size(), kPageLines);
  unpaged_ = false;
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += pending_[i] + "\r\n";
  pending_.erase(pending_.begin(), pending_.begin() + long(n));
  if (!text.empty()) out(text);
  // The mode to come back to is stored only when paging begins. Stored while already paging, it
  // would be Paging itself, and the dialogue that made the listing could not be found again.
  if (!pending_.empty() && mode_ != Mode::Paging) {
    paged_mode_ = mode_;
    mode_ = Mode::Paging;
  }
  if (running_ || sw_.running()) return;  // the reply ends when the program or the software stops
  ready_ = true;
  out(sub_prompt() + kReplyMarker);
}

// Sends what is pending without pages and without a prompt. Text that goes straight to out() needs
// this first, or it would overtake lines that were written earlier.
void Monitor::flush() {
  std::string text;
  for (const auto& l : pending_) text += l + "\r\n";
  pending_.clear();
  if (!text.empty()) out(text);
}

std::string Monitor::sub_prompt() const {
  char b[64];
  switch (mode_) {
    case Mode::Paging: return kPagePrompt;
    case Mode::MacroDef: return "M=";
    case Mode::MemModify: {
      // The prompt shows what is in memory now, with two digits a byte: a word of $12 at $1000
      // reads "00001000 0012? ". As the prompt is built after each answer, stepping back over a
      // changed cell shows its new value.
      const std::uint32_t v = mm_size_ == 1 ? mem_->read8(cursor_) : mm_size_ == 2 ? mem_->read16(cursor_) : mem_->read32(cursor_);
      std::snprintf(b, sizeof b, "%08X %0*X? ", unsigned(cursor_), mm_size_ * 2, unsigned(v));
      return b;
    }
    case Mode::LineAsm: return hex8(cursor_) + "? ";
    case Mode::OffsetEdit: return offset_entry(of_reg_) + "? ";
    case Mode::RegModify: {
      std::uint32_t v = 0;
      // The result is not checked, because each name in kRegOrder is one that register_value()
      // knows.
      register_value(kRegOrder[rm_reg_], v);
      const std::string name = kRegOrder[rm_reg_];
      const int digits = name == "SR" ? 4 : name == "SFC" || name == "DFC" ? 1 : 8;
      std::snprintf(b, sizeof b, "%-3s =%0*X? ", name.c_str(), digits, unsigned(v));
      return b;
    }
    case Mode::MacroEdit: {
      auto it = std::find_if(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == defining_; });
      // Behind the last line there is no text to show, and the prompt is the number alone: a macro
      // of two lines asks "03 ? " there.
      const bool at_line = it != macros_.end() && macro_edit_at_ < it->second.size();
      std::snprintf(b, sizeof b, "%02u ", unsigned(macro_edit_at_ + 1));
      return std::string(b) + (at_line ? it->second[macro_edit_at_] + "? " : "? ");
    }
    case Mode::Load: return "";
    case Mode::Command: break;
  }
  return diagnostics_ ? kDiagPrompt : kPrompt;
}

void Monitor::unknown(const std::string& word) { line("*** Unknown Command: " + word + " ***"); }

void Monitor::execute(const std::string& text) {
  const std::string t = trim(text);
  // A semicolon ends the word too but stays in the arguments, so that an option written straight
  // behind the command is still seen as one.
  std::size_t end = t.find_first_of(" \t;");
  const std::string word = upper(t.substr(0, end));
  const std::string args = end == std::string::npos ? std::string() : trim(t.substr(end));
  if (word == "RD") return cmd_rd();
  if (word == "RS") return cmd_rs(args);
  if (word == "OF") return cmd_of(args);
  if (word == "BR") return cmd_br(args, false);
  if (word == "NOBR") return cmd_br(args, true);
  if (word == "MD") return cmd_md(args);
  if (word == "MM" || word == "M") return cmd_mm(args);
  if (word == "MS") return cmd_ms(args);
  if (word == "MA") return cmd_ma(args);
  if (word == "NOMA") return cmd_noma(args);
  if (word == "MAL" || word == "NOMAL") {
    macro_listing_ = word == "MAL";
    return;
  }
  if (word == "MALS") return line(macro_listing_ ? "ON" : "OFF");
  if (word == "DC") return cmd_dc(args);
  if (word == "GO" || word == "G" || word == "GD" || word == "GN" || word == "GT" || word == "T")
    return cmd_go(word, args);
  if (word == "HE") return cmd_help();
  if (word == "RM") return cmd_rm(args);
  if (word == "MAE") return cmd_mae(args);
  if (word == "TC" || word == "TT") return cmd_trace_flow(word, args);
  if (word == "BC") return cmd_bc(args);
  if (word == "BF") return cmd_bf(args);
  if (word == "BM") return cmd_bm(args);
  if (word == "BS") return cmd_bs(args);
  if (word == "BV") return cmd_bv(args);
  if (word == "DU") return cmd_du(args);
  if (word == "LO" || word == "VE") return cmd_lo(args, word == "VE");
  if (word == "SD") return cmd_sd();
  if (word == "RESET") return cmd_reset(args);
  if (word == "MT" && diagnostics_) return cmd_mt(args);
  if (word == "470SW" && start_protocol_software()) return;
  // Macros come last, so a command wins over a macro of the same name; cmd_ma() refuses such names
  // from the start.
  if (run_macro(word, args)) return;
  unknown(word);
}

// ---- values ----

bool Monitor::eval(std::string_view expr, std::uint32_t& value, bool address) {
  // Adds up signed terms from left to right, modulo 2^32. A term is an offset register r0 to r7,
  // one to four quoted characters or a number. Blanks are taken out first, so "1000 + 20" is one
  // expression. value is written only on success.
  std::string e;
  for (char c : expr)
    if (c != ' ' && c != '\t') e += c;
  if (e.empty()) return false;
  std::uint32_t sum = 0;
  bool offset_named = false;
  std::size_t i = 0;
  while (i < e.size()) {
    bool neg = false;
    if (e[i] == '+' || e[i] == '-') {
      neg = e[i] == '-';
      ++i;
    } else if (i != 0) {
      // Behind the first term a sign is required. This also turns down "r10", where the term ends
      // after r1 and a bare 0 follows.
      return false;
    }
    std::size_t j = i;
    std::uint32_t term;
    if (j < e.size() && (e[j] == 'r' || e[j] == 'R')) {
      if (j + 1 >= e.size() || e[j + 1] < '0' || e[j + 1] > '7') return false;
      term = offsets_[e[j + 1] - '0'];
      offset_named = true;
      j += 2;
    } else if (j < e.size() && e[j] == '\'') {
      auto close = e.find('\'', j + 1);
      if (close == std::string::npos || close == j + 1 || close - j - 1 > 4) return false;
      term = 0;
      // The characters are packed with the last one lowest: 'AB' becomes $4142.
      for (std::size_t k = j + 1; k < close; ++k) term = term << 8 | std::uint8_t(e[k]);
      j = close + 1;
    } else {
      while (j < e.size() && e[j] != '+' && e[j] != '-') ++j;
      std::int64_t v;
      if (!parse_number(std::string_view(e).substr(i, j - i), v)) return false;
      term = std::uint32_t(v);
    }
    sum = neg ? sum - term : sum + term;
    i = j;
  }
  // Addresses are relative to the automatic offset register unless the expression names one
  // itself. With r1 automatic and holding $2000, an address of $100 means $2100, while $100+r7
  // stays $100 because r7 is 0.
  if (address && !offset_named) sum += offsets_[auto_reg_];
  value = sum;
  return true;
}

// The complaint is printed here, so a caller only has to return when it gets false.
bool Monitor::address_arg(std::string_view expr, std::uint32_t& value) {
  if (eval(expr, value, true)) return true;
  line("Invalid Expression: " + std::string(expr));
  return false;
}

std::string Monitor::dis_line(std::uint32_t address, std::uint32_t* length) {
  const Insn in = disassemble(*mem_, address);
  std::string l = hex8(address) + "  ";
  char w[8];
  // At most five words are shown. Address, two blanks and five words of 5 characters take 35
  // columns, so the resize below pads to column 47 and cuts nothing off. length still gives the
  // full size of a longer instruction.
  for (std::uint32_t k = 0; k < in.length && k < 10; k += 2) {
    std::snprintf(w, sizeof w, "%04X ", unsigned(mem_->read16(address + k)));
    l += w;
  }
  // The instruction text stands 39 characters behind the address.
  l.resize(8 + 39, ' ');
  l += in.text;
  if (length) *length = in.length;
  return l;
}

// Shows regs_, the monitor's copy. While a program runs that copy is out of date, so stop() and
// the trace in step() fetch the registers from the processor before they come here.
void Monitor::register_display() {
  const Regs& r = regs_;
  char b[160];
  const bool s = r.sr & kSrS;
  std::snprintf(b, sizeof b, "PC =%08X SR =%04X=%s VBR =%08X", unsigned(r.pc), unsigned(r.sr),
                sr_mnemonic(r.sr).c_str(), unsigned(r.vbr));
  line(b);
  // The '*' marks the stack pointer in use, chosen by the supervisor bit.
  std::snprintf(b, sizeof b, "SFC =%X=%s DFC =%X=%s USP%c=%08X SSP%c=%08X", unsigned(r.sfc), kFunctionCodes[r.sfc & 7],
                unsigned(r.dfc), kFunctionCodes[r.dfc & 7], s ? ' ' : '*', unsigned(r.usp), s ? '*' : ' ',
                unsigned(r.ssp));
  line(b);
  // One row for each four registers: k of 0 and 4 are D0 and D4, 8 and 12 are A0 and A4.
  for (int k = 0; k < 16; k += 4) {
    const char n = k < 8 ? 'D' : 'A';
    const std::uint32_t* v = k < 8 ? r.d : r.a;
    const int base = k % 8;
    std::snprintf(b, sizeof b, "%c%d =%08X %c%d =%08X %c%d =%08X %c%d =%08X", n, base, unsigned(v[base]), n, base + 1,
                  unsigned(v[base + 1]), n, base + 2, unsigned(v[base + 2]), n, base + 3, unsigned(v[base + 3]));
    line(b);
  }
  line(mem_->contains(r.pc, 2) ? dis_line(r.pc) : hex8(r.pc) + "  (not in memory)");
}

// ---- registers ----

void Monitor::cmd_rd() { register_display(); }

void Monitor::cmd_rs(const std::string& args) {
  const auto w = words_of(args);
  if (w.size() < 2) return line("Usage: RS register value");
  const std::string name = upper(w[0]);
  // The value is everything behind the register name, not just the second word, so an expression
  // with blanks in it works.
  std::string rest = args.substr(args.find(w[0]) + w[0].size());
  std::uint32_t v;
  if (!eval(rest, v, false)) return line("Invalid Expression: " + trim(rest));
  // RS also sets the offset registers r0 to r6, through the same array that OF edits.
  if (name.size() == 2 && name[0] == 'R' && name[1] >= '0' && name[1] <= '7') {
    const int n = name[1] - '0';
    if (n == 7) return line("r7 is always 0");
    offsets_[n] = v;
    return line(offset_entry(n));
  }
  if (std::string e = set_register(name, v); !e.empty()) return line(e == "?" ? "Invalid Register: " + w[0] : e);
  char b[64];
  std::snprintf(b, sizeof b, "%-3s =%08X", name.c_str(), unsigned(v));
  line(b);
}

// The stack pointer of the current mode is read from A7, and the other one from its own field. v
// is left unchanged for an unknown name.
bool Monitor::register_value(const std::string& name, std::uint32_t& v) const {
  const Regs& r = regs_;
  if (name == "PC") v = r.pc;
  else if (name == "SR") v = r.sr;
  else if (name == "VBR") v = r.vbr;
  else if (name == "SFC") v = r.sfc;
  else if (name == "DFC") v = r.dfc;
  else if (name == "USP") v = r.sr & kSrS ? r.usp : r.a[7];
  else if (name == "SSP") v = r.sr & kSrS ? r.a[7] : r.ssp;
  else if (name.size() == 2 && (name[0] == 'D' || name[0] == 'A') && name[1] >= '0' && name[1] <= '7')
    v = (name[0] == 'D' ? r.d : r.a)[name[1] - '0'];
  else return false;
  return true;
}

// "" when set; "?" for a name that is no register; else the complaint.
std::string Monitor::set_register(const std::string& name, std::uint32_t v) {
  // A7 and the stack pointer of the current mode are two copies of one register, so a change to
  // either is written to both. Setting SR may change the mode, and A7 is then loaded from the
  // stack pointer of the new one.
  Regs& r = regs_;
  const bool s = r.sr & kSrS;
  if (name == "PC") r.pc = v;
  else if (name == "SR") {
    r.sr = v & 0xEFFF;  // no master stack
    r.a[7] = r.sr & kSrS ? r.ssp : r.usp;
  } else if (name == "VBR") r.vbr = v;
  else if (name == "SFC" || name == "DFC") {
    if (v > 7) return "Invalid Value: " + name + " takes 0 to 7";
    (name == "SFC" ? r.sfc : r.dfc) = v;
  } else if (name == "USP" || name == "SSP") {
    (name == "USP" ? r.usp : r.ssp) = v;
    // True for SSP in supervisor mode and for USP in user mode, the two cases in which A7 shows
    // the register just set.
    if ((name == "SSP") == s) r.a[7] = v;
  } else if (name.size() == 2 && (name[0] == 'D' || name[0] == 'A') && name[1] >= '0' && name[1] <= '7') {
    const int n = name[1] - '0';
    (name[0] == 'D' ? r.d : r.a)[n] = v;
    if (name == "A7") (s ? r.ssp : r.usp) = v;
  } else {
    return "?";
  }
  return "";
}

void Monitor::cmd_rm(const std::string& args) {
  const std::string name = upper(trim(args));
  int k = 0;
  if (!name.empty()) {
    while (k < kRegCount && name != kRegOrder[k]) ++k;
    if (k == kRegCount) return line("Invalid Register: " + trim(args));
  }
  // The command only picks the register and the mode; the prompt that end_reply() sends shows its
  // name and value. Without a name k is 0 and the walk begins at PC.
  rm_reg_ = k;
  mode_ = Mode::RegModify;
}

// One answer at RM's prompt: a value sets the register, "^" goes back,
// Enter keeps it; after A7 comes PC again.
void Monitor::reg_modify_line(const std::string& text) {
  const std::string t = trim(text);
  if (t == "^") {
    // The count is added before the subtraction so that "^" at PC, index 0, goes round to A7
    // instead of to -1.
    rm_reg_ = (rm_reg_ + kRegCount - 1) % kRegCount;
    return;
  }
  if (!t.empty()) {
    std::uint32_t v;
    if (!eval(t, v, false)) return line("Invalid Expression: " + t);
    if (std::string e = set_register(kRegOrder[rm_reg_], v); !e.empty()) return line(e);
  }
  rm_reg_ = (rm_reg_ + 1) % kRegCount;
}

std::string Monitor::offset_entry(int r) const {
  char b[40];
  // rN, '*' on the automatic register, the value in a 17-character field.
  std::snprintf(b, sizeof b, "r%d%c =%-17s", r, r == auto_reg_ ? '*' : ' ', hex8(offsets_[r]).c_str());
  return b;
}

void Monitor::cmd_of(const std::string& args) {
  const Args a = split_args(args);
  if (a.first.empty()) {
    for (int r = 0; r < 8; r += 2) line(offset_entry(r) + " " + offset_entry(r + 1));
    return;
  }
  if (a.first.size() != 2 || (a.first[0] != 'r' && a.first[0] != 'R') || a.first[1] < '0' || a.first[1] > '7')
    return line("Invalid Register: " + a.first);
  of_reg_ = a.first[1] - '0';
  // The option takes effect before the value is asked for, so the prompt already shows the '*' at
  // this register, and Enter leaves its value as it was.
  if (a.option == "A") auto_reg_ = of_reg_;
  else if (!a.option.empty()) return line("Invalid Option: " + a.option);
  mode_ = Mode::OffsetEdit;
}

void Monitor::offset_line(const std::string& text) {
  const std::string t = trim(text);
  if (!t.empty()) {
    std::uint32_t v;
    if (!eval(t, v, false)) return line("Invalid Expression: " + t);
    // r7 must stay 0: it is how an address is given without an offset, and the setting in which
    // the automatic register does nothing.
    if (of_reg_ == 7) return line("r7 is always 0");
    offsets_[of_reg_] = v;
  }
  of_reg_ = (of_reg_ + 1) % 8;
}

// ---- breakpoints ----

void Monitor::list_breakpoints() {
  line("BREAKPOINTS");
  std::string l;
  // Four entries a line, each 17 characters with two blanks between them, make 74 columns and fit
  // the limit of 79.
  for (std::size_t i = 0; i < bps_.size(); ++i) {
    if (!l.empty()) l += "  ";
    l += hex8(bps_[i].address) + ":" + hex8(bps_[i].count);
    if (i % 4 == 3) {
      line(l);
      l.clear();
    }
  }
  if (!l.empty()) line(l);
}

// The arguments are handled one at a time. A bad one ends the command without a listing, but the
// breakpoints set or removed before it remain so. BR alone lists the table and NOBR alone empties
// it.
void Monitor::cmd_br(const std::string& args, bool remove) {
  for (const auto& w : words_of(args)) {
    const Args a = split_args(w);
    std::uint32_t addr;
    if (!address_arg(a.first, addr)) return;
    auto it = std::find_if(bps_.begin(), bps_.end(), [&](const Breakpoint& b) { return b.address == addr; });
    if (remove) {
      if (it != bps_.end()) bps_.erase(it);
      continue;
    }
    std::int64_t count = 0;
    if (!a.count.empty() && (!parse_number(a.count, count) || count < 0)) return line("Invalid Count: " + a.count);
    if ((addr & 1) || !mem_->contains(addr, 2)) return line("Invalid Breakpoint Address: " + hex8(addr));
    // An address has at most one entry, so naming it again replaces its count. That works even
    // when the table is full.
    if (it != bps_.end()) {
      it->count = std::uint32_t(count);
    } else {
      if (bps_.size() >= std::size_t(kMaxBreakpoints)) return line("Breakpoint Table Full");
      bps_.push_back(Breakpoint{addr, std::uint32_t(count)});
    }
  }
  if (remove && trim(args).empty()) bps_.clear();
  list_breakpoints();
}

// The user's breakpoints count only if the command allows them, which GD, T, TC and TT do not; the
// temporary one is added whenever it is set.
std::vector<std::uint32_t> Monitor::break_addresses() const {
  std::vector<std::uint32_t> v;
  if (use_breakpoints_)
    for (const auto& b : bps_) v.push_back(b.address);
  if (have_temp_) v.push_back(temp_bp_);
  return v;
}

// ---- memory ----

void Monitor::dump(std::uint32_t address, std::uint32_t words) {
  // Rows of eight words, each checked against the end of memory on its own, so the rows before a
  // bad one are still shown. A count of 20 gives rows of 8, 8 and 4 words, and the last is filled
  // with 20 blanks to keep the character column in place.
  for (std::uint32_t w = 0; w < words; w += 8) {
    const std::uint32_t at = address + 2 * w;
    const std::uint32_t n = std::min<std::uint32_t>(8, words - w);
    if (!mem_->contains(at, 2 * n)) {
      line("Invalid Address: " + hex8(at));
      break;
    }
    std::string l = hex8(at) + "  ";
    std::string chars;
    char b[8];
    for (std::uint32_t k = 0; k < 8; ++k) {
      if (k < n) {
        std::snprintf(b, sizeof b, "%04X ", unsigned(mem_->read16(at + 2 * k)));
        l += b;
        for (int j = 0; j < 2; ++j) {
          const std::uint8_t c = mem_->read8(at + 2 * k + std::uint32_t(j));
          // A blank is shown as '.' so that the character column never
          // starts with blanks (readers skip blanks in front of it).
          chars += c > 0x20 && c < 0x7F ? char(c) : '.';
        }
      } else {
        l += "     ";
      }
    }
    line(l + " " + chars);
  }
}

void Monitor::cmd_md(const std::string& args) {
  const Args a = split_args(args);
  std::uint32_t addr, count;
  // A count of 0 means that there is no listing to continue; the arguments are then read as usual.
  if (repeat_ && md_.count != 0) {
    addr = md_.next;
    count = md_.count;
  } else {
    if (!address_arg(a.first, addr)) return;
    if (!a.option.empty() && a.option != "DI" && a.option != "W") return line("Invalid Option: " + a.option);
    md_.di = a.option == "DI";
    count = md_.di ? 8 : 32;
    if (!a.count.empty()) {
      std::int64_t c;
      if (!parse_number(a.count, c) || c <= 0 || c > 0x10000) return line("Invalid Count: " + a.count);
      count = std::uint32_t(c);
    }
  }
  if ((addr & 1) || !mem_->contains(addr, 2)) {
    // Without this, a further Enter would try the same bad address again instead of starting over
    // from the command's arguments.
    md_.count = 0;
    return line("Invalid Address: " + hex8(addr));
  }
  md_.count = count;
  if (md_.di) {
    std::uint32_t at = addr;
    for (std::uint32_t i = 0; i < count && mem_->contains(at, 2); ++i) {
      std::uint32_t len;
      line(dis_line(at, &len));
      at += len;
    }
    md_.next = at;
  } else {
    dump(addr, count);
    // 32 words are 64 bytes, so after a listing from $1000 the next one begins at $1040.
    md_.next = addr + 2 * count;
  }
}

void Monitor::cmd_mm(const std::string& args) {
  const Args a = split_args(args);
  std::uint32_t addr;
  if (!address_arg(a.first, addr)) return;
  const std::string& o = a.option;
  if (!o.empty() && o != "DI" && o != "B" && o != "W" && o != "L") return line("Invalid Option: " + o);
  // Without a size option the cells are words. DI also gets 2 here, which lets the memory check
  // below ask for one whole instruction word.
  mm_size_ = o == "B" ? 1 : o == "L" ? 4 : 2;
  if ((o == "DI" || mm_size_ > 1) && (addr & 1)) return line("Invalid Address: " + hex8(addr));
  if (!mem_->contains(addr, std::uint32_t(mm_size_))) return line("Invalid Address: " + hex8(addr));
  cursor_ = addr;
  if (o == "DI") {
    line(dis_line(addr));
    mode_ = Mode::LineAsm;
  } else {
    mode_ = Mode::MemModify;
  }
}

void Monitor::mem_modify_line(const std::string& text) {
  const std::string t = trim(text);
  const auto step = std::uint32_t(mm_size_);
  if (t == "^") {
    // At address 0 the subtraction wraps to the top of the 32-bit range; contains() turns that
    // down and the cursor stays.
    if (mem_->contains(cursor_ - step, step)) cursor_ -= step;
    return;
  }
  if (!t.empty()) {
    std::uint32_t v;
    if (!eval(t, v, false)) return line("Invalid Expression: " + t);
    // A value wider than the cell is cut to its low part: $1234 stores $34 in a byte.
    if (mm_size_ == 1) mem_->write8(cursor_, std::uint8_t(v));
    else if (mm_size_ == 2) mem_->write16(cursor_, std::uint16_t(v));
    else mem_->write32(cursor_, v);
  }
  // The cursor moves only to a cell that lies wholly in memory, since the prompt reads the cell it
  // stands on. At the end the dialogue closes instead.
  if (!mem_->contains(cursor_ + step, step)) {
    line("End of Memory");
    mode_ = Mode::Command;
    return;
  }
  cursor_ += step;
}

void Monitor::line_asm_line(const std::string& text) {
  const std::string t = trim(text);
  std::uint32_t len = 2;
  if (t.empty()) {
    // Enter keeps the instruction and moves on by its length, so the cursor lands on the start of
    // the next one.
    len = disassemble(*mem_, cursor_).length;
  } else {
    const AsmResult r = assemble(t, cursor_);
    if (!r.ok) {
      line("Not Matched");
      line(r.error);
      return;
    }
    len = std::uint32_t(r.words.size() * 2);
    // The whole instruction is checked before its first word is written; otherwise one that
    // crosses the end of memory would be stored in part. After an error the cursor stays and the
    // same address is asked for again.
    if (!mem_->contains(cursor_, len)) {
      line("Not Matched");
      line("Past the end of memory");
      return;
    }
    for (std::size_t k = 0; k < r.words.size(); ++k) mem_->write16(cursor_ + 2 * std::uint32_t(k), r.words[k]);
    line(dis_line(cursor_));
  }
  if (!mem_->contains(cursor_ + len, 2)) {
    line("End of Memory");
    mode_ = Mode::Command;
    return;
  }
  cursor_ += len;
}

void Monitor::cmd_ms(const std::string& args) {
  const auto sp = args.find_first_of(" \t");
  if (sp == std::string::npos) return line("Usage: MS address data");
  std::uint32_t addr;
  if (!address_arg(args.substr(0, sp), addr)) return;
  std::vector<std::uint8_t> bytes;
  const std::string data = trim(args.substr(sp));
  if (!data.empty() && data[0] == '\'') {
    const auto close = data.find('\'', 1);
    if (close == std::string::npos) return line("Invalid Data: missing '");
    bytes.assign(data.begin() + 1, data.begin() + long(close));
  } else {
    std::string digits;
    for (char c : data)
      if (c != ' ' && c != '\t') digits += c;
    if (digits.empty() || digits.size() % 2) return line("Invalid Data: " + data);
    // Two digits make one byte, so "12 34" and "1234" store the same two bytes, $12 and $34, at
    // rising addresses.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      std::int64_t v;
      if (!parse_number(digits.substr(i, 2), v)) return line("Invalid Data: " + data);
      bytes.push_back(std::uint8_t(v));
    }
  }
  // Memory is written only once all the data has been read and found to fit, so a bad digit or a
  // block past the end changes nothing.
  if (!mem_->contains(addr, std::uint32_t(bytes.size()))) return line("Invalid Address: " + hex8(addr));
  for (std::size_t i = 0; i < bytes.size(); ++i) mem_->write8(addr + std::uint32_t(i), bytes[i]);
}

// ---- macros ----

void Monitor::cmd_ma(const std::string& args) {
  const std::string name = upper(trim(args));
  auto show = [&](const std::pair<std::string, std::vector<std::string>>& m) {
    line("MACRO " + m.first);
    for (const auto& l : m.second) line("M=  " + l);
  };
  if (name.empty()) {
    if (macros_.empty()) return line("NO MACROS DEFINED");
    for (const auto& m : macros_) show(m);
    return;
  }
  // Letters and digits, at most kMacroNameLen of them: the host's macro
  // window shows a name in that many columns and sends it back as shown.
  if (name.size() > std::size_t(kMacroNameLen)) return line("Invalid Macro Name: " + name);
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) return line("Invalid Macro Name: " + name);
  if (is_command(name)) return line("Invalid Macro Name: " + name + " is a command");
  for (const auto& m : macros_)
    if (m.first == name) return show(m);
  defining_ = name;
  // The macro enters the table empty, and macro_def_line() finds it by the name in defining_ to
  // add its lines. Being listed already, it may call itself, which the depth limit in run_macro()
  // then stops.
  macros_.push_back({name, {}});
  mode_ = Mode::MacroDef;
}

void Monitor::macro_def_line(const std::string& text) {
  const std::string t = trim(text);
  auto it = std::find_if(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == defining_; });
  if (t.empty()) {
    mode_ = Mode::Command;
    if (it != macros_.end() && it->second.empty()) macros_.erase(it);  // nothing defined
    return;
  }
  if (!macro_line_ok(t)) return;
  if (it != macros_.end()) it->second.push_back(t);
}

// Only the first word is checked, and only when the line is entered. A macro named in the line and
// deleted later is reported as unknown when the line runs.
bool Monitor::macro_line_ok(const std::string& t) {
  const std::string word = upper(t.substr(0, t.find_first_of(" \t;")));
  const bool known = is_command(word) ||
                     std::any_of(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == word; });
  if (!known) unknown(word);
  return known;
}

void Monitor::cmd_mae(const std::string& args) {
  const std::string name = upper(trim(args));
  if (name.empty()) return line("Usage: MAE name");
  auto it = std::find_if(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == name; });
  if (it == macros_.end()) return line("Macro Not Found: " + name);
  defining_ = name;
  macro_edit_at_ = 0;
  mode_ = Mode::MacroEdit;
}

// One answer at a line of MAE: a text replaces the line, "+text" puts a line
// in front of it, "-" deletes it, "^" goes back, Enter keeps it; behind the
// last line a text is added and Enter ends the edit.
void Monitor::macro_edit_line(const std::string& text) {
  auto it = std::find_if(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == defining_; });
  if (it == macros_.end()) {
    mode_ = Mode::Command;
    return;
  }
  auto& body = it->second;
  const std::string t = trim(text);
  const bool at_line = macro_edit_at_ < body.size();
  // macro_edit_at_ stays between 0 and the number of lines; at that number the iterator is end(),
  // where "+text" may still insert.
  const auto at = body.begin() + long(macro_edit_at_);
  if (t.empty()) {
    if (at_line) {
      ++macro_edit_at_;
      return;
    }
    mode_ = Mode::Command;
  } else if (t == "^") {
    if (macro_edit_at_ > 0) --macro_edit_at_;
    return;
  } else if (t == "-") {
    if (at_line) body.erase(at);
    // After a deletion the same index stands at the line that followed, or behind the last one, so
    // the position needs no change.
    if (!body.empty()) return;
  } else if (t[0] == '+') {
    const std::string l = trim(t.substr(1));
    if (!l.empty() && macro_line_ok(l)) {
      body.insert(at, l);
      // The new line pushed the current one down by one; the step keeps the edit at the line it
      // was asking about.
      ++macro_edit_at_;
    }
    return;
  } else {
    if (!macro_line_ok(t)) return;
    if (at_line) *at = t;
    else body.push_back(t);
    ++macro_edit_at_;
    return;
  }
  // Reached when the edit ends with Enter or when "-" has removed the last line left. A macro
  // without lines is not kept.
  if (body.empty()) {
    line("Macro Deleted: " + defining_);
    macros_.erase(it);
    mode_ = Mode::Command;
  }
}

void Monitor::cmd_noma(const std::string& args) {
  const std::string name = upper(trim(args));
  if (name.empty()) {
    macros_.clear();
    return;
  }
  auto it = std::find_if(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == name; });
  if (it == macros_.end()) return line("Macro Not Found: " + name);
  macros_.erase(it);
}

bool Monitor::run_macro(const std::string& word, const std::string& args) {
  auto it = std::find_if(macros_.begin(), macros_.end(), [&](const auto& m) { return m.first == word; });
  if (it == macros_.end()) return false;
  if (++macro_depth_ > kMaxMacroDepth) {
    // The waiting lines of the outer macros go as well, so the whole chain of calls ends with this
    // one message.
    queue_.clear();
    line("Macro Nesting Too Deep: " + word);
    return true;
  }
  // Parameters \0 to \9 are the comma-separated arguments.
  std::vector<std::string> params;
  std::string cur;
  for (char c : args) {
    if (c == ',') {
      params.push_back(trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  params.push_back(trim(cur));
  std::vector<std::string> lines;
  // The lines are filled in as copies, so a macro may delete or change itself while it runs. A
  // line "MD \0:\1" called with "1000,8" becomes "MD 1000:8"; a parameter that was not given
  // leaves nothing in its place.
  for (const auto& body : it->second) {
    std::string l;
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\\' && i + 1 < body.size() && std::isdigit(static_cast<unsigned char>(body[i + 1]))) {
        const std::size_t p = std::size_t(body[++i] - '0');
        if (p < params.size()) l += params[p];
      } else {
        l += body[i];
      }
    }
    lines.push_back(l);
  }
  // Put in front of what is queued, the lines of a nested macro run before the rest of the macro
  // that called it.
  queue_.insert(queue_.begin(), lines.begin(), lines.end());
  return true;
}

// ---- other commands ----

void Monitor::cmd_dc(const std::string& args) {
  std::uint32_t v;
  if (!eval(args, v, false)) return line("Invalid Expression: " + args);
  char b[48];
  // Shows the value in hexadecimal and, behind '&', in decimal: $10 gives "00000010 = &16".
  std::snprintf(b, sizeof b, "%08X = &%u", unsigned(v), unsigned(v));
  line(b);
}

void Monitor::cmd_help() {
  if (diagnostics_)
    for (const char* h : kDiagHelp) line(h);
  else
    for (const char* h : kHelp) line(h);
}

void Monitor::cmd_sd() { diagnostics_ = !diagnostics_; }

// RESET W (or RESET alone) restarts the monitor and keeps what the user set
// up in it (breakpoints, offset registers, macros); RESET C clears that as
// the board's own reset does. Memory stays in both.
void Monitor::cmd_reset(const std::string& args) {
  const std::string o = upper(trim(args));
  if (!o.empty() && o != "W" && o != "C") return line("Invalid Option: " + o);
  // on_reset() clears all of this, so it is copied out first and, for a warm reset, put back
  // afterwards. The prompt comes only after the banner, because end_reply() is silent while the
  // sign-on is due.
  const auto bps = bps_;
  const auto macros = macros_;
  const bool listing = macro_listing_;
  const int auto_reg = auto_reg_;
  std::uint32_t offsets[8];
  std::copy(std::begin(offsets_), std::end(offsets_), offsets);
  on_reset(input_ms_);
  if (o == "C") return;
  bps_ = bps;
  macros_ = macros;
  macro_listing_ = listing;
  auto_reg_ = auto_reg;
  std::copy(std::begin(offsets), std::end(offsets), offsets_);
}

// ---- running ----

void Monitor::cmd_go(const std::string& word, const std::string& args) {
  if (!cpu().ok()) return line("Processor not available");
  have_temp_ = false;
  use_breakpoints_ = word != "GD";
  if (word == "T") {
    std::int64_t n = 1;
    // Every step shows the registers: the count stays within a readable listing.
    if (!args.empty() && (!parse_number(args, n) || n <= 0 || n > kMaxTraceCount))
      return line("Invalid Count: " + args);
    use_breakpoints_ = false;
    return start(Run::Trace, long(n));
  }
  if (word == "GT") {
    if (args.empty()) return line("Usage: GT address");
    if (!address_arg(args, temp_bp_)) return;
    have_temp_ = true;
  } else if (word == "GN") {
    // The stop lies behind the instruction at the PC, not at the next one executed, so a
    // subroutine called there runs through at full speed before the program stops.
    temp_bp_ = regs_.pc + disassemble(*mem_, regs_.pc).length;
    have_temp_ = true;
  } else if (!args.empty()) {
    if (!address_arg(args, regs_.pc)) return;
  }
  line("Effective address: " + hex8(regs_.pc));
  // The protocol software in ROM takes the console instead of a program.
  if (regs_.pc == kSoftwareEntry && word != "GT" && word != "GN") {
    // The address line has to go out before the software takes over the console.
    flush();
    if (start_protocol_software()) return;
  }
  start(Run::Go, 0);
}

// TC [count]: runs to the count-th change of flow (a branch taken, jump,
// call, return, exception); TT addr: runs to a temporary breakpoint at addr.
// The user's breakpoints do not stop them; both end with the registers.
void Monitor::cmd_trace_flow(const std::string& word, const std::string& args) {
  if (!cpu().ok()) return line("Processor not available");
  have_temp_ = false;
  use_breakpoints_ = false;
  if (word == "TT") {
    if (args.empty()) return line("Usage: TT address");
    if (!address_arg(args, temp_bp_)) return;
    have_temp_ = true;
    return start(Run::Go, 0);
  }
  std::int64_t n = 1;
  if (!args.empty() && (!parse_number(args, n) || n <= 0 || n > kMaxTraceCount)) return line("Invalid Count: " + args);
  start(Run::Flow, long(n));
}

// The next instruction from pc on that may change the flow (or where the
// look-ahead ends): the program gets there at full speed.
std::uint32_t Monitor::next_flow_stop(std::uint32_t pc) const {
  // Reads the code straight on, which is right as long as the instructions passed do not branch.
  // If none that may is found within kFlowScan instructions, the address reached serves as a stop
  // between, and step() looks ahead again from there.
  std::uint32_t at = pc;
  for (int i = 0; i < kFlowScan && mem_->contains(at, 2); ++i) {
    const Insn in = disassemble(*mem_, at);
    if (may_change_flow(in.text)) return at;
    at += in.length;
  }
  return at;
}

// Only prepares the run; step() executes it slice by slice. From here until stop() the registers
// live in the processor, and regs_ is the copy from before the start.
void Monitor::start(Run kind, long traces) {
  if (!cpu().ok()) return line("Processor not available");
  run_ = kind;
  traces_left_ = traces;
  skip_breakpoint_ = true;  // do not stop at once on a breakpoint at the PC
  running_ = true;
  cpu().set_regs(regs_);
}

void Monitor::step(std::int64_t now_ms) {
  if (sw_.running()) sw_.step(now_ms);
  if (sign_on_at_ >= 0 && now_ms >= sign_on_at_) {
    // Cleared before end_reply(), which sends nothing while a sign-on is pending.
    sign_on_at_ = -1;
    out(kBanner);
    end_reply();
  }
  if (!running_) return;
  Cpu& c = cpu();
  long budget = kSliceInstructions;
  output_in_slice_ = 0;
  // A slice also ends when the program has written a few packets' worth:
  // the board sends them before it steps again.
  while (running_ && budget > 0 && output_in_slice_ < kSliceOutput) {
    long slice = run_ == Run::Trace ? 1 : budget;
    std::vector<std::uint32_t> stops = break_addresses();
    // TC: one step over an instruction that may change the flow, else on at
    // full speed to the next such instruction.
    bool flow_step = false;
    std::uint32_t next_pc = 0;
    if (run_ == Run::Flow) {
      const std::uint32_t pc = c.regs().pc;
      const Insn in = disassemble(*mem_, pc);
      flow_step = may_change_flow(in.text);
      next_pc = pc + in.length;
      if (flow_step) slice = 1;
      else stops.push_back(next_flow_stop(pc));
    }
    const RunResult r = c.run(slice, stops, skip_breakpoint_);
    skip_breakpoint_ = false;
    // At least one is taken off even when no instruction ran, so that repeated stops cannot keep
    // this loop going without end.
    budget -= std::max(1L, r.executed);
    if (run_ == Run::Flow && (r.why == Stop::Budget || r.why == Stop::Breakpoint)) {
      // A change of flow counts only if the PC is not at the next instruction. A two-byte BNE at
      // $1000 that is not taken leaves the PC at $1002 and is passed over; taken to $1010, it uses
      // up one of the count.
      if (flow_step && c.regs().pc != next_pc && --traces_left_ <= 0) stop("");
      continue;
    }
    switch (r.why) {
      case Stop::Budget:
        // T 3 shows the registers here after the first and second instruction; after the third the
        // count is 0 and stop() makes the last display.
        if (run_ == Run::Trace && --traces_left_ > 0) {
          regs_ = c.regs();
          register_display();  // a display per step, all sent when the trace ends
          continue;
        }
        if (run_ == Run::Trace) stop("");
        break;
      case Stop::Breakpoint: {
        // The temporary breakpoint is tested before the user's own and is used up by the hit, so a
        // breakpoint at the same address does not lose one from its count.
        if (have_temp_ && r.pc == temp_bp_) {
          have_temp_ = false;
          stop("At Breakpoint");
          break;
        }
        auto it = std::find_if(bps_.begin(), bps_.end(), [&](const Breakpoint& b) { return b.address == r.pc; });
        // A count of 3 lets the program pass twice (3 to 2, 2 to 1) and stops it the third time,
        // when it reaches 0. From then on, as for a breakpoint set without a count, each arrival
        // stops.
        if (it != bps_.end() && it->count > 0 && --it->count > 0) {
          skip_breakpoint_ = true;  // passed: go on over it
          continue;
        }
        stop("At Breakpoint");
        break;
      }
      case Stop::Exception:
        if (r.vector == kTrapMonitor) {
          if (monitor_call()) {
            if (run_ == Run::Trace && --traces_left_ <= 0) stop("");
            continue;
          }
          stop("");
          break;
        }
        {
          char b[96];
          if (r.vector == kVecBusError)
            std::snprintf(b, sizeof b, "Exception: %s at %08X (access to %08X)\r\n", vector_name(r.vector).c_str(),
                          unsigned(r.pc), unsigned(r.fault_address));
          else
            std::snprintf(b, sizeof b, "Exception: %s at %08X\r\n", vector_name(r.vector).c_str(), unsigned(r.pc));
          flush();  // what a trace showed so far comes first
          out(b);
        }
        stop("");
        break;
      case Stop::Failed:
        out("Exception: Processor halted\r\n");
        stop("");
        break;
    }
  }
}

// D0 selects the call: 1 writes the character in the low byte of D1, 2 the text at A0. It uses
// cpu_ directly, so the processor must exist, as it does whenever a program runs. The output is
// counted so that a slice can end early.
bool Monitor::monitor_call() {
  Cpu& c = *cpu_;
  switch (c.d(0)) {
    case 1: {
      const char ch = char(c.d(1) & 0xFF);
      out(std::string_view(&ch, 1));
      ++output_in_slice_;
      return true;
    }
    case 2: {
      std::string s;
      // The text ends at a zero byte, at the end of memory or after 1024 characters, so a bad
      // pointer in the program cannot make this run on.
      for (std::uint32_t a = c.a(0); mem_->contains(a) && mem_->read8(a) != 0 && s.size() < 1024; ++a)
        s += char(mem_->read8(a));
      out(s);
      output_in_slice_ += s.size();
      return true;
    }
    default: return false;  // 0 (and anything unknown): back to the monitor
  }
}

// Order matters here: running_ is cleared first, since drain() neither takes a queued line nor
// prompts while it is set, and the registers are fetched before they are shown. drain() then goes
// on with a macro whose line had started the program, and that may start another.
void Monitor::stop(const std::string& why) {
  running_ = false;
  have_temp_ = false;
  regs_ = cpu().regs();
  if (!why.empty()) line(why);
  register_display();
  drain();
}

}  // namespace sim
