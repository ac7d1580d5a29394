// Form windows: a cell window that shows a described record as labelled
// values, buttons and toggles, edits the values in place and reports every
// choice to its owner through one callback. The values live as NUL-terminated
// texts at fixed offsets of the owner's data buffer; copies of the buffer tell
// what changed. Two pop-up companions: the translation pick list (a field's
// value chosen by name) and the modal flags window (a register field edited
// group by group, one help line per group).
//
// The bit and translation tables are this library's own records, laid out as
// the board-structure descriptors' (name, mask, help / value, name), so that
// the front end points an item at a table of the same shape.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

// One group of bits within a field's value.
struct BIT {
  const char* name;  // nullptr: an unnamed group
  std::uint32_t mask;
  const char* help;  // nullptr: no help line
};

// A name for one value of a field.
struct TRANSLATION {
  std::int16_t value;
  const char* str;
};

// Item kinds (combinable).
constexpr std::int16_t kItemButton = 0x01;
constexpr std::int16_t kItemField = 0x02;
constexpr std::int16_t kItemToggle = 0x04;
constexpr std::int16_t kItemBitGroup = 0x08;   // with kItemField: bits `mask` of the parent item `ofs`
constexpr std::int16_t kItemTranslation = 0x10;
constexpr std::int16_t kItemHasGroups = 0x20;
constexpr std::int16_t kItemReadOnly = 0x40;

struct STRUCT_ITEM {
  std::int16_t type = 0;         // 0 ends the item list
  const char* title = nullptr;   // label; a button's text
  std::int16_t ofs = 0;          // button: hot-key index in title (-1 none); field, toggle: offset in data;
                                 // bit group: index of the parent item
  std::uint8_t row = 0, col = 0; // window-relative, 1-based
  std::uint8_t len = 0;          // field: characters; bit group: hexadecimal digits; button: the owner's
  std::uint32_t mask = 0;        // bit group: its bits; translation field: width of the name last drawn + 256
  std::uint8_t num_bits = 0;     // entries of the translation table, or number of groups
  const void* bits = nullptr;    // const TRANSLATION* or const BIT*, by kind
};

// Callback actions.
constexpr int kActChosen = 3;  // val: item index
constexpr int kActKey = 5;     // val: the key (13, 27, or a scan code)
constexpr int kActLeft = 6;    // val: item index of the edit left

using StructFn = int (*)(int act, int val);

struct STRUCT_DESC {
  const char* name = nullptr;
  StructFn fnc = nullptr;
  STRUCT_ITEM* items = nullptr;
  std::int16_t x = 0, y = 0, x1 = 0, y1 = 0;
  char* data = nullptr;
  WIND* wind = nullptr;
  std::int16_t current = -1;
  std::int32_t user_data = 0;
};

// A colour code for colour screens and one for monochrome ones.
struct ColourPair {
  std::int16_t colour, mono;
};
// The colour of field values. An owner may set it around the repaint of an
// item to mark that item, and puts it back afterwards.
extern ColourPair field_color;

constexpr int kStructWindows = 50;
constexpr int kLastFieldVal = 80;
constexpr int kBitItems = 43;  // the flags window's items: two per group and its buttons

// The open form windows, and the flags window with its own form.
struct FormState {
  STRUCT_DESC* structs[kStructWindows] = {};     // by window id less one
  char wstruct_last_field_val[kLastFieldVal] = {};  // the field's text before its last edit
  std::int16_t bit_struct_id = 0;                // window id of the flags window; 0 = none open
  STRUCT_DESC bit_struct;                        // the flags window's form
  STRUCT_ITEM bit_item[kBitItems] = {};
  char bit_data[1240] = {};
  char bit_titles[400] = {};
  char help_name[40] = {};
  STRUCT_DESC* bit_o_struct = nullptr;  // the form and field being edited (also by the pick list)
  int bit_o_item = -1;
  const BIT* bit_list = nullptr;        // the field's groups of bits
  int bit_num = 0;
  int (*keep_fnc)(std::int16_t) = nullptr;  // the idle hook while the flags window is open
  bool bit_froze = false;  // the flags window froze the screen itself (nothing else had)
};
extern FormState forms;
inline STRUCT_DESC* (&structs)[kStructWindows] = forms.structs;
inline char (&wstruct_last_field_val)[kLastFieldVal] = forms.wstruct_last_field_val;
inline std::int16_t& bit_struct_id = forms.bit_struct_id;
// Forgets every form (the windows go with the window stack's reset).
void form_state_reset();

int wstruct_open(STRUCT_DESC* dsc);
int wstruct_close(int id);
int wstruct_update(int id);
int wstruct_print_item(int id, int inum);
int wstruct_clear(int id);
WIND* wstruct_wind(int id);
int wstruct_id(const STRUCT_DESC* dsc);
int wstruct_compare(int id, const char* data1, const char* data2);
int wstruct_cmd(WIND* w, CMD cmd);
int wstruct_mouse_press(std::int16_t x, std::int16_t y, WIND* w, std::int16_t right);
int wstruct_field_help(STRUCT_DESC* dsc, int inum);

// A bit group's value as shown: parent's number AND mask, moved down to bit 0.
std::uint32_t wstruct_group_value(const STRUCT_DESC* dsc, int inum);

}  // namespace win
