// Macro window. Not built yet: nothing to redraw, F4 opens nothing.
#include "debugger/windows.h"

namespace dbg {

void refresh_macro() {}
int macro_fnc(std::int16_t) { return 0; }

}  // namespace dbg
