// The windows of the debugger screen that drive the monitor beyond the
// terminal: registers and offset registers, breakpoints and program, memory
// dump and disassembly, macros, and the monitor command history. Each family
// gives the refresh the screen calls after a command and the functions its
// keys and menu entries run.
#pragma once
#include <cstdint>

namespace dbg {

// Registers and offset registers.
void refresh_regs();
void refresh_offset();
int offset_fnc(std::int16_t);
// Breakpoints and the program window.
void refresh_bp();
void refresh_prog();
void bp_check_pc();
// Memory dump and disassembly.
void refresh_dump();
void refresh_dasm();
int dump_fnc(std::int16_t);
int dasm_fnc(std::int16_t);
// Macros.
void refresh_macro();
int macro_fnc(std::int16_t);
// Monitor command history.
void history_record(const char* cmd);
void history_auto_play();
int history_play(std::int16_t);
int history_start_record(std::int16_t);
int history_end_record(std::int16_t);

}  // namespace dbg
