// The value of a hexadecimal digit, for every reader of hexadecimal text
// (packets, monitor replies). Header only: a library that links nothing of
// ours may use it.
#pragma once

namespace platform {

// 0-15 for '0'-'9', 'a'-'f', 'A'-'F'; -1 for any other character.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace platform
