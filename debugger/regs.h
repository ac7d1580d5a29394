// Register and offset-register windows: two forms over the monitor's
// registers. The register window reads "RD", shows readable forms of SR,
// SFC and DFC, and writes changed registers back with "RS"; the offset
// window reads "OF", edits r0 to r6 and the automatic offset register.
#pragma once
#include <cstdint>

#include "lib/wstruct.h"

namespace dbg {

constexpr int kRegData = 215;
constexpr int kOffsetData = 147;

// The register windows' state, one record (reset_regs_state); the reader
// of the last register display is kept beside it, in regs.cpp.
struct RegsState {
  char reg_data[kRegData] = {};
  char reg_prev_data[kRegData] = {};  // each field before its last edit
  char reg_old_data[kRegData] = {};   // at the last write or cancel
  char reg_read_data[kRegData] = {};  // the fields as the last register display gave them
  win::STRUCT_ITEM reg_items[29] = {};
  win::STRUCT_DESC reg_struct{};
  std::int16_t reg_struct_id = 0;
  // The stack-pointer titles carry the monitor's '*' on the active one.
  char usp_title[5] = "USP ";
  char ssp_title[5] = "SSP ";
  bool rd_complained = false;  // an unexpected RD output was reported (once until a good one)

  char offset_data[kOffsetData] = {};
  char offset_original_data[kOffsetData] = {};
  win::STRUCT_ITEM offset_fields[13] = {};
  win::STRUCT_DESC offset_struct{};
  std::int16_t offset_struct_id = 0;
};
extern RegsState regs_state;
inline char (&reg_data)[kRegData] = regs_state.reg_data;
inline char (&reg_prev_data)[kRegData] = regs_state.reg_prev_data;
inline char (&reg_old_data)[kRegData] = regs_state.reg_old_data;
inline win::STRUCT_ITEM (&reg_items)[29] = regs_state.reg_items;
inline win::STRUCT_DESC& reg_struct = regs_state.reg_struct;
inline std::int16_t& reg_struct_id = regs_state.reg_struct_id;
extern const char reg_sfc_mnemonic[8][3];
inline char (&offset_data)[kOffsetData] = regs_state.offset_data;
inline char (&offset_original_data)[kOffsetData] = regs_state.offset_original_data;
inline win::STRUCT_ITEM (&offset_fields)[13] = regs_state.offset_fields;
inline win::STRUCT_DESC& offset_struct = regs_state.offset_struct;
inline std::int16_t& offset_struct_id = regs_state.offset_struct_id;

int treat_regs(int act, int item);
void reg_input_item(int inum);
void reg_update_derived();
void reg_update_sr();
void reg_write();

void get_offset_data(char* data);
void put_offset_data(char* data);
// The "OF" listing in `lines` into data and offset_original_data.
void offset_read_lines(char* data);
int treat_offset(int act, int item);

// State at program start (tests): both windows closed, data cleared.
void reset_regs_state();

}  // namespace dbg
