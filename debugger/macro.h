// Macro window: a form over the monitor's command macros. Its first row
// shows up to eight macro names as buttons, read from the "MA" listing;
// choosing one loads its body into the name field and eight body lines,
// which "write" sends back as a new definition and "delete" drops. A toggle
// switches the monitor's macro expansion listing (MAL / NOMAL).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/wstruct.h"

namespace dbg {

constexpr int kMacroData = 572;
constexpr int kMacroName = 1;      // name field: 8 characters and NUL
constexpr int kMacroBody = 10;     // body line k at kMacroBody + kMacroLine * k
constexpr int kMacroLine = 70;     // 69 characters and NUL
constexpr int kMacroLines = 8;
constexpr int kMacroListing = 570;  // '0' or '1', then NUL
constexpr int kMacroNameCol = 6;    // where the name starts in a "MACRO name" header (0-based)

// The macro window's state, one record (reset_macro_state).
struct MacroState {
  char macro_data[kMacroData] = {};
  win::STRUCT_ITEM macro_items[27] = {};
  win::STRUCT_DESC macro_struct{};
  std::int16_t macro_struct_id = 0;
  int macro_init_done = 0;
  char name_titles[8][9] = {};  // the names of the "MA" listing, as the buttons show them
};
extern MacroState macro_state;
inline char (&macro_data)[kMacroData] = macro_state.macro_data;
extern char* macro_e_data;  // the first body line
inline win::STRUCT_ITEM (&macro_items)[27] = macro_state.macro_items;
inline win::STRUCT_DESC& macro_struct = macro_state.macro_struct;
inline std::int16_t& macro_struct_id = macro_state.macro_struct_id;
inline int& macro_init_done = macro_state.macro_init_done;

void macro_struct_init();
void get_macro_data();
// The "MA" listing (all pages, no prompt): up to eight names as buttons,
// the other name items empty.
void macro_read_names(const std::vector<std::string>& list);
// The reply to "MA name" (header first) into the body lines.
void macro_read_body(const std::vector<std::string>& reply);
int treat_macro(int act, int item);
// 0 for a good name; 1 after reporting an empty or invalid one.
std::int16_t macro_check_name(const char* str);

// State at program start (tests): the window closed, data cleared.
void reset_macro_state();

}  // namespace dbg
