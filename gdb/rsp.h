// gdb's remote protocol, the byte level: packets "$payload#cc" with their
// checksum, the acknowledgements '+' and '-', and the interrupt byte 0x03
// that gdb sends while the target runs. The decoder takes bytes as they
// come and hands back whole events; the encoder frames a reply, escaping
// the bytes the framing reserves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gdb {

// The longest payload taken from gdb (announced as PacketSize). A longer
// packet is read to its end and answered with an error.
constexpr std::size_t kMaxPacket = 0x4000;

struct Event {
  enum Kind {
    Packet,       // a whole packet with a good checksum (payload as sent, escapes kept)
    Ack,          // '+'
    Nak,          // '-': gdb wants the last reply again
    Interrupt,    // 0x03 outside a packet
    BadChecksum,  // a packet whose checksum did not match: refused with '-'
    Overlong,     // a packet longer than kMaxPacket, checksum good: an error reply
  };
  Kind kind;
  std::string payload;
};

class Decoder {
 public:
  // Takes one byte; an event when it completed one.
  std::optional<Event> feed(char c);
  void reset();

 private:
  enum class State { Idle, Body, Check1, Check2 };
  State state_ = State::Idle;
  std::string body_;
  bool overlong_ = false;
  std::uint8_t sum_ = 0;
  char check1_ = 0;
};

// The packet's checksum: the sum of its payload bytes modulo 256.
std::uint8_t checksum(std::string_view payload);
// "$payload#cc", with '$', '#', '}' and '*' in the payload escaped.
std::string frame(std::string_view payload);
// Binary data with gdb's escapes ('}' then the byte xor 0x20) undone.
std::string unescape(std::string_view data);

// Hexadecimal helpers of the packets.
std::string to_hex(std::span<const std::uint8_t> bytes);
std::string to_hex(std::string_view text);
// Two hex digits per byte, either case; false on an odd length or another character.
bool from_hex(std::string_view hex, std::string& out);
// A hexadecimal number of at most 8 digits (no prefix); false when empty or not hex.
bool parse_hex32(std::string_view text, std::uint32_t& value);
std::string hex32(std::uint32_t v);  // eight digits, lower case (register order: big-endian)

// gdb's CRC-32 for qCRC: polynomial 0x04c11db7, most significant bit first,
// no reflection and no final xor, started at 0xffffffff.
std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace gdb
