// Register and offset-register windows. Not built yet: they open no window,
// so their refresh has nothing to redraw.
#include "debugger/windows.h"

namespace dbg {

void refresh_regs() {}
void refresh_offset() {}
int offset_fnc(std::int16_t) { return 0; }

}  // namespace dbg
