// A simulated TERNA board, seen from the board: the packet protocol toward
// the host (board byte order), its console (monitor or protocol software)
// with the console-poll rules, management traffic both ways, and the load
// blocks of the download tools. The link under it (card slot or serial
// line) moves bytes: it asks tx_ready/tx_byte/tx_pop and hands over rx_byte.
//
// Console polling: while its console wants input the board sends a console
// poll (code 0x0100, no data) and waits for the host's one answer (0x0200).
// An empty answer means "nothing to say": the next poll follows kPollPaceMs
// later. Console output leaves in packets of at most kChunk characters.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/console.h"
#include "card/edge.h"
#include "sim/memory.h"

namespace sim {

constexpr int kPollPaceMs = 20;
constexpr int kChunk = 133;
constexpr std::size_t kKeptAnswers = 4096;
constexpr std::uint16_t kPoll = 0x0100;
constexpr std::uint16_t kConsoleData = 0x0200;

struct Packet {
  std::uint16_t code = 0;
  std::vector<std::uint8_t> data;  // as on the link (board byte order)
};

// Faults a test can switch on.
struct Faults {
  // Stop taking host bytes (never raise the acknowledge) after this many
  // more received bytes; -1: off.
  long stop_ack_after = -1;
  // Stop sending mid-byte: after this many more sent bytes the request line
  // stays up and the byte is never withdrawn; -1: off.
  long stick_request_after = -1;
  // Send the next packet's header but never its data.
  bool drop_data_after_header = false;
  // Announce this many data bytes in the next console-data header (and send them).
  int oversize_next = 0;
};

class Board final : public card::BoardEdge {
 public:
  explicit Board(int number, std::unique_ptr<Console> console = nullptr);

  int number() const { return number_; }

  // Link side.
  bool tx_ready() const { return tx_head_ < tx_.size(); }
  std::uint8_t tx_byte() const { return tx_[tx_head_]; }
  void tx_pop();
  bool tx_stuck() const { return faults.stick_request_after == 0; }
  bool tx_offer(std::uint8_t* b) const override {
    if (!tx_ready()) return false;
    *b = tx_byte();
    return true;
  }
  bool tx_take() override {
    if (tx_stuck()) return false;
    tx_pop();
    return true;
  }
  bool rx_ready() override { return faults.stop_ack_after != 0; }
  void rx_byte(std::uint8_t b) override;
  void reset_line() override;
  void abort_line() override;
  // The host on a serial line went away: what it did not take is lost, and
  // so is a half-received packet; the console carries on.
  void line_dropped();
  // A packet from the host is half received.
  bool rx_partial() const { return rx_state_ != Rx::Header || rx_have_ > 0; }
  // What is half received is a load block.
  bool rx_in_load() const { return rx_state_ == Rx::LoadHeader || rx_state_ == Rx::LoadData; }
  // Closing blocks (end of load) taken since the board was made.
  std::uint64_t loads_closed() const { return loads_closed_; }
  // Forgets a half-received packet (the line fell silent in its middle).
  void rx_abandon();
  void step(std::int64_t now_ms) override;
  int next_event_ms(std::int64_t now_ms) const override;
  bool has_output() const override { return tx_head_ < tx_.size(); }
  // Everything queued for the host, oldest first (the card socket sends
  // from it and takes bytes off once the host has them).
  std::span<const std::uint8_t> tx_pending() const {
    return {tx_.data() + tx_head_, tx_.size() - tx_head_};
  }
  // Bytes the board will still take before a fault withholds the
  // acknowledge; -1: no limit.
  long rx_room() const { return faults.stop_ack_after; }
  // Every byte received from the host, when record_rx is set (tests).
  bool record_rx = false;
  std::vector<std::uint8_t> received;

  // Board side.
  void send_packet(std::uint16_t code, std::string_view data);
  void send_packet(std::uint16_t code, const std::vector<std::uint8_t>& data);
  void console_write(std::string_view text);  // split into console packets
  // Bytes straight onto the link, framed or not (tests, fuzzing).
  void send_raw(std::string_view bytes) { tx_.insert(tx_.end(), bytes.begin(), bytes.end()); }
  Console* console() { return console_.get(); }
  void set_console(std::unique_ptr<Console> c);
  Memory& memory() { return memory_; }
  // Replaces the RAM by a cleared one of size bytes (set-up); the console
  // is told, so that nothing keeps a view of the old RAM.
  void set_memory_size(std::uint32_t size) {
    memory_ = Memory(size);
    if (console_) console_->attach_memory(memory_);
  }

  // Every packet the host sent other than console answers and load blocks.
  const std::vector<Packet>& management_received() const { return mng_rx_; }
  // Console answers received, in order (empty answers included); the
  // oldest half goes when kKeptAnswers are held.
  const std::vector<std::string>& answers() const { return answers_; }
  // Called for each management packet from the host (after it is logged).
  void (*on_management)(Board&, const Packet&) = nullptr;

  Faults faults;
  std::int64_t polls_sent = 0;
  // A console poll that left the board and got no answer within this many
  // ms is sent again (0: never). Serial lines set it: a serial server that
  // goes away takes the poll or its answer with it.
  int repoll_ms = 0;

 private:
  void deliver(std::int64_t now_ms);
  void rx_load_byte(std::uint8_t b);

  int number_;
  std::unique_ptr<Console> console_;
  Memory memory_;
  std::vector<std::uint8_t> tx_;
  std::size_t tx_head_ = 0;
  bool poll_outstanding_ = false;
  std::int64_t poll_sent_ = 0;
  std::int64_t next_poll_ = 0;
  std::int64_t now_ = 0;
  bool need_reset_call_ = true;

  // Receiver: a packet (code, len, data) or a load block (LOAD_HDR, data).
  enum class Rx { Header, Data, LoadHeader, LoadData } rx_state_ = Rx::Header;
  std::uint8_t rx_head_[12]{};
  int rx_have_ = 0;
  std::uint16_t rx_code_ = 0;
  std::uint32_t rx_len_ = 0;
  std::vector<std::uint8_t> rx_data_;
  std::uint32_t load_cmd_ = 0, load_addr_ = 0, load_count_ = 0, load_done_ = 0;
  std::uint64_t loads_closed_ = 0;

  std::vector<Packet> mng_rx_;
  std::vector<std::string> answers_;
};

}  // namespace sim
