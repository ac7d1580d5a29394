// Serial ports COM1-COM4 on termios. COMn is /dev/ttyS(n-1) unless the
// environment variable TERNA_COMn names another device (a pty, /dev/ttyUSB0)
// or a line over TCP: tcp:HOST:PORT (raw bytes) or rfc2217:HOST:PORT (telnet
// in front of a serial-device server, which is told the line settings).
// Ports are raw, 9600 baud, 8 data bits, no parity, DTR and RTS on; a local
// device is held exclusively (flock) while open; received characters are
// read in blocks into a per-port buffer. A network line whose connection
// ends is closed; its reader sees the end once (waiting input, then no
// character), as a link failure; serial_open connects it again.
#pragma once
#include <string>

namespace platform {

constexpr int kSerialPorts = 4;

// Device path for port index 0-3.
std::string serial_device(int index);
// Opens and configures port index with 1 or 2 stop bits. Returns 0, or -1
// with a message (which device, why, and for EACCES which group to join;
// "in use" when another program holds it; for a network line host, port and
// the reason it could not be reached).
int serial_open(int index, int stop_bits, std::string* error);
void serial_close(int index);
// Why the device of port index could not be opened (errno e): the device,
// the system's reason, and what to do about a missing device or a lack of
// permission.
std::string serial_open_error(int index, int e);
bool serial_is_open(int index);
// The line is gone: the other end of a pty closed, a USB adapter was
// pulled (or the port is not open).
bool serial_hung_up(int index);
// Closes the port and opens its device again (a re-plugged adapter).
int serial_reopen(int index, int stop_bits, std::string* error);
// The same as far as the idle wait or a read saw it, without asking the
// line (no system call: the link tests it on every pass); a network line
// whose connection ended counts once nothing received is left to read.
bool serial_lost(int index);
// Why the line was given up when it did not just hang up ("" otherwise).
std::string serial_lost_reason(int index);
// Number of received characters waiting (never blocks).
int serial_waiting(int index);
// Received characters already read off the line and not yet taken (no
// system call).
int serial_buffered(int index);
// Next received character, waiting at most timeout_ms (-1: for ever).
// Returns the character 0-255 or -1 on time-out or a closed line.
int serial_getc(int index, int timeout_ms);
// Waits at most timeout_ms for a received character, leaving it waiting.
bool serial_wait_input(int index, int timeout_ms);
// Writes n characters; returns the number written.
int serial_write(int index, const char* data, int n);
int serial_fd(int index);
// Whether the port's descriptor wakes the idle wait (it does from
// serial_open on): a port left alone for a while is taken out and put back.
void serial_watch(int index, bool on);
// Whether COMn names a line over TCP (nothing to look for on the disk).
bool serial_is_network(int index);

}  // namespace platform
