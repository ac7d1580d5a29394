// Board side of the packet protocol, console polling and load blocks.
#include "sim/board.h"

#include <algorithm>

#include "sim/monitor.h"

namespace sim {
namespace {
// Multi-byte fields arrive high byte first: the bytes 02 00 give 0x0200, which is kConsoleData.
std::uint16_t get16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
std::uint32_t get32(const std::uint8_t* p) {
  // Each byte is widened before its shift, since a plain int would overflow when the top byte is
  // 0x80 or more.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

Board::Board(int number, std::unique_ptr<Console> console) : number_(number) {
  set_console(console ? std::move(console) : std::make_unique<Monitor>());
}

void Board::set_console(std::unique_ptr<Console> c) {
  console_ = std::move(c);
  console_->board_number = number_;
  // Both callbacks hold this board's address, so the board must not move while the console lives.
  console_->emit = [this](std::string_view text) { console_write(text); };
  console_->send_management = [this](std::uint16_t code, std::string_view data) { send_packet(code, data); };
  console_->attach_memory(memory_);
  // The console's on_reset() is left to the next step(), which knows the time.
  need_reset_call_ = true;
}

// Call it only while tx_ready(). Taking a byte just advances tx_head_, and the storage is emptied
// once the last byte is gone. The fault counter stops at 0, where tx_stuck() holds, and -1 is left
// alone.
void Board::tx_pop() {
  if (faults.stick_request_after > 0) --faults.stick_request_after;
  if (++tx_head_ == tx_.size()) {
    tx_.clear();
    tx_head_ = 0;
  }
}

void Board::send_packet(std::uint16_t code, const std::vector<std::uint8_t>& data) {
  send_packet(code, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

// Queues a four-byte header, code then length, and the data behind it. The length field has 16
// bits, so data must stay within 65535 bytes.
void Board::send_packet(std::uint16_t code, std::string_view data) {
  std::size_t len = data.size();
  if (faults.oversize_next > 0 && code == kConsoleData) {
    len = std::size_t(faults.oversize_next);
    faults.oversize_next = 0;
  }
  tx_.push_back(std::uint8_t(code >> 8));
  tx_.push_back(std::uint8_t(code));
  tx_.push_back(std::uint8_t(len >> 8));
  tx_.push_back(std::uint8_t(len));
  if (faults.drop_data_after_header) {
    faults.drop_data_after_header = false;
    return;
  }
  tx_.insert(tx_.end(), data.begin(), data.end());
  // An oversized announcement is followed by as many bytes as it claims.
  if (len > data.size()) tx_.insert(tx_.end(), len - data.size(), std::uint8_t('#'));
}

// Cuts the text into packets: 300 characters leave as 133, 133 and 34. An empty text sends
// nothing.
void Board::console_write(std::string_view text) {
  while (!text.empty()) {
    std::size_t n = std::min<std::size_t>(text.size(), kChunk);
    send_packet(kConsoleData, text.substr(0, n));
    text.remove_prefix(n);
  }
}

void Board::rx_byte(std::uint8_t b) {
  if (faults.stop_ack_after > 0) --faults.stop_ack_after;
  if (record_rx) received.push_back(b);
  switch (rx_state_) {
    case Rx::Header:
      rx_head_[rx_have_++] = b;
      if (rx_have_ < 4) return;
      if (rx_head_[0] == 0 && rx_head_[1] == 0) {
        // rx_have_ stays at 4, because these bytes are the first third of the 12-byte load header.
        rx_state_ = Rx::LoadHeader;  // no packet has code 0: a load block
        return;
      }
      rx_code_ = get16(rx_head_);
      rx_len_ = get16(rx_head_ + 2);
      rx_data_.clear();
      rx_have_ = 0;
      // Without data no later byte would trigger the delivery, so it happens here.
      if (rx_len_ == 0) {
        deliver(now_);
      } else {
        rx_state_ = Rx::Data;
      }
      return;
    case Rx::Data:
      rx_data_.push_back(b);
      if (rx_data_.size() == rx_len_) {
        // The state goes back first, so that whatever deliver() calls finds the receiver between
        // packets.
        rx_state_ = Rx::Header;
        deliver(now_);
      }
      return;
    case Rx::LoadHeader:
      rx_head_[rx_have_++] = b;
      if (rx_have_ < 12) return;
      rx_have_ = 0;
      load_cmd_ = get32(rx_head_);
      load_addr_ = get32(rx_head_ + 4);
      load_count_ = get32(rx_head_ + 8);
      load_done_ = 0;
      if (load_count_ > 0) {
        rx_state_ = Rx::LoadData;
      } else {
        rx_state_ = Rx::Header;
        // An empty block with command 3 or 7 closes a load. CardServer::feed() compares
        // loads_closed() before and after to see that the load ended.
        if (load_cmd_ == 3 || load_cmd_ == 7) {
          ++loads_closed_;
          console_->on_load_done(load_cmd_, load_addr_, now_);
        }
      }
      return;
    case Rx::LoadData:
      // Load data goes straight into memory, so a block cut short leaves what already arrived
      // there.
      memory_.write8(load_addr_ + load_done_, b);
      if (++load_done_ == load_count_) rx_state_ = Rx::Header;
      return;
  }
}

void Board::deliver(std::int64_t now_ms) {
  if (rx_code_ == kConsoleData) {
    std::string text(rx_data_.begin(), rx_data_.end());
    // Only the recent answers are kept: an idle console is answered 50
    // times a second, a zoom far more often.
    if (answers_.size() >= kKeptAnswers) answers_.erase(answers_.begin(), answers_.begin() + kKeptAnswers / 2);
    answers_.push_back(text);
    poll_outstanding_ = false;
    if (text.empty()) {
      next_poll_ = now_ms + kPollPaceMs;
    } else {
      // After real input the next poll is due at once, without the pause that follows an empty
      // answer.
      next_poll_ = now_ms;
      console_->on_input(text, now_ms);
    }
    return;
  }
  mng_rx_.push_back(Packet{rx_code_, rx_data_});
  // The handler's reference points into mng_rx_ and may dangle once another packet is logged.
  if (on_management) on_management(*this, mng_rx_.back());
}

void Board::reset_line() {
  tx_.clear();
  tx_head_ = 0;
  rx_state_ = Rx::Header;
  rx_have_ = 0;
  // An answer to a poll from before the reset is no longer awaited; otherwise step() would hold
  // back new polls.
  poll_outstanding_ = false;
  need_reset_call_ = true;
}

void Board::rx_abandon() {
  rx_state_ = Rx::Header;
  rx_have_ = 0;
  rx_data_.clear();
}

// Unlike reset_line(), this leaves need_reset_call_ alone, so the console is not restarted.
void Board::line_dropped() {
  tx_.clear();
  tx_head_ = 0;
  rx_abandon();
  poll_outstanding_ = false;
}

void Board::abort_line() { console_->on_abort(now_); }

void Board::step(std::int64_t now_ms) {
  now_ = now_ms;
  if (need_reset_call_) {
    // Cleared before the call, so a reset asked for during on_reset() is kept for the next step.
    need_reset_call_ = false;
    next_poll_ = now_ms;
    console_->on_reset(now_ms);
  }
  console_->step(now_ms);
  if (poll_outstanding_ && has_output()) poll_sent_ = now_ms;  // unanswered counts from when it left
  // With repoll_ms at 500 and the poll last seen queued at 1000, it is repeated from 1500 on.
  const bool repoll = poll_outstanding_ && repoll_ms > 0 && !has_output() && now_ms - poll_sent_ >= repoll_ms;
  if ((!poll_outstanding_ && console_->wants_input() && now_ms >= next_poll_) || repoll) {
    send_packet(kPoll, std::string_view());
    poll_outstanding_ = true;
    poll_sent_ = now_ms;
    ++polls_sent;
  }
}

// Gives the milliseconds until step() has work, 0 for now and -1 for nothing due. The conditions
// must match those in step(), or a caller sleeping on the result would wake late.
int Board::next_event_ms(std::int64_t now_ms) const {
  if (need_reset_call_) return 0;
  // Output waits for the host to take it; nothing is due until it does.
  if (has_output()) return -1;
  int best = console_->next_event_ms(now_ms);
  if (!poll_outstanding_ && console_->wants_input()) {
    // With next_poll_ at 1020 and the time 1005, the wait is 15.
    int d = next_poll_ > now_ms ? int(next_poll_ - now_ms) : 0;
    if (best < 0 || d < best) best = d;
  } else if (poll_outstanding_ && repoll_ms > 0) {
    const std::int64_t due = poll_sent_ + repoll_ms;
    int d = due > now_ms ? int(due - now_ms) : 0;
    if (best < 0 || d < best) best = d;
  }
  return best;
}

}  // namespace sim
