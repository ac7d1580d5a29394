// The trace-event decoders and log writers behind mng_event, the X.25
// listing writers, the host file services, and the helpers they share:
// one name-table lookup, the entry text and the data-byte line. Every
// writer checks for an entry first and writes nothing when there is none.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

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

// The text of one event-log entry, formatted by hand: stdio's cost per call
// and printf's format parsing would be most of an event's time. It grows as
// needed, so an entry of any length is written whole.
class LogText {
 public:
  LogText() = default;
  LogText(const LogText&) = delete;
  LogText& operator=(const LogText&) = delete;

  void text(std::string_view s) {
    if (!s.empty()) std::memcpy(room(s.size()), s.data(), s.size());
  }
  void put(char c) { *room(1) = c; }
  void padded(std::string_view s, std::size_t width) {  // "%-Ns"
    text(s);
    if (s.size() < width) std::memset(room(width - s.size()), ' ', width - s.size());
  }
  void hex(std::uint32_t v, int digits = 1) {  // "%.Nx"; "%x" with one digit
    int k = 1;
    while (k < 8 && (v >> (4 * k))) ++k;
    if (k < digits) k = digits;
    char* o = room(std::size_t(k));
    for (int i = k - 1; i >= 0; --i, v >>= 4) o[i] = kHexDigits[v & 0xF];
  }
  void dec(long v) {  // "%d" ("%ld")
    char t[24];
    char* p = t + sizeof t;
    unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do *--p = char('0' + u % 10);
    while (u /= 10);
    if (v < 0) *--p = '-';
    text(std::string_view(p, std::size_t(t + sizeof t - p)));
  }
  // name, or the code as "%x" when there is none.
  void name_or_hex(const char* name, std::uint32_t code) {
    if (name)
      text(name);
    else
      hex(code);
  }
  // "%.2x " for each of the n bytes.
  void hex_bytes(const std::uint8_t* data, int n) {
    if (n <= 0) return;
    char* o = room(3 * std::size_t(n));
    for (int i = 0; i < n; ++i, o += 3) {
      o[0] = kHexDigits[data[i] >> 4];
      o[1] = kHexDigits[data[i] & 0xF];
      o[2] = ' ';
    }
  }
  std::string_view view() const { return {buf_.get(), size_}; }
  void clear() { size_ = 0; }

 private:
  static constexpr char kHexDigits[] = "0123456789abcdef";
  // k more bytes at the end of the text, to be filled by the caller.
  char* room(std::size_t k) {
    if (cap_ - size_ < k) grow(k);
    char* at = buf_.get() + size_;
    size_ += k;
    return at;
  }
  void grow(std::size_t k);

  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0, cap_ = 0;
};

// The entry of the event being decoded: every writer below appends to it,
// and mng_event writes it to the event log in one write and flush (and
// hands it to the frame trace). Null while neither takes the entry; the
// writers then write nothing.
extern LogText* ev_entry;

// The common head of a protocol module's trace line, without its line end:
// "time %.8x HEADING --> ", the destination ("%-8s " or "%.8x "), "id %.4x ",
// the primitive ("%-13s " or "type %.8x "), and with result set the result
// ("(%-13s)" when the primitive's table names status, else "(stat %.8x)").
void log_prim_line(LogText& l, std::string_view heading, const EVENT_INFO* e, const char* dst_name,
                   const PrimName* prim, bool result);

// Bytes of e->data the decoders may print: data_length, but never past what
// the message holds from data on (room).
int ev_data_count(const EVENT_INFO* e, int room);
// " -> Data: " and "%.2x " for each of the first n data bytes, then "\n".
void log_data_bytes(LogText& l, const std::uint8_t* data, int n);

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
