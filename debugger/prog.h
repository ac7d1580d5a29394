// Program and breakpoint windows. The program window shows ten
// disassembled instructions from a start address, the one at the PC
// highlighted, and follows the PC through GO and TRACE. The breakpoint
// window is a form over the monitor's breakpoint list: addresses and
// counts read from "BR", edited, and set anew with "NOBR" and "BR".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/win.h"

namespace dbg {

constexpr int kProgLines = 10;
constexpr int kProgLineLen = 80;
constexpr int kBreakpoints = 8;
constexpr int kBpEntry = 18;  // address (8 and NUL), count (8 and NUL)
constexpr int kBpData = kBreakpoints * kBpEntry;

extern win::WIND_INIT prog_wi;

// The program and breakpoint windows' state, one record (reset_prog_state).
struct ProgState {
  win::WIND* prog_win = nullptr;
  char prog_data[kProgLines][kProgLineLen + 1] = {};
  char last_prog_dump[2][133] = {};
  // Starts the user left behind by scrolling forward, for scrolling back.
  std::vector<std::string> prog_back;
  char bp_data[kBpData] = {};
  char bp_old_data[kBpData] = {};
  win::STRUCT_ITEM bp_items[19] = {};
  win::STRUCT_DESC bp_struct{};
  std::int16_t bp_struct_id = 0;
  std::int16_t last_bp_num = 0;  // 1 + the entry shown at the PC, 0 for none
};
extern ProgState prog_state;
inline win::WIND*& prog_win = prog_state.prog_win;
inline char (&prog_data)[kProgLines][kProgLineLen + 1] = prog_state.prog_data;
inline char (&last_prog_dump)[2][133] = prog_state.last_prog_dump;
inline char (&bp_data)[kBpData] = prog_state.bp_data;
inline char (&bp_old_data)[kBpData] = prog_state.bp_old_data;
inline win::STRUCT_ITEM (&bp_items)[19] = prog_state.bp_items;
inline win::STRUCT_DESC& bp_struct = prog_state.bp_struct;
inline std::int16_t& bp_struct_id = prog_state.bp_struct_id;
inline std::int16_t& last_bp_num = prog_state.last_bp_num;

void reread_prog(int new_start);
void print_prog_line(int line, const char* str);
// The program window's keys: Down and PgDn show the code further on, Up and
// PgUp go back, Home returns to the PC.
int prog_key(win::WIND* w, win::CMD cmd);

// The "BR" listing in `lines` (from its second line on) into bp_data.
void bp_read_lines();
int bp_new(int entry);
int treat_bp(int act, int item);

// State at program start (tests): both windows closed, data cleared.
void reset_prog_state();

}  // namespace dbg
