// The simulated monitor's console dialogue.
#include "sim/monitor.h"

#include <cctype>

namespace sim {

void Monitor::on_reset(std::int64_t now_ms) {
  ready_ = false;
  line_.clear();
  sign_on_at_ = now_ms + kSignOnDelayMs;
}

void Monitor::step(std::int64_t now_ms) {
  if (sign_on_at_ >= 0 && now_ms >= sign_on_at_) {
    sign_on_at_ = -1;
    out(kBanner);
    reply_end();
  }
}

int Monitor::next_event_ms(std::int64_t now_ms) const {
  if (sign_on_at_ < 0) return -1;
  return sign_on_at_ > now_ms ? int(sign_on_at_ - now_ms) : 0;
}

void Monitor::on_abort(std::int64_t) {
  if (sign_on_at_ >= 0) return;  // still starting: nothing to abort
  line_.clear();
  out("\r\nException: ABORT\r\n");
  reply_end();
}

void Monitor::on_load_done(std::uint32_t, std::uint32_t, std::int64_t) {}

void Monitor::on_input(std::string_view bytes, std::int64_t) {
  std::string echo;
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      echo += "\r\n";
      out(echo);
      echo.clear();
      std::string line = line_;
      line_.clear();
      if (line.empty()) line = last_;
      else last_ = line;
      if (!line.empty()) execute(line);
      reply_end();
    } else if (c == '\b' || c == 0x7F) {
      if (!line_.empty()) {
        line_.pop_back();
        echo += "\b \b";
      }
    } else if (std::isprint(static_cast<unsigned char>(c)) && line_.size() < 132) {
      line_ += c;
      echo += c;
    }
  }
  if (!echo.empty()) out(echo);
}

void Monitor::execute(const std::string& line) {
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == ';' || c == ':') break;
    word += char(std::toupper(static_cast<unsigned char>(c)));
  }
  out("*** Unknown Command: " + word + " ***\r\n");
}

void Monitor::reply_end() {
  ready_ = true;
  out(std::string(kPrompt) + kReplyMarker);
}

}  // namespace sim
