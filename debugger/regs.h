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

extern char reg_data[kRegData];
extern char reg_prev_data[kRegData];  // each field before its last edit
extern char reg_old_data[kRegData];   // at the last write or cancel
extern win::STRUCT_ITEM reg_items[29];
extern win::STRUCT_DESC reg_struct;
extern std::int16_t reg_struct_id;
extern const char reg_sfc_mnemonic[8][3];

extern char offset_data[kOffsetData];
extern char offset_original_data[kOffsetData];
extern win::STRUCT_ITEM offset_fields[13];
extern win::STRUCT_DESC offset_struct;
extern std::int16_t offset_struct_id;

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
