// Memory dump and disassembly windows. Not built yet: nothing to redraw,
// and their menu entries open nothing.
#include "debugger/windows.h"

namespace dbg {

void refresh_dump() {}
void refresh_dasm() {}
int dump_fnc(std::int16_t) { return 0; }
int dasm_fnc(std::int16_t) { return 0; }

}  // namespace dbg
