// Trace events of the board's DDCMP module (the BISYNC line form).
#include "host/mng/decoders.h"

namespace host {

void ddcmp_log_ev(EVENT_INFO* e, int room) { sync_proto_log_ev("DDCMP", e, room); }

}  // namespace host
