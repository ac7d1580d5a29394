// The simulated board's debug monitor, as seen on its console: sign-on
// banner after reset, line input with echo, the prompt "VEXILbug>" and the
// reply marker ('Q', backspace, space, backspace) after every reply, the
// abort notice, and an error line for a command it does not know. An empty
// line repeats the last command.
#pragma once
#include <string>

#include "sim/console.h"

namespace sim {

constexpr char kPrompt[] = "VEXILbug>";
constexpr char kReplyMarker[] = "Q\b \b";
constexpr char kBanner[] = "VEXIL Monitor/Debugger Release 1.0 (simulated TERNA board)\r\n";
constexpr int kSignOnDelayMs = 30;  // the board is quiet for a while after reset

class Monitor : public Console {
 public:
  void on_reset(std::int64_t now_ms) override;
  void on_abort(std::int64_t now_ms) override;
  void on_input(std::string_view bytes, std::int64_t now_ms) override;
  void on_load_done(std::uint32_t cmd, std::uint32_t address, std::int64_t now_ms) override;
  bool wants_input() const override { return ready_; }
  void step(std::int64_t now_ms) override;
  int next_event_ms(std::int64_t now_ms) const override;

 protected:
  // Runs one command line (without its carriage return); writes the reply lines.
  virtual void execute(const std::string& line);
  void reply_end();  // prompt and reply marker
  void out(std::string_view text) {
    if (emit) emit(text);
  }

 private:
  bool ready_ = false;
  std::int64_t sign_on_at_ = -1;
  std::string line_;
  std::string last_;
};

}  // namespace sim
