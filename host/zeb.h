// Board link driver: bytes between the host and one board, through the ZIC
// card's handshake or as hexadecimal text on a serial port, and the abort,
// reset and hard-reset pulses. Every routine takes the board number (an
// index into args); callers select a card board with pselect first.
#pragma once
#include <string>
#include <cstdint>
#include <string>

namespace host {

// Card registers, relative to a board's adr.
constexpr int kRegControl = 0;  // write: control / read: status
constexpr int kRegData = 1;
constexpr int kRegControl2 = 2;

// Control register bits.
constexpr std::uint8_t kCtlAbort = 0x01;
constexpr std::uint8_t kCtlStrobe = 0x02;  // host byte on the data port
constexpr std::uint8_t kCtlAck = 0x04;     // host took the board's byte
constexpr std::uint8_t kCtlReset = 0x80;
constexpr std::uint8_t kCtl2HardReset = 0x40;
// Status register bits.
constexpr std::uint8_t kStsRequest = 0x02;  // board has a byte
constexpr std::uint8_t kStsAck = 0x04;      // board took the host's byte

constexpr int kHandshakeTests = 0x4000;  // status tests before a handshake step gives up

// A serial packet is bounded as a whole: once its header begins, all of it
// must arrive within this slack plus the time its characters need at the
// line's rate, whatever comes meanwhile (noise, a digit now and then), so
// that a broken or hostile board cannot hold the host. Tests shorten it.
extern int serial_packet_slack_ms;
// The line's rate in that bound (the ports run at 9600 baud).
extern int serial_line_baud;

extern std::uint16_t control;
extern std::uint8_t status;
extern const char hexachars[17];

int p_open(int n, const char* name);
void pclose(int n);
void pselect(int n);
int is_req(int n);
int pread(int n, unsigned char* buf, int count);
int pwrite(int n, const unsigned char* buf, int count);
int preset(int n);
int phardreset(int n);
void pabort(int n);

int parallel_getc(int base, char* c);
int parallel_putc(int base, int c);
int serial_getc(int port);
void serial_putc(int port, int c);
int asc2hex(char c);

// Waits for board n to request again after a packet header: on the card,
// up to kHandshakeTests request tests; on a serial line, until the packet's
// time is up. Non-zero when it came.
int p_wait_request(int n);
// Serial boards: a packet of bytes (its header) begins now / grows by bytes
// (its data, once the header told their number). Card boards: nothing.
void p_packet_begin(int n, int bytes);
void p_packet_grow(int n, int bytes);

// Non-zero when board n's link went away at the far end (a pty whose
// ternasim ended, a card socket that closed): nothing more will come until
// it is opened again.
int p_lost(int n);
// Why board n's link was given up, when it did not just close: a stall or
// a protocol fault of the far end ("" otherwise).
std::string p_lost_reason(int n);
// Board n is left alone (on = false: its transfers failed and the pass
// skips it) or served again (on = true): what its serial line sends wakes
// the idle wait only while it is served. Card boards: nothing.
void p_watch(int n, bool on);
// Card board n is served by this host alone (a card shared with other
// programs gives its output to the one that claimed it). 0, or -1 and why.
// Serial boards: 0.
int p_claim(int n, std::string* why);
// The pid of another program loading into card board n (0: none).
long p_loader(int n);

}  // namespace host
