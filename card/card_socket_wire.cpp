// Message framing of the card socket, shared by both ends.
#include "card/card_socket.h"

namespace card::wire {

// The length field has two bytes, high byte first (258 goes out as 1, 2), so a payload must not
// exceed 65535 bytes or next() loses the message boundary.
void append(std::string& out, std::uint8_t type, std::uint16_t addr, std::span<const std::uint8_t> payload) {
  const std::size_t n = payload.size();
  const char h[kHeader] = {char(type), char(addr >> 8), char(addr), char(n >> 8), char(n)};
  out.append(h, kHeader);
  out.append(reinterpret_cast<const char*>(payload.data()), n);
}

void append_u32(std::string& out, std::uint8_t type, std::uint16_t addr, std::uint32_t value) {
  const std::uint8_t v[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                             std::uint8_t(value)};
  append(out, type, addr, v);
}

// A payload under four bytes reads as 0, just like a sent zero.
std::uint32_t get_u32(std::span<const std::uint8_t> p) {
  if (p.size() < 4) return 0;
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// On a partial message *pos and *m stay untouched, so the caller can retry with more input; *pos
// must not pass in.size(), since the subtraction is unsigned.
bool next(const std::string& in, std::size_t* pos, Message* m) {
  if (in.size() - *pos < kHeader) return false;
  const auto* p = reinterpret_cast<const std::uint8_t*>(in.data()) + *pos;
  const std::size_t n = std::size_t(p[3]) << 8 | p[4];
  if (in.size() - *pos < kHeader + n) return false;
  m->type = p[0];
  m->addr = std::uint16_t(p[1] << 8 | p[2]);
  // The payload points into in and is valid only until that string changes.
  m->payload = {p + kHeader, n};
  *pos += kHeader + n;
  return true;
}

}  // namespace card::wire
