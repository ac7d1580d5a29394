// Memory dump and disassembly windows: two forms over the board's memory.
// The dump shows 64 bytes as four lines of eight words and their
// characters, read with "MD" and written back with "MS"; the disassembly
// shows eight instructions, read with "MD ...;DI" and written back one by
// one through the monitor's line assembler ("MM ...;DI").
#pragma once
#include <cstdint>

#include "lib/wstruct.h"

namespace dbg {

// Dump: four lines of 66 characters: address (8 and NUL) at 0, eight words
// (4 and NUL) at 9, 14, ..., 44, the character column (16 and NUL) at 49.
constexpr int kDumpLines = 4;
constexpr int kDumpLine = 66;
constexpr int kDumpData = kDumpLines * kDumpLine;
constexpr int kDumpWords = 9;  // offset of the first word in a line
constexpr int kDumpChars = 49;
// Disassembly: nine lines of 68 characters: address (8 and NUL), then the
// instruction text (58 and NUL); the ninth holds the address behind the
// eighth instruction and is not shown.
constexpr int kDasmLines = 9;
constexpr int kDasmShown = 8;
constexpr int kDasmLine = 68;
constexpr int kDasmData = kDasmLines * kDasmLine;
constexpr int kDasmText = 9;
constexpr int kDasmTextLen = 58;

// The memory windows' state, one record (reset_mem_state).
struct MemState {
  char dump_data[kDumpData] = {};
  char dump_prev_data[kDumpData] = {};  // as read or as last accepted
  std::int16_t dump_data_changed = 0;
  win::STRUCT_ITEM dump_fields[46] = {};
  win::STRUCT_DESC dump_struct{};
  std::int16_t dump_struct_id = 0;
  // Lines of the dump that the monitor showed; the others stay empty and
  // are neither edited nor written.
  bool dump_line_shown[kDumpLines] = {};

  char dasm_data[kDasmData] = {};
  char dasm_old_data[kDasmData] = {};  // the shown lines as read or as last written
  win::STRUCT_ITEM dasm_fields[21] = {};
  win::STRUCT_DESC dasm_struct{};
  std::int16_t dasm_struct_id = 0;
};
extern MemState mem_state;
inline char (&dump_data)[kDumpData] = mem_state.dump_data;
inline char (&dump_prev_data)[kDumpData] = mem_state.dump_prev_data;
inline std::int16_t& dump_data_changed = mem_state.dump_data_changed;
inline win::STRUCT_ITEM (&dump_fields)[46] = mem_state.dump_fields;
inline win::STRUCT_DESC& dump_struct = mem_state.dump_struct;
inline std::int16_t& dump_struct_id = mem_state.dump_struct_id;
inline char (&dasm_data)[kDasmData] = mem_state.dasm_data;
inline char (&dasm_old_data)[kDasmData] = mem_state.dasm_old_data;
inline win::STRUCT_ITEM (&dasm_fields)[21] = mem_state.dasm_fields;
inline win::STRUCT_DESC& dasm_struct = mem_state.dasm_struct;
inline std::int16_t& dasm_struct_id = mem_state.dasm_struct_id;

int get_dump_data(const char* adr);
// The "MD" listing in `lines` into the dump; 0 (nothing changed) when its
// first two lines are not dump lines.
int dump_read_lines();
void put_dump_data();
int treat_dump(int act, int item);

int get_dasm_data(const char* adr);
// The "MD ...;DI" listing in `lines` into the disassembly; 0 (nothing
// changed) unless nine lines begin with their address.
int dasm_read_lines();
void put_dasm_data();
int treat_dasm(int act, int item);
void dasm_quit_check();

// 1 when [adr1, adr1 + len1] and [adr2, adr2 + len2] share an address.
// Addresses are 32-bit and ranges wrap past FFFFFFFF to 0, as the
// monitor's address arithmetic does.
int address_overlap(const char* adr1, std::uint32_t len1, const char* adr2, std::uint32_t len2);
// The same on absolute addresses.
bool ranges_overlap(std::uint32_t a, std::uint32_t len1, std::uint32_t b, std::uint32_t len2);

// State at program start (tests): both windows closed, data cleared.
void reset_mem_state();

}  // namespace dbg
