// X.25 management messages for the host are accepted and dropped.
#include "host/mng/modules.h"

namespace host {
void x25_mng(MSG*) {}
}  // namespace host
