// Small helpers the debugger's form windows share: item records as the
// tables lay them out, and the look-up of a form that may have been closed.
#pragma once
#include <cstdint>

#include "lib/wstruct.h"

namespace dbg {

inline win::STRUCT_ITEM form_field(std::int16_t type, const char* title, int ofs, int row, int col, int len) {
  return win::STRUCT_ITEM{type, title, std::int16_t(ofs), std::uint8_t(row), std::uint8_t(col), std::uint8_t(len)};
}
// A button; hot is the position of its hot-key character in the title.
inline win::STRUCT_ITEM form_button(const char* title, int hot, int row, int col) {
  return win::STRUCT_ITEM{win::kItemButton, title, std::int16_t(hot), std::uint8_t(row), std::uint8_t(col), 0};
}

// The window of a descriptor when it is still open, else 0 (and id is
// forgotten): a form can be closed by the library behind its owner's back.
inline std::int16_t form_open_id(const win::STRUCT_DESC& d, std::int16_t& id) {
  if (id && win::wstruct_id(&d) != id) id = 0;
  return id;
}

inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace dbg
