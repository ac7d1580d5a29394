// Trace events of the board's BISYNC module, and the line form it shares
// with the DDCMP module.
#include "host/host.h"
#include "host/mng/decoders.h"

namespace host {

namespace {

// Event names of the BISYNC and DDCMP modules (the same for both).
constexpr CodeName kSyncEvents[] = {
    {0x8001, "Receive Indication"},
    {0xC000, "Transmit Request"},
    {0xC002, "Timeout"},
};

}  // namespace

void sync_proto_log_ev(const char* heading, EVENT_INFO* e, int room) {
  if (!ev_entry) return;
  LogText& l = *ev_entry;
  // "time %.8x %s\t\tid %.4x %s (%x)\n"
  l.text("time ");
  l.hex(e->time, 8);
  l.put(' ');
  l.text(heading);
  l.text("\t\tid ");
  l.hex(e->id, 4);
  l.put(' ');
  l.name_or_hex(name_of(kSyncEvents, e->type), e->type);
  l.text(" (");
  l.hex(e->par);
  l.text(")\n");
  const int n = ev_data_count(e, room);
  if (n > 0) log_data_bytes(l, e->data, n);
}

void bisync_log_ev(EVENT_INFO* e, int room) { sync_proto_log_ev("BISYNC", e, room); }

}  // namespace host
