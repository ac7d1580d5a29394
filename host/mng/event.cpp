// System trace messages from the board: interrupt and DMA traces and fatal
// errors written here, trace events handed to the decoder of the module that
// produced them. Also the byte-order converters of the trace records and the
// helpers every decoder shares.
#include <cstring>
#include <string>
#include <string_view>

#include "host/format.h"
#include "host/host.h"
#include "host/mng/decoders.h"
#include "host/mng/modules.h"
#include "host/mng/pcap.h"

namespace host {

const char* event_source_file = "..\\HOST\\MNG\\EVENT";

namespace {

constexpr std::uint16_t kTraceFatal = 1;
constexpr std::uint16_t kTraceIntr = 2;
constexpr std::uint16_t kTraceEvent = 3;
constexpr std::uint16_t kTraceDma = 4;

// Board module numbers: the src of a trace event.
constexpr std::uint8_t kModDriver = 0x00;
constexpr std::uint8_t kModLapb = 0x01;
constexpr std::uint8_t kModX25 = 0x02;
constexpr std::uint8_t kModFt = 0x06;
constexpr std::uint8_t kModLapd = 0x11;
constexpr std::uint8_t kModBisync = 0x41;
constexpr std::uint8_t kModDdcmp = 0x51;

// Interrupt-controller sources, by bit of par.
constexpr const char* kIntrNames[16] = {"?undef?", "pb0",   "sim1", "sim0",   "timer2", "scp",
                                        "timer1",  "pb1",   "scc2", "timer0", "scc1",   "dma",
                                        "dmaerr",  "scc0",  "pb2",  "pb3"};

// Serial-channel events, by channel mode and bit of par.
constexpr const char* kSccNames[4][8] = {
    {"HDLC rxbd", "HDLC txbd", "HDLC busy", "HDLC rxfr", "HDLC txe", "HDLC ^IDLE", "HDLC ^CD", "HDLC ^CTS"},
    {"UART rxbd", "UART txbd", "UART busy", "UART ccr", "UART rbrk", "UART ^IDLE", "UART ^CD", "UART ^CTS"},
    {"DDCMP rxbd", "DDCMP txbd", "DDCMP busy", "DDCMP rblock", "DDCMP txe", "DDCMP ^IDLE", "DDCMP ^CD",
     "DDCMP ^CTS"},
    {"BISYNC rxbd", "BISYNC txbd", "BISYNC busy", "BISYNC rchr", "BISYNC txe", "BISYNC ?undef?", "BISYNC ^CD",
     "BISYNC ^CTS"},
};
// A channel mode the table has no row for names its bits with the table's own marker.
constexpr const char* kUndefName = "?undef?";

}  // namespace

const char* name_of(std::span<const CodeName> t, std::uint32_t code) {
  for (const CodeName& c : t)
    if (c.code == code) return c.name;
  return nullptr;
}

const PrimName* prim_of(std::span<const PrimName> t, std::uint32_t code) {
  for (const PrimName& p : t)
    if (p.code == code) return &p;
  return nullptr;
}

std::string name_or_hex(const char* name, unsigned code) {
  if (name) return name;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%x", code);
  return hex;
}

void log_prim_line(std::FILE* f, const char* heading, const EVENT_INFO* e, const char* dst_name,
                   const PrimName* prim, bool result) {
  LineBuf l;
  l.text("time ");
  l.hex(e->time, 8);
  l.text(" ");
  l.text(heading);
  l.text(" --> ");
  if (dst_name) {
    l.padded(dst_name, 8);  // "%-8s "
  } else {
    l.hex(e->dst, 8);  // "%.8x "
  }
  l.text(" id ");
  l.hex(e->id, 4);
  l.text(" ");
  if (prim) {
    l.padded(prim->name, 13);  // "%-13s "
  } else {
    l.text("type ");  // "type %.8x "
    l.hex(e->type, 8);
  }
  l.text(" ");
  if (result) {
    const char* res = prim ? name_of(prim->results, e->status) : nullptr;
    l.text("(");
    if (res) {
      l.padded(res, 13);  // "(%-13s)"
    } else {
      l.text("stat ");  // "(stat %.8x)"
      l.hex(e->status, 8);
    }
    l.text(")");
  }
  l.write(f);
}

int msg_room(const MSG* m) {
  auto* at = reinterpret_cast<const std::uint8_t*>(m);
  auto* lo = reinterpret_cast<const std::uint8_t*>(buffer.data);
  auto* hi = lo + sizeof buffer.data;
  if (at >= lo && at + kMsgHeadBytes <= hi) return int(hi - at) - kMsgHeadBytes;
  return kParamBytes;
}

int msg_valid(const MSG* m) {
  int room = msg_room(m);
  return m->len < room ? m->len : room;
}

int ev_data_count(const EVENT_INFO* e, int room) {
  int n = e->data_length;
  if (room < 0) room = 0;
  return n < room ? n : room;
}

void put_hex_bytes(std::FILE* f, const std::uint8_t* data, int n) {
  // Built in a local block and written at once: one stdio call, not one per byte.
  static constexpr char kHex[] = "0123456789abcdef";
  char block[3 * 64];
  while (n > 0) {
    const int k = n < 64 ? n : 64;
    for (int i = 0; i < k; ++i) {
      block[3 * i] = kHex[data[i] >> 4];
      block[3 * i + 1] = kHex[data[i] & 0xF];
      block[3 * i + 2] = ' ';
    }
    std::fwrite(block, 1, std::size_t(3 * k), f);
    data += k;
    n -= k;
  }
}

void log_data_bytes(std::FILE* f, const std::uint8_t* data, int n) {
  std::fputs(" -> Data: ", f);
  put_hex_bytes(f, data, n);
  std::fputc('\n', f);
}

void swapEVINFO(EVENT_INFO* e) {
  swapshort(&e->id);
  swapshort(&e->type);
  swapshort(&e->status);
  swaplong(&e->time);
  swaplong(&e->par);
  swapshort(&e->data_length);
}

void swapDMAINFO(DMA_INFO* d) {
  swaplong(&d->source);
  swaplong(&d->dest);
  swaplong(&d->count);
}

void intr_log(int id, EVENT_INFO* e) {
  if (!ev_file) return;
  if (e->type == 0) {
    for (int i = 0; i < 16; ++i)
      if (e->par & (1u << i)) std::fprintf(ev_file, "INTERRUPT: %s\n", kIntrNames[i]);
  } else if (e->type == 1) {
    for (int i = 0; i < 8; ++i) {
      if (!(e->par & (1u << i))) continue;
      const char* name = e->src < 4 ? kSccNames[e->src][i] : kUndefName;
      std::fprintf(ev_file, "SCC %d INTR: %s\n", id, name);
    }
  }
  std::fflush(ev_file);
}

void dma_log(DMA_INFO* d) {
  if (!ev_file) return;
  std::fprintf(ev_file, "DMA transfer: source = %x, dest = %x, count = %x\n", unsigned(d->source),
               unsigned(d->dest), unsigned(d->count));
  std::fflush(ev_file);
}

void fatal_log(MSG* m) {
  if (!err_file) return;
  auto* f = reinterpret_cast<FATAL_INFO*>(m->param);
  swaplong(&f->line);
  swaplong(&f->time);
  swaplong(&f->p);
  // Both texts end at their NUL, the file name within its field, the format
  // within the message: a text without its NUL stops where the board's bytes do.
  const std::string_view file(f->file, strnlen(f->file, sizeof f->file));
  const int fmt_at = int(offsetof(FATAL_INFO, fmt));
  const int fmt_room = msg_valid(m) - fmt_at;
  std::string_view fmt;
  if (fmt_room > 0) fmt = std::string_view(f->fmt, strnlen(f->fmt, std::size_t(fmt_room)));
  const std::string text = format_int(fmt, int(f->p));
  std::fprintf(err_file, "time %.8x ", unsigned(f->time));
  std::fputs("ERROR in file ", err_file);
  std::fwrite(file.data(), 1, file.size(), err_file);
  std::fprintf(err_file, " line %d:\n              ", int(f->line));
  std::fwrite(text.data(), 1, text.size(), err_file);
  std::fputc('\n', err_file);
  std::fflush(err_file);
}

namespace {

void decode_event(EVENT_INFO* e, int room, std::uint32_t err_info) {
  switch (e->src) {
    case kModDriver: driver_log_ev(e, room); break;
    case kModLapb: lapb_log_ev(e); break;
    case kModX25: x25_log_ev(e, room); break;
    case kModFt: ft_log_ev(e, int(err_info & 0xFFFF)); break;
    case kModLapd: lapd_log_ev(e); break;
    case kModBisync: bisync_log_ev(e, room); break;
    case kModDdcmp: ddcmp_log_ev(e, room); break;
    default: fatal(event_source_file, 82, "SYS_MNG: TRACE_EV from unknown source %x", e->src); break;
  }
}

// A stream that keeps what is written to it in a string: one event's log
// entry while the frame trace is on.
struct EntryCapture {
  std::FILE* f = nullptr;
  std::string text;
  bool busy = false;

  static ssize_t write(void* self, const char* buf, std::size_t n) {
    static_cast<EntryCapture*>(self)->text.append(buf, n);
    return ssize_t(n);
  }
  bool begin() {
    if (!f) f = fopencookie(this, "w", cookie_io_functions_t{nullptr, write, nullptr, nullptr});
    text.clear();
    busy = f != nullptr;
    return busy;
  }
  std::string_view end() {
    if (f) std::fflush(f);
    busy = false;
    return text;
  }
};
EntryCapture entry_capture;

}  // namespace

void mng_event(MSG* m) {
  switch (m->hdr.type) {
    case kTraceFatal:
      fatal_log(m);
      return;
    case kTraceIntr: {
      auto* e = reinterpret_cast<EVENT_INFO*>(m->param);
      swapEVINFO(e);
      intr_log(m->hdr.id, e);
      return;
    }
    case kTraceEvent:
      break;
    case kTraceDma: {
      auto* d = reinterpret_cast<DMA_INFO*>(m->param);
      swapDMAINFO(d);
      dma_log(d);
      return;
    }
    default:
      return;
  }
  auto* e = reinterpret_cast<EVENT_INFO*>(m->param);
  swapEVINFO(e);
  const int room = msg_valid(m) - kEvDataOffset;
  if (!pcap_on() || !pcap_carries_frame(e) || entry_capture.busy || !entry_capture.begin()) {
    decode_event(e, room, m->hdr.err_info);
    return;
  }
  // The frame trace gets the event's log entry too: the decoder writes it
  // into the capture stream, and from there it goes on to the event log.
  const std::int64_t received = pcap_now_us();
  EVENT_INFO copy = *e;  // the decoder may work on the event in place
  std::FILE* const log = ev_file;
  ev_file = entry_capture.f;
  decode_event(e, room, m->hdr.err_info);
  ev_file = log;
  const std::string_view entry = entry_capture.end();
  if (log && !entry.empty()) {
    std::fwrite(entry.data(), 1, entry.size(), log);
    std::fflush(log);
  }
  pcap_event(CurrentBoard, &copy, room, entry, received);
}

}  // namespace host
