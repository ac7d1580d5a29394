// Frame trace as a pcapng file beside the event log: every trace event that
// carries frame bytes (channel driver, BISYNC and DDCMP modules) becomes
// one packet, so that the frames can be read with the usual capture tools.
//
// Every packet uses the upper-PDU link type (252) and names the dissector
// that reads it: an HDLC channel's frame is "lapb" (one address byte 0x01 or
// 0x03) or "lapd" (two address bytes, the first with its EA bit clear),
// anything else "data" with the channel mode as the protocol column. Each
// (board, channel or module, dissector) gets its own interface. The packet's
// time is the host's receive time; its comments hold the board's time field
// and the event's entry as written to the event log; the direction (from
// the event code) goes into the packet flags. At most 32 frame bytes travel
// in an event: a longer frame is captured cut, with the length the event
// gives as its original length. Each block is written whole and flushed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "host/mng/records.h"

namespace host {

constexpr std::uint16_t kLinkUpperPdu = 252;

// How one frame-carrying event is written: the dissector that reads it, the
// protocol column for "data" (null otherwise) and the direction flags
// (1 inbound, 2 outbound, 0 unknown).
struct PcapFrame {
  const char* dissector;
  const char* protocol;
  std::uint32_t direction;
};

// Whether the event (host order) carries frame bytes that go to the trace.
bool pcap_carries_frame(const EVENT_INFO* e);
// The frame kind of such an event, from its module, code, channel mode and
// the first bytes of the frame.
PcapFrame pcap_classify(const EVENT_INFO* e, std::span<const std::uint8_t> frame);

// Opens (replacing) the trace file; 0, or -1 with a message on stderr.
int pcap_open(const char* path, const char* application);
// Starts the trace on an open stream (tests, fuzzing); the stream stays the caller's.
void pcap_attach(std::FILE* f, const char* application);
void pcap_close();
bool pcap_on();

// One packet for the event, with its event-log entry; `room` is how many
// data bytes the message holds. Host time in microseconds since 1970.
void pcap_event(int board, const EVENT_INFO* e, int room, std::string_view entry, std::int64_t host_us);

// The host's wall-clock time in microseconds since 1970.
std::int64_t pcap_now_us();

}  // namespace host
