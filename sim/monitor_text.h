// Text helpers of the simulated monitor's command language, shared by its
// source files: hexadecimal, case, blanks, and the "first:count;OPTION"
// split of an argument.
#pragma once
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sim::montext {

inline std::string hex8(std::uint32_t v) {
  char b[12];
  std::snprintf(b, sizeof b, "%08X", unsigned(v));
  return b;
}

inline std::string upper(std::string_view s) {
  std::string r;
  for (char c : s) r += char(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

inline std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

// Splits "addr:count;OPT" into its parts (any may be empty).
struct Args {
  std::string first, count, option;
};
inline Args split_args(const std::string& s) {
  Args a;
  std::string head = s;
  if (auto semi = head.find(';'); semi != std::string::npos) {
    a.option = upper(trim(head.substr(semi + 1)));
    head.resize(semi);
  }
  if (auto colon = head.find(':'); colon != std::string::npos) {
    a.count = trim(head.substr(colon + 1));
    head.resize(colon);
  }
  a.first = trim(head);
  return a;
}

// Words separated by blanks or tabs; a quoted 'text' stays one word.
inline std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> w;
  std::string cur;
  bool quoted = false;
  for (char c : s) {
    if (c == '\'') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) {
      if (!cur.empty()) w.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

}  // namespace sim::montext
