// LAPB management messages for the host: none acted on yet.
#include "host/mng/modules.h"

namespace host {
void lapb_mng(MSG*) {}
}  // namespace host
