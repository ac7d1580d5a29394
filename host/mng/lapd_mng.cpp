// LAPD management messages for the host: none acted on yet.
#include "host/mng/modules.h"

namespace host {
void lapd_mng(MSG*) {}
}  // namespace host
