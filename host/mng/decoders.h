// The trace-event decoders and log writers behind mng_event, the X.25
// listing writers, the host file services, and the helpers they share:
// one name-table lookup and the data-byte line. Every writer checks its log
// first and writes nothing when it is absent.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "host/mng/records.h"

namespace host {

// A value-to-name table is a constant array of these, searched by name_of.
struct CodeName {
  std::uint32_t code;
  const char* name;
};
// The name of code in t, or nullptr when it has none.
const char* name_of(std::span<const CodeName> t, std::uint32_t code);

// A primitive's name and the names of its results (empty: it has none).
struct PrimName {
  std::uint32_t code;
  const char* name;
  std::span<const CodeName> results;
};
const PrimName* prim_of(std::span<const PrimName> t, std::uint32_t code);
// name, or the code in hex ("%x") when there is none.
std::string name_or_hex(const char* name, unsigned code);

// The common head of a protocol module's trace line, without its line end:
// "time %.8x HEADING --> ", the destination ("%-8s " or "%.8x "), "id %.4x ",
// the primitive ("%-13s " or "type %.8x "), and with result set the result
// ("(%-13s)" when the primitive's table names status, else "(stat %.8x)").
void log_prim_line(std::FILE* f, const char* heading, const EVENT_INFO* e, const char* dst_name,
                   const PrimName* prim, bool result);

// A log line assembled by hand: trace lines are written for most events,
// and printf's format parsing would cost as much as the rest of the event.
struct LineBuf {
  char buf[128];
  std::size_t n = 0;
  void text(const char* s) {
    while (*s && n < sizeof buf) buf[n++] = *s++;
  }
  void padded(const char* s, std::size_t width) {  // "%-Ns"
    const std::size_t start = n;
    text(s);
    while (n - start < width && n < sizeof buf) buf[n++] = ' ';
  }
  void hex(std::uint32_t v, int digits) {  // "%.Nx" for a value of at most N digits
    static constexpr char kHex[] = "0123456789abcdef";
    if (n + std::size_t(digits) > sizeof buf) return;
    for (int i = digits - 1; i >= 0; --i, v >>= 4) buf[n + std::size_t(i)] = kHex[v & 0xF];
    n += std::size_t(digits);
  }
  void hex(std::uint32_t v) {  // "%x"
    int digits = 1;
    while (digits < 8 && (v >> (4 * digits))) ++digits;
    hex(v, digits);
  }
  void dec(long v) {  // "%d"
    char t[24];
    int k = 0;
    unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do t[k++] = char('0' + u % 10);
    while ((u /= 10) && k < int(sizeof t));
    if (v < 0 && n < sizeof buf) buf[n++] = '-';
    while (k > 0 && n < sizeof buf) buf[n++] = t[--k];
  }
  void write(std::FILE* f) const { std::fwrite(buf, 1, n, f); }
};

// pre, then v as "%d" (hex: "%x"), then post, in one write.
inline void put_num(std::FILE* f, const char* pre, long v, const char* post, bool hex = false) {
  LineBuf l;
  l.text(pre);
  if (hex)
    l.hex(std::uint32_t(v));
  else
    l.dec(v);
  l.text(post);
  l.write(f);
}

// Bytes of e->data the decoders may print: data_length, but never past what
// the message holds from data on (room).
int ev_data_count(const EVENT_INFO* e, int room);
// "%.2x " for each of the n bytes.
void put_hex_bytes(std::FILE* f, const std::uint8_t* data, int n);
// " -> Data: " and "%.2x " for each of the first n data bytes, then "\n".
void log_data_bytes(std::FILE* f, const std::uint8_t* data, int n);

// Decoders of trace events, fields in host order. room is the number of
// message bytes from e->data on (the facility blocks and data bytes are read
// only within it); called with one argument, the event's own 32 data bytes.
void intr_log(int id, EVENT_INFO* e);
void dma_log(DMA_INFO* d);
void fatal_log(MSG* m);
void driver_log_ev(EVENT_INFO* e, int room = kEvDataBytes);
void bisync_log_ev(EVENT_INFO* e, int room = kEvDataBytes);
void ddcmp_log_ev(EVENT_INFO* e, int room = kEvDataBytes);
void lapb_log_ev(EVENT_INFO* e);
void lapd_log_ev(EVENT_INFO* e);
void x25_log_ev(EVENT_INFO* e, int room = kEvDataBytes);
void ft_log_ev(EVENT_INFO* e, int err_info);

// The shared form of the BISYNC and DDCMP lines; heading is "BISYNC" or "DDCMP".
void sync_proto_log_ev(const char* heading, EVENT_INFO* e, int room);

// The host side of the LAPB and LAPD management: answers the garbage
// indication (err_type, status 0x15) and a failed 0x3004 confirmation with a
// fresh 0x7004 request from module self.
void link_mng(MSG* m, std::uint16_t err_type, std::uint8_t self);

// X.25 listings.
void x25mng_call_facils(EVENT_INFO* e);
void x25mng_clr_facils(EVENT_INFO* e);
void pr_facilities(unsigned flags, unsigned type);
void x25_print_trpt(int class_);
void x25mng_pr_addrblk(const char* called, const char* calling);
void x25mng_pr_userdata(const unsigned char* data, int len);
void x25mng_pr_others(const unsigned char* data, int len);
void x25mng_reg(EVENT_INFO* e);
void print_reg_flag(const char* label, unsigned mask, unsigned value);

// Host file services.
int mng_fwrite_cmp(MSG* m);
void mng_mismatch(const char* what, int rx_len, FW_INFO* rx, int fl_len, FW_INFO* fl, int offset);
int mng_fscanf(MSG* m);
int mng_fprintf(MSG* m);
int mng_fbin2hex(MSG* m);
void mng_fprthex(std::FILE* f, const unsigned char* line, int length, long address);

// Files the board may hold open at once; further opens are refused, so that
// the host's own descriptors (logs, terminal, links) never run out.
constexpr int kMaxBoardFiles = 64;
// The file behind a handle the host gave out, or nullptr.
std::FILE* mng_file(std::uint32_t handle);
// Closes every file opened for the board (host exit, tests).
void mng_files_close();

}  // namespace host
