// System trace messages from the board: interrupt and DMA traces and fatal
// errors written here, trace events handed to the decoder of the module that
// produced them. Also the byte-order converters of the trace records and the
// helpers every decoder shares.
#include <cstring>
#include <memory>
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

LogText* ev_entry = nullptr;

void LogText::grow(std::size_t k) {
  std::size_t cap = cap_ ? 2 * cap_ : 1024;
  while (cap - size_ < k) cap *= 2;
  auto bigger = std::make_unique_for_overwrite<char[]>(cap);
  if (size_) std::memcpy(bigger.get(), buf_.get(), size_);
  buf_ = std::move(bigger);
  cap_ = cap;
}

void log_prim_line(LogText& l, std::string_view heading, const EVENT_INFO* e, const char* dst_name,
                   const PrimName* prim, bool result) {
  l.text("time ");
  l.hex(e->time, 8);
  l.put(' ');
  l.text(heading);
  l.text(" --> ");
  if (dst_name)
    l.padded(dst_name, 8);
  else
    l.hex(e->dst, 8);
  l.text(" id ");
  l.hex(e->id, 4);
  l.put(' ');
  if (prim) {
    l.padded(prim->name, 13);
  } else {
    l.text("type ");
    l.hex(e->type, 8);
  }
  l.put(' ');
  if (result) {
    const char* res = prim ? name_of(prim->results, e->status) : nullptr;
    l.put('(');
    if (res) {
      l.padded(res, 13);
    } else {
      l.text("stat ");
      l.hex(e->status, 8);
    }
    l.put(')');
  }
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

void log_data_bytes(LogText& l, const std::uint8_t* data, int n) {
  l.text(" -> Data: ");
  l.hex_bytes(data, n);
  l.put('\n');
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
  if (!ev_entry) return;
  LogText& l = *ev_entry;
  if (e->type == 0) {
    for (int i = 0; i < 16; ++i) {
      if (!(e->par & (1u << i))) continue;
      l.text("INTERRUPT: ");
      l.text(kIntrNames[i]);
      l.put('\n');
    }
  } else if (e->type == 1) {
    for (int i = 0; i < 8; ++i) {
      if (!(e->par & (1u << i))) continue;
      l.text("SCC ");
      l.dec(id);
      l.text(" INTR: ");
      l.text(e->src < 4 ? kSccNames[e->src][i] : kUndefName);
      l.put('\n');
    }
  }
}

void dma_log(DMA_INFO* d) {
  if (!ev_entry) return;
  LogText& l = *ev_entry;
  l.text("DMA transfer: source = ");
  l.hex(d->source);
  l.text(", dest = ");
  l.hex(d->dest);
  l.text(", count = ");
  l.hex(d->count);
  l.put('\n');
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
  // Both are the board's: escaped like every board text in a log.
  const std::string text = printable(format_int(fmt, int(f->p)));
  const std::string name = printable(file);
  std::fprintf(err_file, "time %.8x ", unsigned(f->time));
  std::fputs("ERROR in file ", err_file);
  std::fwrite(name.data(), 1, name.size(), err_file);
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

// One buffer holds the entry of event after event, so that an entry costs
// no allocation once the buffer has grown.
LogText shared_entry;

// The entry into the event log: one write of the whole text, then the
// flush that keeps the log complete up to the last event. The host runs one
// thread, so the stream's lock is left out.
void write_entry(std::string_view text) {
  if (!ev_file) return;
  if (!text.empty()) fwrite_unlocked(text.data(), 1, text.size(), ev_file);
  fflush_unlocked(ev_file);
}

// Runs the writer with ev_entry set to a fresh entry when the log or the
// frame trace (keep) takes it, writes the entry to the log, and returns it
// (valid until the next event). An event decoded while another one is (a
// decoder that waited on the boards) gets an entry of its own, nested.
template <class Writer>
std::string_view log_event(LogText& nested, bool keep, Writer&& write) {
  LogText* const outer = ev_entry;
  LogText& entry = outer ? nested : shared_entry;
  entry.clear();
  ev_entry = ev_file || keep ? &entry : nullptr;
  write();
  ev_entry = outer;
  write_entry(entry.view());
  return entry.view();
}

}  // namespace

void mng_event(MSG* m) {
  LogText nested;  // empty, and unused unless this event is nested
  switch (m->hdr.type) {
    case kTraceFatal:
      fatal_log(m);
      return;
    case kTraceIntr: {
      auto* e = reinterpret_cast<EVENT_INFO*>(m->param);
      swapEVINFO(e);
      log_event(nested, false, [&] { intr_log(m->hdr.id, e); });
      return;
    }
    case kTraceEvent:
      break;
    case kTraceDma: {
      auto* d = reinterpret_cast<DMA_INFO*>(m->param);
      swapDMAINFO(d);
      log_event(nested, false, [&] { dma_log(d); });
      return;
    }
    default:
      return;
  }
  auto* e = reinterpret_cast<EVENT_INFO*>(m->param);
  swapEVINFO(e);
  const int room = msg_valid(m) - kEvDataOffset;
  // The frame trace gets the event's log entry too, beside its frame.
  const bool traced = pcap_on() && pcap_carries_frame(e);
  const std::int64_t received = traced ? pcap_now_us() : 0;
  const EVENT_INFO copy = *e;  // the decoder may work on the event in place
  const std::string_view entry = log_event(nested, traced, [&] { decode_event(e, room, m->hdr.err_info); });
  if (traced) pcap_event(CurrentBoard, &copy, room, entry, received);
}

}  // namespace host
