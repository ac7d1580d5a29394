// The ZIC card handshake (byte by byte, counted status tests) and the
// serial variant (two hexadecimal characters per byte, noise skipped).
#include "host/zeb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/seam.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "platform/serial.h"

namespace host {

std::uint16_t control = 0;
std::uint8_t status = 0;
const char hexachars[17] = "0123456789abcdef";
int serial_packet_slack_ms = 2000;
int serial_line_baud = 9600;

namespace {

void write_control(int base) { platform::outportb(std::uint16_t(base), std::uint8_t(control)); }
std::uint8_t read_status(int base) {
  status = platform::inportb(std::uint16_t(base));
  return status;
}

// Waits until (status & bit) equals want, within the counted number of tests.
bool wait_status(int base, std::uint8_t bit, bool want) {
  for (int i = 0; i <= kHandshakeTests; ++i) {
    if (bool(read_status(base) & bit) == want) return true;
  }
  return false;
}

bool serial_board(int n) { return args[n].flags & kSerialDevice; }

// The end of the time the serial packet being read may take (steady clock,
// so that a test's manual clock cannot hold a real line open).
std::chrono::steady_clock::time_point packet_deadline;
constexpr int kKeyStepMs = 100;  // a silent line is left this long before the keys are read

// Milliseconds that n bytes take on the line: two characters each, 11 bits
// a character (start, 8 data, up to 2 stop).
int line_ms(int bytes) { return int(std::int64_t(bytes) * 2 * 11 * 1000 / serial_line_baud) + 1; }

// Characters taken from what the line already delivered between two looks
// at the clock (a clock read costs more than a character): the packet's
// time still ends a flood of noise, a few microseconds late at most.
constexpr unsigned kClockEvery = 64;
unsigned buffered_taken = 0;

// Waits for a received character until the packet's time is up; meanwhile
// the front end reads the keys. False when the time is up, the line hung
// up or the user asked to stop waiting.
bool serial_wait(int port) {
  if (platform::serial_buffered(port) > 0 && ++buffered_taken % kClockEvery != 0) return true;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(packet_deadline -
                                                                             std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int step = int(std::min<long long>(left.count(), kKeyStepMs));
    if (platform::serial_wait_input(port, step)) return true;
    if (platform::serial_hung_up(port)) return false;
    if (frontend.link_wait_keys && frontend.link_wait_keys()) return false;
  }
}

// Receives one byte as two hex digits; -1 when the line stays silent.
int serial_getbyte(int port) {
  int hi = serial_getc(port);
  if (hi < 0) return -1;
  int lo = serial_getc(port);
  if (lo < 0) return -1;
  return (hi << 4) | lo;
}

}  // namespace

int asc2hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int serial_getc(int port) {
  for (;;) {
    // Noise is skipped, but counts against the packet's time like silence.
    if (!serial_wait(port)) return -1;
    int ch = platform::serial_getc(port, 0);
    if (ch < 0) continue;
    int v = asc2hex(char(ch));
    if (v >= 0) return v;
  }
}

void p_packet_begin(int n, int bytes) {
  if (!serial_board(n)) return;
  packet_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(serial_packet_slack_ms + line_ms(bytes));
}

void p_packet_grow(int n, int bytes) {
  if (serial_board(n)) packet_deadline += std::chrono::milliseconds(line_ms(bytes));
}

void serial_putc(int port, int c) {
  char two[2] = {hexachars[(c >> 4) & 0xF], hexachars[c & 0xF]};
  platform::serial_write(port, two, 2);
}

int p_claim(int n, std::string* why) {
  if (args[n].flags & kSerialPort) return 0;
  platform::PortBackend* card = platform::ports_backend();
  if (!card || card->claim_board(std::uint16_t(args[n].adr | (args[n].zeb & 7)), why) == 0) return 0;
  if (why) {
    char where[16];
    std::snprintf(where, sizeof where, "ZIC %x: ", unsigned(args[n].adr));
    *why = where + *why;
  }
  return -1;
}

long p_loader(int n) {
  if (args[n].flags & kSerialPort) return 0;
  platform::PortBackend* card = platform::ports_backend();
  return card ? card->board_loader(std::uint16_t(args[n].adr | (args[n].zeb & 7))) : 0;
}

int p_open(int n, const char* name) {
  if (!(args[n].flags & kSerialPort)) {
    if (frontend.open_card && frontend.open_card() != 0) return -1;
    std::string why;
    if (p_claim(n, &why) == 0) return 0;
    std::fprintf(stderr, "%s\n", why.c_str());
    return -1;
  }
  static const char* const names[][2] = {{"com1", "COM1"}, {"com2", "COM2"}, {"com3", "COM3"}, {"com4", "COM4"}};
  if (!name) return -1;
  for (int port = 0; port < 4; ++port) {
    for (const char* candidate : names[port]) {
      if (std::strncmp(name, candidate, 4) == 0) {
        std::string why;
        if (platform::serial_open(port, serial_stop_bits, &why) != 0) {
          std::fprintf(stderr, "%s\n", why.c_str());
          return -1;
        }
        return port;
      }
    }
  }
  return -1;
}

void pclose(int n) {
  if (serial_board(n)) platform::serial_close(args[n].zic);
}

void pselect(int n) {
  if (args[n].flags & kSerialPort) return;
  control = std::uint16_t((args[n].zeb & 7) << 4);
  write_control(args[n].adr);
  platform::busy_wait(10);
}

int is_req(int n) {
  if (serial_board(n)) return platform::serial_waiting(args[n].zic) > 0;
  write_control(args[n].adr);
  platform::busy_wait(10);
  return read_status(args[n].adr) & kStsRequest;
}

int p_wait_request(int n) {
  if (serial_board(n)) return serial_wait(args[n].zic) ? 1 : 0;
  for (int i = 0; i < kHandshakeTests; ++i)
    if (is_req(n)) return 1;
  return 0;
}

int p_lost(int n) {
  if (serial_board(n)) return platform::serial_lost(args[n].zic);
  if (args[n].flags & kSerialPort) return 0;
  const platform::PortBackend* card = platform::ports_backend();
  return card && card->lost();
}

std::string p_lost_reason(int n) {
  if (serial_board(n)) return platform::serial_lost_reason(args[n].zic);
  if (args[n].flags & kSerialPort) return {};
  const platform::PortBackend* card = platform::ports_backend();
  return card ? card->lost_reason() : std::string();
}

void p_watch(int n, bool on) {
  if (serial_board(n)) platform::serial_watch(args[n].zic, on);
}

int parallel_getc(int base, char* c) {
  write_control(base);
  platform::busy_wait(20);
  if (!wait_status(base, kStsRequest, true)) return -1;
  control |= kCtlAck;
  platform::busy_wait(10);
  write_control(base);
  *c = char(platform::inportb(std::uint16_t(base + kRegData)));
  if (!wait_status(base, kStsRequest, false)) return -1;
  control &= std::uint16_t(~kCtlAck);
  write_control(base);
  return 1;
}

int parallel_putc(int base, int c) {
  platform::outportb(std::uint16_t(base + kRegData), std::uint8_t(c));
  write_control(base);
  platform::busy_wait(10);
  control |= kCtlStrobe;
  write_control(base);
  if (!wait_status(base, kStsAck, true)) return -1;
  control &= std::uint16_t(~kCtlStrobe);
  write_control(base);
  platform::outportb(std::uint16_t(base + kRegData), 0);
  if (!wait_status(base, kStsAck, false)) return -1;
  return 1;
}

int pread(int n, unsigned char* buf, int count) {
  if (!is_req(n)) return 0;
  if (serial_board(n)) {
    // A read outside a packet (none begun, or its time long past) has a bound of its own.
    if (std::chrono::steady_clock::now() > packet_deadline + std::chrono::milliseconds(serial_packet_slack_ms))
      p_packet_begin(n, count);
    for (int i = 0; i < count; ++i) {
      int b = serial_getbyte(args[n].zic);
      if (b < 0) return i;
      buf[i] = static_cast<unsigned char>(b);
    }
    return count;
  }
  for (int i = 0; i < count; ++i) {
    char c;
    if (parallel_getc(args[n].adr, &c) < 0) return i;
    buf[i] = static_cast<unsigned char>(c);
  }
  return count;
}

int pwrite(int n, const unsigned char* buf, int count) {
  if (serial_board(n)) {
    // Encode the whole block at once: one write per packet, not per byte.
    char chunk[2048];
    int done = 0;
    while (done < count) {
      int k = 0;
      while (done + k / 2 < count && k + 2 <= int(sizeof chunk)) {
        unsigned char b = buf[done + k / 2];
        chunk[k] = hexachars[b >> 4];
        chunk[k + 1] = hexachars[b & 0xF];
        k += 2;
      }
      if (platform::serial_write(args[n].zic, chunk, k) != k) return done;
      done += k / 2;
    }
    return count;
  }
  for (int i = 0; i < count; ++i)
    if (parallel_putc(args[n].adr, buf[i]) < 0) return i;
  if (platform::PortBackend* card = platform::ports_backend()) card->unit_sent();
  return count;
}

int preset(int n) {
  if (args[n].flags & kSerialPort) return 0;
  int a = args[n].adr;
  write_control(a);
  platform::busy_wait(16384);
  control |= kCtlReset;
  write_control(a);
  platform::busy_wait(16384);
  control &= std::uint16_t(~kCtlReset);
  write_control(a);
  platform::busy_wait(16384);
  return (read_status(a) & (kStsRequest | kStsAck)) ? -1 : 0;
}

int phardreset(int n) {
  if (args[n].flags & kSerialPort) return 0;
  int a = args[n].adr;
  write_control(a);
  platform::outportb(std::uint16_t(a + kRegControl2), std::uint8_t(control));
  platform::busy_wait(16384);
  control |= kCtl2HardReset;
  platform::outportb(std::uint16_t(a + kRegControl2), std::uint8_t(control));
  control &= std::uint16_t(~kCtl2HardReset);
  control |= kCtlReset;
  write_control(a);
  platform::busy_wait(16384);
  control &= std::uint16_t(~kCtlReset);
  write_control(a);
  platform::outportb(std::uint16_t(a + kRegControl2), std::uint8_t(control));
  platform::busy_wait(16384);
  return (read_status(a) & (kStsRequest | kStsAck)) ? -1 : 0;
}

void pabort(int n) {
  if (args[n].flags & kSerialPort) return;
  int a = args[n].adr;
  write_control(a);
  platform::busy_wait(4096);
  control |= kCtlAbort;
  write_control(a);
  platform::busy_wait(4096);
  control &= std::uint16_t(~kCtlAbort);
  write_control(a);
  host::sleep(1);
}

}  // namespace host
