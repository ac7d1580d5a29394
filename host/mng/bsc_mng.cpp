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
  if (!ev_file) return;
  const std::string name = name_or_hex(name_of(kSyncEvents, e->type), e->type);
  std::fprintf(ev_file, "time %.8x %s\t\tid %.4x %s (%x)\n", unsigned(e->time), heading, unsigned(e->id), name.c_str(),
               unsigned(e->par));
  const int n = ev_data_count(e, room);
  if (n > 0) log_data_bytes(ev_file, e->data, n);
  std::fflush(ev_file);
}

void bisync_log_ev(EVENT_INFO* e, int room) { sync_proto_log_ev("BISYNC", e, room); }

}  // namespace host
