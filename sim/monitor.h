// The simulated board's debug monitor, as seen on its console: sign-on
// banner after reset, line input with echo, the prompt "VEXILbug>" and the
// reply marker ('Q', backspace, space, backspace) after every reply, the
// abort and exception notices, and the command language:
//
//   RD  RS reg value          registers (PC SR VBR SFC DFC USP SSP D0-D7 A0-A7, r0-r6)
//   OF [rN[;A]]               offset registers; a sub-dialogue ended by "."
//   BR [addr[:count]]...      breakpoints (max 8); NOBR [addr]... removes
//   MD addr[:count][;DI]      dump words, or disassemble count instructions
//   MM addr[;B|;W|;L|;DI]     modify memory, or the line assembler; "." ends
//   MS addr data              set memory (hex digits or 'text')
//   MA [name] NOMA [name] MAL NOMAL MALS    macros
//   DC expr                   evaluate
//   GO|G [addr] GD [addr] GT addr GN T [count]   run and trace (count up to 1000)
//   HE                        the command list
//
// Values are expressions of hexadecimal numbers ('&' decimal, '$' allowed),
// offset registers r0-r7 and '+'/'-'. An address without an offset
// register gets the automatic offset register added (r7, always 0, unless
// OF rN;A chose another). An empty line repeats the last command (MD goes
// on behind the last line shown). Long listings stop every kPageLines lines
// at 'Press "RETURN" to continue'.
//
// Programs run on the board's processor (sim/cpu.h) in slices from step(),
// so the board keeps serving its link. TRAP #15 calls the monitor: D0 = 0
// returns to it, 1 writes the character in D1, 2 writes the NUL-terminated
// text at A0.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/console.h"
#include "sim/cpu.h"
#include "sim/memory.h"
#include "sim/protosw.h"

namespace sim {

constexpr char kPrompt[] = "VEXILbug>";
constexpr char kReplyMarker[] = "Q\b \b";
constexpr char kBanner[] = "VEXIL Monitor/Debugger Release 1.0 (simulated TERNA board)\r\n";
constexpr char kPagePrompt[] = "Press \"RETURN\" to continue";
constexpr int kSignOnDelayMs = 30;  // the board is quiet for a while after reset
constexpr int kPageLines = 20;
constexpr std::size_t kMaxLine = 132;      // characters of a typed line
constexpr std::size_t kMaxLoadLine = 520;  // of a line LO or VE takes: a whole S-record
constexpr int kMaxBreakpoints = 8;
constexpr int kMacroNameLen = 8;  // a macro's list header is "MACRO " and the name
constexpr long kMaxTraceCount = 0x1000;
constexpr long kSliceInstructions = 200000;  // about a millisecond of the emulator
constexpr std::size_t kSliceOutput = 1024;    // program output that ends a slice early

struct Breakpoint {
  std::uint32_t address;
  std::uint32_t count;  // 0: stop every time; n: pass n-1 times, then stop
};

class Monitor : public Console {
 public:
  Monitor();
  ~Monitor() override;
  void attach_memory(Memory& memory) override;
  void on_reset(std::int64_t now_ms) override;
  void on_abort(std::int64_t now_ms) override;
  void on_input(std::string_view bytes, std::int64_t now_ms) override;
  void on_load_done(std::uint32_t cmd, std::uint32_t address, std::int64_t now_ms) override;
  bool wants_input() const override { return sw_.running() || (ready_ && !running_); }
  void step(std::int64_t now_ms) override;
  int next_event_ms(std::int64_t now_ms) const override;

  // For tests and the board's owner.
  Regs& regs() { return regs_; }
  Memory& memory() { return *mem_; }
  bool running() const { return running_; }
  const std::vector<Breakpoint>& breakpoints() const { return bps_; }
  ProtocolSoftware& protocol_software() { return sw_; }

 protected:
  // Runs one command line (without its carriage return); the reply lines
  // go to line().
  virtual void execute(const std::string& line);
  // The protocol software's start command ("470SW"); false: not on this
  // board. While it runs it has the console; when it ends the prompt returns.
  virtual bool start_protocol_software();
  void line(std::string text) { pending_.push_back(std::move(text)); }
  void out(std::string_view text) {
    if (emit) emit(text);
  }

 private:
  enum class Mode { Command, Paging, MacroDef, MemModify, LineAsm, OffsetEdit, RegModify, MacroEdit, Load };
  // Go: at full speed; Trace: a register display per instruction; Flow: to
  // the next change of flow (TC).
  enum class Run { Go, Trace, Flow };

  // A block of memory from the arguments "start end" (end included) or
  // "start:count" (count in bytes), the words behind it, the unit of ;B ;W ;L.
  struct Block {
    std::uint32_t start = 0, length = 0;
    std::vector<std::string> rest;
    int unit = 2;
  };
  // S-records taken from the console by LO (load) or VE (verify).
  struct Loading {
    bool verify = false;
    std::uint32_t offset = 0;
    unsigned lines = 0, bad = 0;
    std::uint64_t bytes = 0, differences = 0;
  };

  void dispatch(const std::string& text);
  void drain();      // runs queued macro lines, then ends the reply
  void end_reply();  // pending lines (paged), then prompt and reply marker
  void flush();      // pending lines, unpaged, before a notice
  std::string sub_prompt() const;
  void unknown(const std::string& word);

  // Commands.
  void cmd_rd();
  void cmd_rs(const std::string& args);
  void cmd_of(const std::string& args);
  void cmd_br(const std::string& args, bool remove);
  void cmd_md(const std::string& args);
  void cmd_mm(const std::string& args);
  void cmd_ms(const std::string& args);
  void cmd_ma(const std::string& args);
  void cmd_noma(const std::string& args);
  void cmd_dc(const std::string& args);
  void cmd_go(const std::string& word, const std::string& args);
  void cmd_help();
  bool run_macro(const std::string& word, const std::string& args);
  void cmd_rm(const std::string& args);
  void cmd_mae(const std::string& args);
  void cmd_reset(const std::string& args);
  void cmd_sd();
  void cmd_mt(const std::string& args);
  void cmd_trace_flow(const std::string& word, const std::string& args);
  std::uint32_t next_flow_stop(std::uint32_t pc) const;

  // Block and S-record commands (monitor_blocks.cpp).
  bool block_args(const std::string& word, const std::string& args, std::size_t words_behind, bool unit, Block& b);
  bool pattern_arg(const std::string& text, int unit, std::vector<std::uint8_t>& bytes);
  bool block_dest_args(const std::string& word, const std::string& args, Block& b, std::uint32_t& dest);
  bool block_data_args(const std::string& word, const std::string& args, Block& b, std::vector<std::uint8_t>& pattern);
  void difference(const std::string& text, std::uint64_t& count);
  void differences_end(std::uint64_t count);
  void cmd_bc(const std::string& args);
  void cmd_bf(const std::string& args);
  void cmd_bm(const std::string& args);
  void cmd_bs(const std::string& args);
  void cmd_bv(const std::string& args);
  void cmd_du(const std::string& args);
  void cmd_lo(const std::string& args, bool verify);
  void load_line(const std::string& text);
  void load_end(const char* how);

  // Sub-dialogues.
  void mem_modify_line(const std::string& text);
  void line_asm_line(const std::string& text);
  void offset_line(const std::string& text);
  void macro_def_line(const std::string& text);
  void reg_modify_line(const std::string& text);
  void macro_edit_line(const std::string& text);
  bool macro_line_ok(const std::string& text);  // a known command or macro; else reported

  // Running.
  Cpu& cpu();
  void start(Run kind, long traces);
  void stop(const std::string& why);
  bool monitor_call();  // TRAP #15; false: return to the monitor

  // Values.
  bool eval(std::string_view expr, std::uint32_t& value, bool address);
  bool address_arg(std::string_view expr, std::uint32_t& value);
  void register_display();
  std::string dis_line(std::uint32_t address, std::uint32_t* length = nullptr);
  void dump(std::uint32_t address, std::uint32_t words);
  void list_breakpoints();
  std::string offset_entry(int r) const;
  // A register by its RD name: its value, or set it (an error text, or "").
  bool register_value(const std::string& name, std::uint32_t& value) const;
  std::string set_register(const std::string& name, std::uint32_t value);
  std::vector<std::uint32_t> break_addresses() const;

  std::unique_ptr<Memory> own_memory_;  // until a board attaches its own
  Memory* mem_;
  std::unique_ptr<Cpu> cpu_;  // made on first run
  Regs regs_;

  bool ready_ = false;
  std::int64_t sign_on_at_ = -1;
  std::string line_;  // the line being typed
  std::string last_;  // the last command typed
  bool repeat_ = false;
  Mode mode_ = Mode::Command;
  Mode paged_mode_ = Mode::Command;  // the dialogue a paged listing returns to
  std::vector<std::string> pending_;  // reply lines not yet sent
  std::deque<std::string> queue_;     // macro lines still to run
  int macro_depth_ = 0;

  // Running state.
  bool running_ = false;
  Run run_ = Run::Go;
  long traces_left_ = 0;
  bool use_breakpoints_ = true;
  bool skip_breakpoint_ = false;
  std::size_t output_in_slice_ = 0;
  bool have_temp_ = false;
  std::uint32_t temp_bp_ = 0;

  std::vector<Breakpoint> bps_;
  std::uint32_t offsets_[8]{};
  int auto_reg_ = 7;
  std::vector<std::pair<std::string, std::vector<std::string>>> macros_;
  std::string defining_;
  bool macro_listing_ = false;
  std::size_t macro_edit_at_ = 0;  // MAE: the line being edited (defining_ names the macro)
  int rm_reg_ = 0;                 // RM: the register being modified
  Loading load_;
  bool diagnostics_ = false;  // SD: the diagnostics directory
  bool unpaged_ = false;      // this reply is sent whole (DU)

  // Sub-dialogue and repeat state.
  std::uint32_t cursor_ = 0;  // MM address
  int mm_size_ = 2;           // MM unit in bytes
  int of_reg_ = 0;
  struct MdRepeat {  // where an empty line goes on with MD
    std::uint32_t next = 0, count = 0;
    bool di = false;
  } md_;

  ProtocolSoftware sw_;
  std::int64_t input_ms_ = 0;
  void software_input(std::string_view bytes, std::int64_t now_ms);
};

}  // namespace sim
