// Management messages built in board byte order and handed to the host as a
// received packet would be, with the two logs in temporary files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/mng.h"
#include "host/mng/decoders.h"

namespace mngtest {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, unsigned v) {
  b.push_back(std::uint8_t(v >> 8));
  b.push_back(std::uint8_t(v));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
inline void put_text(Bytes& b, const std::string& s, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) b.push_back(i < s.size() ? std::uint8_t(s[i]) : 0);
}

struct Head {
  std::uint16_t type = 3;
  std::uint8_t dst = 0x80;
  std::uint16_t rsp_req = 0;
  std::uint8_t status = 0;
  std::uint32_t err_info = 0;
  std::uint16_t id = 0x1234;
  std::uint8_t src = 0x05;
};

// A whole MSG as the board sends it: header, len = param.size(), parameters.
inline Bytes msg(const Head& h, const Bytes& param) {
  Bytes m;
  put16(m, h.type);
  put16(m, h.id);
  m.push_back(h.src);
  m.push_back(h.dst);
  put16(m, h.rsp_req);
  m.push_back(0x07);  // class
  m.push_back(h.status);
  put32(m, h.err_info);
  put32(m, 0xA5A5A5A5);  // next
  put16(m, unsigned(param.size()));
  m.insert(m.end(), param.begin(), param.end());
  return m;
}

struct Ev {
  std::uint8_t src = 0, dst = 0;
  std::uint16_t id = 0, type = 0, status = 0;
  std::uint32_t time = 0, par = 0;
  std::uint16_t data_length = 0;
  Bytes data;  // the 32 data bytes and whatever follows them
};

// EVENT_INFO in board order; data shorter than 32 bytes is padded with zeros.
inline Bytes event(const Ev& e) {
  Bytes b{e.src, e.dst};
  put16(b, e.id);
  put16(b, e.type);
  put16(b, e.status);
  put32(b, e.time);
  put32(b, e.par);
  put16(b, e.data_length);
  b.insert(b.end(), e.data.begin(), e.data.end());
  if (b.size() < 50) b.resize(50, 0);
  return b;
}

// Puts m in the packet buffer as read_msg leaves it (header in host order,
// data in board order, the rest of the buffer filled with fill) and handles it.
inline void deliver(const Bytes& m, std::uint8_t fill = 0) {
  std::memset(host::buffer.data, fill, sizeof host::buffer.data);
  std::memcpy(host::buffer.data, m.data(), m.size());
  host::pmsg->code = std::uint16_t(m[0] << 8 | m[1]);
  host::pmsg->len = std::uint16_t(m.size());
  host::treat_mng_msg();
}

inline std::string contents(std::FILE* f) {
  std::fflush(f);
  long end = std::ftell(f);
  std::rewind(f);
  std::string s(std::size_t(end), '\0');
  std::size_t got = std::fread(s.data(), 1, s.size(), f);
  s.resize(got);
  std::fseek(f, 0, SEEK_END);
  return s;
}

inline std::string slurp(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// The logs in temporary files; every file opened for the board closed after.
class MngLogs : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ev_file = std::tmpfile();
    host::err_file = std::tmpfile();
  }
  void TearDown() override {
    host::mng_files_close();
    for (std::FILE** f : {&host::ev_file, &host::err_file}) {
      if (*f) std::fclose(*f);
      *f = nullptr;
    }
  }
  std::string ev() { return contents(host::ev_file); }
  std::string err() { return contents(host::err_file); }
  void fresh_err() {
    std::fclose(host::err_file);
    host::err_file = std::tmpfile();
  }
  // A fresh pair of logs between the cases of a table.
  void fresh() {
    TearDown();
    SetUp();
  }
};

}  // namespace mngtest
