// For fuzz targets of the debugger's window parsers: input bytes as the
// monitor's reply lines, the way read_all leaves them (at most kLineLen
// characters each, then one empty text).
#pragma once
#include <cstddef>
#include <cstring>

#include "debugger/ui.h"

namespace fuzzdev {

inline void free_reply_lines() {
  for (char*& l : dbg::lines) {
    delete[] l;
    l = nullptr;
  }
}

inline void set_reply_lines(const char* s, std::size_t n) {
  free_reply_lines();
  int k = 0;
  std::size_t i = 0;
  while (i < n && k < dbg::kKeptLines) {
    std::size_t e = i;
    while (e < n && s[e] != '\n' && s[e] != 0 && e - i < std::size_t(dbg::kLineLen)) ++e;
    dbg::lines[k] = new char[e - i + 1];
    std::memcpy(dbg::lines[k], s + i, e - i);
    dbg::lines[k++][e - i] = 0;
    i = e < n && (s[e] == '\n' || s[e] == 0) ? e + 1 : e;
  }
  dbg::lines[k] = new char[1];
  dbg::lines[k][0] = 0;
}

}  // namespace fuzzdev
