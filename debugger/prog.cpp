// Program and breakpoint windows. Not built yet: nothing to redraw.
#include "debugger/windows.h"

namespace dbg {

void refresh_bp() {}
void refresh_prog() {}
void bp_check_pc() {}

}  // namespace dbg
