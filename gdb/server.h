// gdb's remote protocol, the packet level: what each packet asks of the
// target and the reply it gets. The target is an interface (the board
// through its monitor in hostgdb, a fake in the tests); the server owns the
// acknowledgements, the no-ack mode, the running state with its interrupt
// and console output, and the stop replies.
//
// One gdb at a time: reset() starts a new connection's dialogue.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "gdb/rsp.h"

namespace gdb {

// gdb's m68k core registers, in the order of the target description.
constexpr int kNumRegs = 18;
constexpr int kRegA0 = 8, kRegFp = 14, kRegSp = 15, kRegPs = 16, kRegPc = 17;
extern const char* const kRegNames[kNumRegs];

// gdb's own signal numbers (the protocol carries these, not the host's).
constexpr int kSigInt = 2, kSigIll = 4, kSigTrap = 5, kSigAbrt = 6, kSigEmt = 7, kSigFpe = 8, kSigKill = 9,
              kSigBus = 10, kSigSegv = 11;

struct Stop {
  bool exited = false;
  int signal = kSigTrap;  // when not exited
  int code = 0;           // exit code when exited
};

// What the server needs of the board. Results: 0 done, -1 refused or failed.
class Target {
 public:
  virtual ~Target() = default;
  virtual int read_registers(std::uint32_t (&regs)[kNumRegs]) = 0;
  virtual int write_register(int n, std::uint32_t value) = 0;
  // Up to len bytes into out: the number read (fewer where the board's
  // memory ends), -1 when none could be.
  virtual int read_memory(std::uint32_t address, std::uint8_t* out, std::size_t len) = 0;
  virtual int write_memory(std::uint32_t address, const std::uint8_t* data, std::size_t len) = 0;
  virtual int breakpoint(std::uint32_t address, bool insert) = 0;
  // Starts the program (step: one instruction); its stop comes later
  // through Server::stopped.
  virtual int resume(bool step) = 0;
  // gdb asked to stop the running program.
  virtual void interrupt() = 0;
  // A command line for the board's monitor; its output in out.
  virtual int monitor_command(std::string_view cmd, std::string& out) = 0;
  // gdb killed the program: it should not go on running.
  virtual void kill() = 0;
};

class Server {
 public:
  using Writer = std::function<void(std::string_view)>;
  Server(Target& target, Writer write);

  // Bytes from gdb.
  void input(std::string_view bytes);
  // The running program stopped.
  void stopped(const Stop& stop);
  // Console text of the running program: an 'O' packet.
  void output(std::string_view text);
  // A new connection: ack mode again, nothing pending.
  void reset();

  bool running() const { return running_; }
  // gdb detached or killed: the connection is over.
  bool ended() const { return ended_; }
  const Stop& last_stop() const { return last_; }
  // What the last stop of a session was is kept across connections.
  void set_last_stop(const Stop& s) { last_ = s; }

 private:
  void packet(const std::string& payload);
  void send(std::string_view payload);
  std::string stop_reply() const;
  std::string query(std::string_view q);
  std::string read_memory(std::string_view args);
  std::string write_memory(std::string_view args, bool binary);
  std::string registers_read();
  std::string registers_write(std::string_view hex);
  std::string reg_read(std::string_view args);
  std::string reg_write(std::string_view args);
  std::string breakpoint(std::string_view args, bool insert);
  // Empty when the program now runs (the stop reply comes later).
  std::string resume(bool step, std::string_view address);
  std::string vcont(std::string_view args);
  std::string monitor(std::string_view hex);
  std::string crc(std::string_view args);
  std::string features(std::string_view args);

  Target& target_;
  Writer write_;
  Decoder decoder_;
  bool noack_ = false;
  bool running_ = false;
  bool interrupted_ = false;
  bool ended_ = false;
  std::string last_sent_;
  std::deque<std::string> held_;  // packets that came while the program ran
  Stop last_;
};

// The target description gdb reads with qXfer:features:read.
extern const char kTargetXml[];

}  // namespace gdb
