// System trace messages: not decoded yet; every message is accepted and dropped.
#include "host/mng/modules.h"

namespace host {
void mng_event(MSG*) {}
}  // namespace host
