// gdb's remote protocol at the byte level: packet decoder, framing, hex.
#include "gdb/rsp.h"

#include <array>

#include "platform/hex.h"

namespace gdb {
namespace {

using platform::hex_digit;

// Lower-case digits indexed by nibble, shared by frame(), to_hex() and hex32().
constexpr char kDigits[] = "0123456789abcdef";

constexpr std::array<std::uint32_t, 256> make_crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    // The index starts in the top byte because the CRC runs most significant bit first. For i = 1
    // the bit needs seven shifts to reach bit 31, and the eighth folds in the polynomial, so t[1]
    // is 0x04c11db7.
    std::uint32_t c = i << 24;
    for (int k = 0; k < 8; ++k) c = c & 0x80000000u ? (c << 1) ^ 0x04c11db7u : c << 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = make_crc_table();

}  // namespace

std::optional<Event> Decoder::feed(char c) {
  switch (state_) {
    case State::Idle:
      if (c == '$') {
        state_ = State::Body;
        body_.clear();
        overlong_ = false;
        sum_ = 0;
      } else if (c == '+') {
        return Event{Event::Ack, {}};
      } else if (c == '-') {
        return Event{Event::Nak, {}};
      } else if (c == 0x03) {
        return Event{Event::Interrupt, {}};
      }
      // Anything else between packets is line noise: dropped.
      return std::nullopt;
    case State::Body:
      if (c == '#') {
        state_ = State::Check1;
      } else if (c == '$') {
        // A new start inside a packet: the first one was cut short.
        body_.clear();
        overlong_ = false;
        sum_ = 0;
      } else {
        // The sum covers the bytes as sent, escapes included, and goes on after body_ is full:
        // memory stays bounded while an overlong packet can still be told from a damaged one.
        sum_ = std::uint8_t(sum_ + std::uint8_t(c));
        if (body_.size() < kMaxPacket) body_ += c;
        else overlong_ = true;
      }
      return std::nullopt;
    case State::Check1:
      check1_ = c;
      state_ = State::Check2;
      return std::nullopt;
    case State::Check2: {
      // Back to Idle before the check, so that a bad packet too leaves the decoder ready for the
      // next '$'.
      state_ = State::Idle;
      const int hi = hex_digit(check1_), lo = hex_digit(c);
      // Example: "$OK#9a" passes, since 0x4f + 0x4b = 0x9a. A check character that is not hex
      // counts as a mismatch.
      if (hi < 0 || lo < 0 || std::uint8_t(hi << 4 | lo) != sum_) {
        body_.clear();
        return Event{Event::BadChecksum, {}};
      }
      if (overlong_) {
        body_.clear();
        return Event{Event::Overlong, {}};
      }
      Event e{Event::Packet, std::move(body_)};
      // A moved-from string has no promised content, hence the explicit clear.
      body_.clear();
      return e;
    }
  }
  return std::nullopt;
}

// sum_ and check1_ may keep old values: '$' zeroes the sum, and Check1 sets the digit before it is
// used.
void Decoder::reset() {
  state_ = State::Idle;
  body_.clear();
  overlong_ = false;
}

std::uint8_t checksum(std::string_view payload) {
  std::uint8_t s = 0;
  for (char c : payload) s = std::uint8_t(s + std::uint8_t(c));
  return s;
}

std::string frame(std::string_view payload) {
  std::string body;
  body.reserve(payload.size() + 4);
  for (char c : payload) {
    if (c == '$' || c == '#' || c == '}' || c == '*') {
      body += '}';
      // '#' (0x23) goes out as '}' and 0x03; unescape() reverses it with the same xor.
      body += char(c ^ 0x20);
    } else {
      body += c;
    }
  }
  // Summed after escaping, because the receiver adds up the bytes on the wire.
  const std::uint8_t s = checksum(body);
  std::string out = "$" + body + "#";
  out += kDigits[s >> 4];
  out += kDigits[s & 15];
  return out;
}

std::string unescape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    // A lone '}' at the very end has no partner and is kept as it is.
    if (data[i] == '}' && i + 1 < data.size()) out += char(data[++i] ^ 0x20);
    else out += data[i];
  }
  return out;
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string s;
  s.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::string to_hex(std::string_view text) {
  return to_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool from_hex(std::string_view hex, std::string& out) {
  if (hex.size() % 2) return false;
  // An odd length leaves out untouched; a bad digit further on leaves the bytes decoded so far in
  // it.
  out.clear();
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += char(hi << 4 | lo);
  }
  return true;
}

bool parse_hex32(std::string_view text, std::uint32_t& value) {
  // Eight digits fill 32 bits exactly, so the shifts below cannot lose one. value is written only
  // on success.
  if (text.empty() || text.size() > 8) return false;
  std::uint32_t v = 0;
  for (char c : text) {
    const int d = hex_digit(c);
    if (d < 0) return false;
    v = v << 4 | std::uint32_t(d);
  }
  value = v;
  return true;
}

std::string hex32(std::uint32_t v) {
  std::string s(8, '0');
  // Filled from the right, so leading zeros stay: 0x1f gives "0000001f".
  for (int i = 7; i >= 0; --i, v >>= 4) s[std::size_t(i)] = kDigits[v & 15];
  return s;
}

std::uint32_t crc32(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
  // No start value or final step is applied here, so a long range can be summed in blocks by
  // passing each result into the next call.
  for (std::uint8_t b : bytes) crc = (crc << 8) ^ kCrcTable[((crc >> 24) ^ b) & 255];
  return crc;
}

}  // namespace gdb
