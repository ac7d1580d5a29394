// gdb's remote protocol: the packets and their replies.
#include "gdb/server.h"

#include <cstdio>
#include <vector>

namespace gdb {

// The index is the register number used by the p and P packets and the position in g and G, so
// this order must agree with kTargetXml.
const char* const kRegNames[kNumRegs] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "a0",
                                         "a1", "a2", "a3", "a4", "a5", "fp", "sp", "ps", "pc"};

// No reg element carries a regnum, so gdb numbers them by position: d0 is 0, pc is 17. Moving or
// adding one shifts what every register packet means.
const char kTargetXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
    "<target version=\"1.0\">\n"
    "  <architecture>m68k:68020</architecture>\n"
    "  <feature name=\"org.gnu.gdb.m68k.core\">\n"
    "    <reg name=\"d0\" bitsize=\"32\"/>\n"
    "    <reg name=\"d1\" bitsize=\"32\"/>\n"
    "    <reg name=\"d2\" bitsize=\"32\"/>\n"
    "    <reg name=\"d3\" bitsize=\"32\"/>\n"
    "    <reg name=\"d4\" bitsize=\"32\"/>\n"
    "    <reg name=\"d5\" bitsize=\"32\"/>\n"
    "    <reg name=\"d6\" bitsize=\"32\"/>\n"
    "    <reg name=\"d7\" bitsize=\"32\"/>\n"
    "    <reg name=\"a0\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a1\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a2\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a3\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a4\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"a5\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"fp\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\"/>\n"
    "    <reg name=\"ps\" bitsize=\"32\"/>\n"
    "    <reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\"/>\n"
    "  </feature>\n"
    "</target>\n";

namespace {

constexpr char kError[] = "E01";
// Memory gdb may ask for in one packet: its hex reply must fit the packet size.
constexpr std::size_t kMaxMemory = (kMaxPacket - 4) / 2;

// substr clamps to the length of s, so a shorter s compares unequal instead of throwing.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// "ADDR,LEN", both hexadecimal.
bool addr_len(std::string_view s, std::uint32_t& addr, std::uint32_t& len) {
  // The outputs count only when this returns true: addr may already be set when the length turns
  // out to be bad.
  const auto comma = s.find(',');
  if (comma == std::string_view::npos) return false;
  return parse_hex32(s.substr(0, comma), addr) && parse_hex32(s.substr(comma + 1), len);
}

std::string hex_of(std::string_view s) { return to_hex(s); }

}  // namespace

Server::Server(Target& target, Writer write) : target_(target), write_(std::move(write)) {}

// Each gdb starts with acknowledgements on and nothing held over. last_ is left alone on purpose
// of '?', which can then still report the latest stop to the next gdb.
void Server::reset() {
  decoder_.reset();
  noack_ = false;
  running_ = false;
  interrupted_ = false;
  ended_ = false;
  last_sent_.clear();
  held_.clear();
}

void Server::send(std::string_view payload) {
  // The framed text is kept whole so that a '-' can be answered by writing the same bytes again.
  last_sent_ = frame(payload);
  write_(last_sent_);
}

void Server::input(std::string_view bytes) {
  for (char c : bytes) {
    auto ev = decoder_.feed(c);
    if (!ev) continue;
    switch (ev->kind) {
      case Event::Ack:
        break;
      case Event::Nak:
        if (!noack_ && !last_sent_.empty()) write_(last_sent_);
        break;
      case Event::Interrupt:
        // At most one abort per run: further 0x03 bytes are ignored until a stop or a new resume
        // clears interrupted_. With nothing running there is nothing to abort.
        if (running_ && !interrupted_) {
          interrupted_ = true;
          target_.interrupt();
        }
        break;
      case Event::BadChecksum:
        if (!noack_) write_("-");
        break;
      case Event::Overlong:
        if (!noack_) write_("+");
        // The empty entry marks an overlong packet, which stopped() answers with an error.
        if (running_) held_.push_back({});  // answered in its turn, after the stop
        else send(kError);
        break;
      case Event::Packet:
        // The '+' goes out before the packet is handled, so it precedes the reply. QStartNoAckMode
        // itself is still acknowledged, as noack_ changes only at the end of packet().
        if (!noack_) write_("+");
        // In all-stop mode gdb waits for the stop reply; whatever it sends
        // meanwhile is answered after it.
        if (running_) held_.push_back(std::move(ev->payload));
        else packet(ev->payload);
        break;
    }
    // After a detach or kill the rest of the bytes are dropped.
    if (ended_) return;
  }
}

void Server::stopped(const Stop& stop) {
  // A stop that no resume of this session is waiting for sends nothing, since gdb would take it
  // for the reply to another packet.
  if (!running_) return;
  // Cleared before the held packets are handled, because one of them may resume the program and
  // set running_ again.
  running_ = false;
  interrupted_ = false;
  last_ = stop;
  send(stop_reply());
  // A held continue ends the loop with running_ set; what is left in the queue then waits for the
  // next stop. Each entry is taken off before packet() runs it.
  while (!held_.empty() && !running_ && !ended_) {
    std::string p = std::move(held_.front());
    held_.pop_front();
    if (p.empty()) send(kError);
    else packet(p);
  }
}

void Server::output(std::string_view text) {
  // Each 'O' packet carries a slice that stays well inside gdb's buffer.
  constexpr std::size_t kSlice = 512;
  // Hex doubles the size, so a full slice makes 1024 digits after the 'O'. 1100 bytes of text go
  // as slices of 512, 512 and 76.
  for (std::size_t i = 0; i < text.size(); i += kSlice) send("O" + hex_of(text.substr(i, kSlice)));
}

std::string Server::stop_reply() const {
  char b[16];
  // The mask keeps the number at two digits: signal 5 gives "S05", exit code 256 gives "W00".
  if (last_.exited) std::snprintf(b, sizeof b, "W%02x", unsigned(last_.code & 0xFF));
  else std::snprintf(b, sizeof b, "S%02x", unsigned(last_.signal & 0xFF));
  return b;
}

// Most cases fill r and share the send at the end, where an empty r tells gdb that the packet is
// not supported. The cases that return early have either replied already or owe no reply yet.
void Server::packet(const std::string& p) {
  // Must come first: substr(1) throws on an empty string.
  if (p.empty()) return send("");
  const std::string_view args = std::string_view(p).substr(1);
  std::string r;
  switch (p[0]) {
    case '?': r = stop_reply(); break;
    case 'g': r = p.size() == 1 ? registers_read() : kError; break;
    case 'G': r = registers_write(args); break;
    case 'p': r = reg_read(args); break;
    case 'P': r = reg_write(args); break;
    case 'm': r = read_memory(args); break;
    case 'M': r = write_memory(args, false); break;
    case 'X': r = write_memory(args, true); break;
    case 'c':
    case 's':
      // Here an empty r means success, not an unsupported packet. Sending it would answer the
      // continue before the program has stopped.
      r = resume(p[0] == 's', args);
      if (r.empty()) return;  // running: the stop reply answers
      break;
    case 'Z': r = breakpoint(args, true); break;
    case 'z': r = breakpoint(args, false); break;
    case 'H':
    case 'T': r = "OK"; break;  // one thread: every thread is it
    case 'D':
      // Detaching does not touch the target, unlike k and vKill, which call kill().
      send("OK");
      ended_ = true;
      return;
    case 'k':
      // The protocol has no reply to k; vKill below does get its OK.
      target_.kill();
      ended_ = true;
      return;
    case 'q':
    case 'Q': r = query(p); break;
    case 'v':
      if (p == "vCont?") r = "vCont;c;C;s;S";
      else if (starts(p, "vCont;")) {
        r = vcont(std::string_view(p).substr(6));
        if (r.empty()) return;
      } else if (starts(p, "vKill")) {
        target_.kill();
        send("OK");
        ended_ = true;
        return;
      }
      break;
    default: break;  // not known here: the empty reply
  }
  send(r);
  // From here on input() writes neither '+' nor '-' and no longer resends on '-'.
  if (p == "QStartNoAckMode" && r == "OK") noack_ = true;
}

std::string Server::query(std::string_view q) {
  // gdb appends its own feature list, which is not looked at. The size is announced in hex:
  // PacketSize=4000.
  if (starts(q, "qSupported")) {
    char b[96];
    std::snprintf(b, sizeof b, "PacketSize=%zx;QStartNoAckMode+;qXfer:features:read+", kMaxPacket);
    return b;
  }
  if (q == "QStartNoAckMode") return "OK";
  if (q == "qAttached") return "1";
  if (q == "qC") return "QC1";
  if (q == "qfThreadInfo") return "m1";
  if (q == "qsThreadInfo") return "l";
  if (starts(q, "qRcmd,")) return monitor(q.substr(6));
  if (starts(q, "qCRC:")) return crc(q.substr(5));
  // 20 is the length of the prefix, so features() sees "target.xml:OFFSET,LENGTH".
  if (starts(q, "qXfer:features:read:")) return features(q.substr(20));
  return "";
}

std::string Server::registers_read() {
  std::uint32_t r[kNumRegs];
  if (target_.read_registers(r) != 0) return kError;
  std::string s;
  for (std::uint32_t v : r) s += hex32(v);
  return s;
}

// All values are parsed before the first write, so a malformed packet changes nothing. Only
// registers that differ from the current ones are written; if a write fails, those before it stay
// changed.
std::string Server::registers_write(std::string_view hex) {
  if (hex.size() != std::size_t(kNumRegs) * 8) return kError;
  std::uint32_t now[kNumRegs], want[kNumRegs];
  for (int i = 0; i < kNumRegs; ++i)
    if (!parse_hex32(hex.substr(std::size_t(i) * 8, 8), want[i])) return kError;
  if (target_.read_registers(now) != 0) return kError;
  for (int i = 0; i < kNumRegs; ++i)
    if (want[i] != now[i] && target_.write_register(i, want[i]) != 0) return kError;
  return "OK";
}

std::string Server::reg_read(std::string_view args) {
  std::uint32_t n;
  // The number is checked before it indexes r; with 18 registers, 11 (hex) is the last one
  // accepted.
  if (!parse_hex32(args, n) || n >= std::uint32_t(kNumRegs)) return kError;
  std::uint32_t r[kNumRegs];
  if (target_.read_registers(r) != 0) return kError;
  return hex32(r[n]);
}

std::string Server::reg_write(std::string_view args) {
  const auto eq = args.find('=');
  std::uint32_t n, v;
  // The value needs all eight digits: "11=00001000" sets pc to 0x1000, "11=1000" is an error. The
  // test for '=' comes first because the others use its position.
  if (eq == std::string_view::npos || !parse_hex32(args.substr(0, eq), n) || n >= std::uint32_t(kNumRegs) ||
      args.size() - eq - 1 != 8 || !parse_hex32(args.substr(eq + 1), v))
    return kError;
  return target_.write_register(int(n), v) == 0 ? "OK" : kError;
}

std::string Server::read_memory(std::string_view args) {
  std::uint32_t addr, len;
  // A request above 8190 bytes is refused, not shortened.
  if (!addr_len(args, addr, len) || len > kMaxMemory) return kError;
  if (len == 0) return "";
  std::vector<std::uint8_t> buf(len);
  const int n = target_.read_memory(addr, buf.data(), len);
  // A short read is passed on as a shorter reply; only a read that yields nothing is an error.
  if (n <= 0) return kError;
  return to_hex(std::span(buf.data(), std::size_t(n)));
}

std::string Server::write_memory(std::string_view args, bool binary) {
  // The first colon ends the header; later ones can be data bytes of an X packet.
  const auto colon = args.find(':');
  std::uint32_t addr, len;
  if (colon == std::string_view::npos || !addr_len(args.substr(0, colon), addr, len)) return kError;
  std::string data;
  // Unescaped before the length check, because LEN counts the decoded bytes.
  if (binary) data = unescape(args.substr(colon + 1));
  else if (!from_hex(args.substr(colon + 1), data)) return kError;
  if (data.size() != len) return kError;
  if (len == 0) return "OK";  // gdb's probe of X
  return target_.write_memory(addr, reinterpret_cast<const std::uint8_t*>(data.data()), len) == 0 ? "OK" : kError;
}

std::string Server::breakpoint(std::string_view args, bool insert) {
  // Software and hardware breakpoints are both the monitor's breakpoints.
  if (args.size() < 2 || (args[0] != '0' && args[0] != '1') || args[1] != ',') return "";
  std::uint32_t addr, kind;
  // The kind has to parse but is not used further.
  if (!addr_len(args.substr(2), addr, kind)) return kError;
  return target_.breakpoint(addr, insert) == 0 ? "OK" : kError;
}

std::string Server::resume(bool step, std::string_view address) {
  // The new pc is written before the target is started. If the start then fails, the pc stays
  // changed.
  if (!address.empty()) {
    std::uint32_t pc;
    if (!parse_hex32(address, pc) || target_.write_register(kRegPc, pc) != 0) return kError;
  }
  if (target_.resume(step) != 0) return kError;
  // Set only once the target has accepted the resume; from now on input() holds packets back.
  // After a failure they are still answered at once.
  running_ = true;
  interrupted_ = false;
  return "";
}

std::string Server::vcont(std::string_view args) {
  // One thread: the first action is the one for it.
  const auto semi = args.find(';');
  // For "s:1;c" this leaves "s:1", and the next line "s". Without a ';' or ':' npos makes substr
  // keep the whole text.
  std::string_view action = args.substr(0, semi);
  action = action.substr(0, action.find(':'));
  if (action.empty()) return kError;
  // Only the letter counts, so the signal number in "C05" is ignored and the program just
  // continues.
  switch (action[0]) {
    case 'c':
    case 'C': return resume(false, {});
    case 's':
    case 'S': return resume(true, {});
    default: return kError;
  }
}

std::string Server::monitor(std::string_view hex) {
  std::string cmd;
  if (!from_hex(hex, cmd)) return kError;
  std::string out;
  const int rc = target_.monitor_command(cmd, out);
  // The output goes ahead of the final reply, and also when the command failed, so that gdb can
  // show what the monitor said.
  for (std::size_t i = 0; i < out.size(); i += 512) send("O" + hex_of(std::string_view(out).substr(i, 512)));
  return rc == 0 ? "OK" : kError;
}

std::string Server::crc(std::string_view args) {
  std::uint32_t addr, len;
  if (!addr_len(args, addr, len)) return kError;
  // A length of zero skips the loop and returns this start value, "Cffffffff".
  std::uint32_t c = 0xffffffffu;
  std::vector<std::uint8_t> buf(4096);
  while (len > 0) {
    // 10000 bytes are read as 4096, 4096 and 1808. A shorter read only advances by what came, and
    // the loop asks again from there.
    const std::size_t want = std::min<std::size_t>(len, buf.size());
    const int n = target_.read_memory(addr, buf.data(), want);
    if (n <= 0) return kError;
    c = crc32(c, std::span(buf.data(), std::size_t(n)));
    addr += std::uint32_t(n);
    len -= std::uint32_t(n);
  }
  return "C" + hex32(c);
}

std::string Server::features(std::string_view args) {
  // "target.xml:OFFSET,LENGTH"
  const auto colon = args.find(':');
  if (colon == std::string_view::npos || args.substr(0, colon) != "target.xml") return "E00";
  std::uint32_t off, len;
  if (!addr_len(args.substr(colon + 1), off, len)) return kError;
  const std::string_view xml(kTargetXml);
  // An offset equal to the size is allowed and yields a bare "l"; a larger one would make substr
  // throw.
  if (off > xml.size()) return kError;
  // The XML is sent as text, but frame() may double a byte by escaping. Even then 1 + 2 * 8190 =
  // 16381 stays below the packet size of 16384.
  len = std::min<std::uint32_t>(len, std::uint32_t(kMaxMemory));
  const std::string_view part = xml.substr(off, len);
  // "l" marks the last part; "m" makes gdb ask again at the next offset.
  return (off + part.size() >= xml.size() ? "l" : "m") + std::string(part);
}

}  // namespace gdb
