/*
 * Walks a format once from left to right, rebuilding each accepted conversion as a small format of
 * its own for snprintf; a separate pass, sharing no state with it, escapes unprintable bytes.
 */
#include "host/format.h"

#include <cstdio>
#include <cstring>

namespace host {

std::string format_int(std::string_view fmt, int value) {
  std::string out;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse one conversion: flags, width, precision, length modifiers.
    std::size_t j = i + 1;
    std::string conv_text = "%";
    while (j < fmt.size() && std::strchr("-+ #0", fmt[j])) conv_text += fmt[j++];
    // At most three digits count, so a width stays below 1000; in "%1234d" the 4 lands where the
    // conversion letter belongs and the text comes out unchanged.
    int digits = 0;
    while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) conv_text += fmt[j++], ++digits;
    if (j < fmt.size() && fmt[j] == '.') {
      conv_text += fmt[j++];
      digits = 0;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9' && digits < 3) conv_text += fmt[j++], ++digits;
    }
    while (j < fmt.size() && std::strchr("hlLqjzt", fmt[j])) ++j;  // the value is an int
    char conv = j < fmt.size() ? fmt[j] : '\0';
    if (conv && std::strchr("diuxXoc", conv)) {
      conv_text += conv;
      char buf[64];
      int n = std::snprintf(buf, sizeof buf, conv_text.c_str(), value);
      // snprintf returns the length it needed, not what it stored: "%100d" gives 100, but buf
      // holds only 63 characters.
      if (n > 0) out.append(buf, std::size_t(n) < sizeof buf ? std::size_t(n) : sizeof buf - 1);
      i = j + 1;
    } else {
      // Not a conversion that takes the value: the text as it stands.
      std::size_t end = conv ? j + 1 : j;
      out.append(fmt.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

}  // namespace host

namespace host {

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so byte 0x80 gives \x80; a signed char would widen to FFFFFF80 and be cut to \xFF.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace host
