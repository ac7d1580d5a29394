// Host file services for the board: none served yet; requests go back unchanged.
#include "host/mng/modules.h"

namespace host {
int mng_request(MSG*) { return 0; }
}  // namespace host
