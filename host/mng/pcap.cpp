// Frame trace writer: a pcapng section header at the start, an interface
// description block the first time a (board, channel or module, dissector)
// shows up, and one enhanced packet block per frame-carrying trace event.
// Blocks are built in one buffer, in little-endian order (the section's
// byte-order magic says so), and leave in one write(2) of their own. A
// block the disk cannot take whole is cut off again, so that the file ends
// with a whole block and stays readable; the blocks it needs (section
// header, interface descriptions) are written again before the next
// packet, which says in a comment how many packets are missing before it.
#include "host/mng/pcap.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <unistd.h>

#include "host/logfile.h"
#include "host/mng/confine.h"

namespace host {

namespace {

constexpr std::uint32_t kBlockSection = 0x0A0D0D0A;
constexpr std::uint32_t kBlockInterface = 1;
constexpr std::uint32_t kBlockPacket = 6;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;

constexpr std::uint16_t kOptEnd = 0;
constexpr std::uint16_t kOptComment = 1;
constexpr std::uint16_t kOptShbUserAppl = 4;
constexpr std::uint16_t kOptIfName = 2;
constexpr std::uint16_t kOptEpbFlags = 2;

// Tags of the upper-PDU header in front of each frame.
constexpr std::uint16_t kTagEnd = 0;
constexpr std::uint16_t kTagDissector = 12;
constexpr std::uint16_t kTagProtocolColumn = 33;

constexpr std::uint32_t kInbound = 1;
constexpr std::uint32_t kOutbound = 2;

constexpr std::uint8_t kModDriver = 0x00;
constexpr std::uint8_t kModBisync = 0x41;
constexpr std::uint8_t kModDdcmp = 0x51;
constexpr std::uint8_t kModeHdlc = 0;

struct CodeDir {
  std::uint16_t code;
  std::uint32_t direction;
};
// The driver's frame events: Receive Indication, Rx error; Transmit Request,
// Transmit Confirm, Tx error.
constexpr CodeDir kDriverDirections[] = {
    {0x8001, kInbound}, {0x8008, kInbound}, {0xC000, kOutbound}, {0x8004, kOutbound}, {0x8005, kOutbound},
};
// BISYNC and DDCMP: Receive Indication, Transmit Request.
constexpr CodeDir kSyncDirections[] = {{0x8001, kInbound}, {0xC000, kOutbound}};

struct ModeName {
  std::uint8_t mode;
  const char* name;
};
constexpr ModeName kModeNames[] = {{0, "HDLC"}, {1, "UART"}, {2, "DDCMP"}, {3, "BISYNC"}};
constexpr const char* kOtherMode = "SCC";

template <std::size_t N>
std::uint32_t direction_of(const CodeDir (&t)[N], std::uint16_t code) {
  for (const CodeDir& c : t)
    if (c.code == code) return c.direction;
  return 0;
}

const char* mode_name(std::uint8_t mode) {
  for (const ModeName& m : kModeNames)
    if (m.mode == mode) return m.name;
  return kOtherMode;
}

// A frame's address field: LAPB has one byte, 0x01 or 0x03; LAPD two, the
// first with its extension bit clear and the second with it set.
bool is_lapb(std::span<const std::uint8_t> f) { return !f.empty() && (f[0] == 0x01 || f[0] == 0x03); }
bool is_lapd(std::span<const std::uint8_t> f) { return f.size() >= 2 && !(f[0] & 1) && (f[1] & 1); }

constexpr int kMaxInterfaces = 256;
constexpr std::size_t kMaxComment = 2000;

struct Interface {
  int board;
  std::uint8_t src;
  std::uint16_t id;
  std::uint8_t mode;  // the channel's mode (driver events; 0 for the others)
  const char* dissector;
  char name[80];
};

// A block is built here before it leaves in one write: the largest is a
// packet with its header, 32 frame bytes and two comments.
constexpr std::size_t kBlockRoom = 4096;

struct PcapState {
  std::FILE* f = nullptr;
  int fd = -1;
  bool owned = false;
  std::string application;
  std::array<Interface, kMaxInterfaces> ifaces{};
  int n_ifaces = 0;
  int described = 0;        // interfaces whose description is in the file
  bool have_section = false;  // the section header is in the file
  off_t good = 0;           // end of the last whole block
  unsigned long missing = 0;  // packets lost since the last one written
  int err = 0;
  bool told = false;  // the user knows the trace is losing packets
  std::array<char, kBlockRoom> block{};
  std::size_t used = 0;
};
PcapState st;

void put_bytes(const void* p, std::size_t n) {
  n = std::min(n, kBlockRoom - st.used);
  if (n == 0) return;  // an empty option value may have no bytes at all
  std::memcpy(st.block.data() + st.used, p, n);
  st.used += n;
}
void put16(std::uint16_t v) {
  const char b[2] = {char(v & 0xFF), char(v >> 8)};
  put_bytes(b, 2);
}
void put32(std::uint32_t v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
  put_bytes(b, 4);
}
void set32(std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) st.block[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}
void put_be16(std::uint16_t v) {
  const char b[2] = {char(v >> 8), char(v & 0xFF)};
  put_bytes(b, 2);
}
void pad4() {
  static constexpr char kZeros[4] = {};
  put_bytes(kZeros, (4 - st.used % 4) % 4);
}
void option(std::uint16_t code, std::string_view value) {
  put16(code);
  put16(std::uint16_t(value.size()));
  put_bytes(value.data(), value.size());
  pad4();
}
void begin_block(std::uint32_t type) {
  st.used = 0;
  put32(type);
  put32(0);  // total length, set by end_block
}
// Ends the block and writes it whole: true, or false with the file cut
// back to its last whole block.
bool end_block() {
  const std::uint32_t len = std::uint32_t(st.used + 4);
  set32(4, len);
  put32(len);
  std::size_t done = 0;
  while (done < st.used) {
    const ssize_t w = ::write(st.fd, st.block.data() + done, st.used - done);
    if (w > 0) {
      done += std::size_t(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    st.err = w < 0 ? errno : ENOSPC;
    if (done > 0 && ::ftruncate(st.fd, st.good) == 0) ::lseek(st.fd, st.good, SEEK_SET);
    return false;
  }
  st.good += off_t(done);
  return true;
}

bool write_section() {
  begin_block(kBlockSection);
  put32(kByteOrderMagic);
  put16(1);  // version 1.0
  put16(0);
  put32(0xFFFFFFFF);  // section length not given
  put32(0xFFFFFFFF);
  if (!st.application.empty()) option(kOptShbUserAppl, st.application);
  option(kOptEnd, {});
  return st.have_section = end_block();
}

bool write_interface(int i) {
  const Interface& f = st.ifaces[std::size_t(i)];
  begin_block(kBlockInterface);
  put16(kLinkUpperPdu);
  put16(0);
  put32(0);  // no snapshot length
  option(kOptIfName, f.name);
  option(kOptEnd, {});
  return end_block();
}

// The section header and every interface description up to iface are in
// the file (written again after a full disk took them).
bool described(std::uint32_t iface) {
  if (!st.have_section && !write_section()) return false;
  while (st.described <= int(iface)) {
    if (!write_interface(st.described)) return false;
    ++st.described;
  }
  return true;
}

// The user hears of a full disk once, when it begins.
void trouble() {
  if (st.told) return;
  st.told = true;
  log_trouble(std::string("the trace cannot be written (") + std::strerror(st.err) +
                  "): its packets are lost until there is room, and it will say how many",
              nullptr);
}

void packet_lost() {
  ++st.missing;
  trouble();
}

// The interface of an event, added the first time it is used (described()
// writes its description before its first packet). A full
// table folds further ones into the first interface of the same board: the
// packets keep their dissector, and their comments name the channel.
std::uint32_t interface_of(int board, const EVENT_INFO* e, const PcapFrame& k) {
  // A channel switched to another mode is another interface: its name says the mode.
  const std::uint8_t mode = e->src == kModDriver ? e->dst : 0;
  for (int i = 0; i < st.n_ifaces; ++i) {
    const Interface& f = st.ifaces[std::size_t(i)];
    if (f.board == board && f.src == e->src && f.id == e->id && f.mode == mode &&
        std::strcmp(f.dissector, k.dissector) == 0)
      return std::uint32_t(i);
  }
  if (st.n_ifaces == kMaxInterfaces) {
    for (int i = 0; i < st.n_ifaces; ++i)
      if (st.ifaces[std::size_t(i)].board == board) return std::uint32_t(i);
    return 0;
  }
  Interface& f = st.ifaces[std::size_t(st.n_ifaces)];
  f = Interface{board, e->src, e->id, mode, k.dissector, {}};
  if (e->src == kModDriver) {
    const char* proto = k.protocol ? "" : std::strcmp(k.dissector, "lapb") == 0 ? " LAPB" : " LAPD";
    // A mode without a name of its own is named by its number, so that two
    // such modes of a channel are told apart.
    char mode_text[16];
    const char* m = mode_name(e->dst);
    if (m == kOtherMode) {
      std::snprintf(mode_text, sizeof mode_text, "mode %u", unsigned(e->dst));
      m = mode_text;
    }
    std::snprintf(f.name, sizeof f.name, "board %d channel %u %s%s", board, unsigned(e->id), m, proto);
  } else {
    std::snprintf(f.name, sizeof f.name, "board %d %s id %u", board, k.protocol, unsigned(e->id));
  }
  return std::uint32_t(st.n_ifaces++);
}

void tag(std::uint16_t t, std::string_view text) {
  const std::size_t padded = (text.size() + 3) & ~std::size_t(3);
  put_be16(t);
  put_be16(std::uint16_t(padded));
  put_bytes(text.data(), text.size());
  pad4();  // the block is aligned here, so this pads the text
}

}  // namespace

bool pcap_carries_frame(const EVENT_INFO* e) {
  return e->data_length > 0 && (e->src == kModDriver || e->src == kModBisync || e->src == kModDdcmp);
}

PcapFrame pcap_classify(const EVENT_INFO* e, std::span<const std::uint8_t> frame) {
  if (e->src == kModDriver) {
    const std::uint32_t dir = direction_of(kDriverDirections, e->type);
    if (e->dst == kModeHdlc && is_lapb(frame)) return {"lapb", nullptr, dir};
    if (e->dst == kModeHdlc && is_lapd(frame)) return {"lapd", nullptr, dir};
    return {"data", mode_name(e->dst), dir};
  }
  return {"data", e->src == kModBisync ? "BISYNC" : "DDCMP", direction_of(kSyncDirections, e->type)};
}

void pcap_attach(std::FILE* f, const char* application) {
  pcap_close();
  st.f = f;
  st.owned = false;
  files_protect(f);  // the board's file services never open it
  if (!f) return;
  // Blocks go to the descriptor itself: nothing waits in the stream.
  std::fflush(f);
  st.fd = ::fileno(f);
  const off_t at = ::lseek(st.fd, 0, SEEK_CUR);
  st.good = at > 0 ? at : 0;
  st.application = application ? application : "";
  if (!write_section()) trouble();
}

int pcap_open(const char* path, const char* application) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) {
    std::fprintf(stderr, "can't open trace file %s: %s\n", path, std::strerror(errno));
    return -1;
  }
  pcap_attach(f, application);
  st.owned = true;
  return 0;
}

void pcap_close() {
  files_unprotect(st.f);
  if (st.f && st.owned) std::fclose(st.f);
  if (st.f && st.missing > 0)
    std::fprintf(stderr, "the trace: %lu packets lost at the end (%s)\n", st.missing, std::strerror(st.err));
  st = PcapState{};
}

bool pcap_on() { return st.f != nullptr; }

void pcap_event(int board, const EVENT_INFO* e, int room, std::string_view entry, std::int64_t host_us) {
  if (!st.f || !pcap_carries_frame(e)) return;
  int n = e->data_length;
  if (n > kEvDataBytes) n = kEvDataBytes;
  if (n > room) n = room < 0 ? 0 : room;
  const std::span<const std::uint8_t> frame(e->data, std::size_t(n));
  const PcapFrame k = pcap_classify(e, frame);
  const std::uint32_t iface = interface_of(board, e, k);
  if (!described(iface)) {
    packet_lost();
    return;
  }

  begin_block(kBlockPacket);
  put32(iface);
  const auto ts = std::uint64_t(host_us);
  put32(std::uint32_t(ts >> 32));
  put32(std::uint32_t(ts & 0xFFFFFFFF));
  const std::size_t caplen_at = st.used;
  put32(0);  // captured and original length, once the header is known
  put32(0);
  const std::size_t data_at = st.used;
  tag(kTagDissector, k.dissector);
  if (k.protocol) tag(kTagProtocolColumn, k.protocol);
  put_be16(kTagEnd);
  put_be16(0);
  const std::size_t head = st.used - data_at;
  put_bytes(frame.data(), frame.size());
  set32(caplen_at, std::uint32_t(head + frame.size()));
  // The original length is the frame's own when the event gives more than it carries.
  set32(caplen_at + 4, std::uint32_t(head) + (e->data_length > n ? e->data_length : std::uint32_t(n)));
  pad4();
  put16(kOptEpbFlags);
  put16(4);
  put32(k.direction);
  char board_time[] = "board time 00000000";
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) board_time[11 + i] = kHex[(e->time >> (28 - 4 * i)) & 0xF];
  option(kOptComment, board_time);
  while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.remove_suffix(1);
  if (!entry.empty()) option(kOptComment, entry.substr(0, kMaxComment));
  if (st.missing > 0) {
    char gap[128];
    std::snprintf(gap, sizeof gap, "%lu %s missing before this one: the trace could not be written (%s)",
                  st.missing, st.missing == 1 ? "packet" : "packets", std::strerror(st.err));
    option(kOptComment, gap);
  }
  option(kOptEnd, {});
  if (!end_block()) {
    packet_lost();
    return;
  }
  if (st.missing > 0) {
    log_trouble("the trace: " + std::to_string(st.missing) + (st.missing == 1 ? " packet was" : " packets were") +
                    " lost; the next packet's comment says so",
                nullptr);
    st.missing = 0;
  }
  st.told = false;
}

std::int64_t pcap_now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace host
