// The simulated monitor's block commands (compare, fill, move, search,
// verify) and its S-records: DU writes a range to the console, LO takes
// records from the console into memory, VE compares them with memory.
#include <algorithm>
#include <cstdio>

#include "sim/asm.h"
#include "sim/monitor.h"
#include "sim/monitor_text.h"

namespace sim {
using montext::hex8;
using montext::trim;
using montext::upper;
using montext::words_of;

namespace {

// A long comparison lists this many differences and then only counts.
constexpr std::uint64_t kMaxListed = 256;
// At 32 data bytes the count byte of the longest record is 4 + 32 + 1 = 37, well inside one byte.
// `make_record` does not check this, so a larger value must keep address, data and checksum within
// 255.
constexpr std::uint32_t kRecordBytes = 32;  // data bytes in one DU record

struct Usage {
  const char* word;
  const char* text;
};
// Searched by command word, so a command that reports through `usage` needs a row here. Otherwise
// its reply is only "Usage: " and the word.
constexpr Usage kUsage[] = {
    {"BC", "Usage: BC start end|start:count destination"},
    {"BF", "Usage: BF start end|start:count data[;B|;W|;L]"},
    {"BM", "Usage: BM start end|start:count destination"},
    {"BS", "Usage: BS start end|start:count data[;B|;W|;L]|'text'"},
    {"BV", "Usage: BV start end|start:count data[;B|;W|;L]"},
    {"DU", "Usage: DU start end|start:count"},
    {"MT", "Usage: MT start end|start:count"},
};

std::string usage(const std::string& word) {
  for (const auto& u : kUsage)
    if (word == u.word) return u.text;
  return "Usage: " + word;
}

// The '&' marks the number as decimal, as in the monitor's own expressions, because bare numbers
// on this console are hexadecimal.
std::string decimal(std::uint64_t n) { return "&" + std::to_string(n); }

std::string counted(std::uint64_t n, const char* one, const char* many) {
  return decimal(n) + " " + (n == 1 ? one : many);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One S-record line: its type digit and bytes (count, address, data,
// checksum). An empty text is an error for the reply.
struct Record {
  // The digit stays a character, so '1' and not 1. `address_bytes` and `load_line` switch on it in
  // that form.
  char type = 0;
  std::uint32_t address = 0;
  std::vector<std::uint8_t> data;
  std::string error;
};

// Width of the address field for each record type, or 0 for a type that is refused, such as '4'.
// In types '5' and '6' the field holds a record count, but it is parsed in the same way.
int address_bytes(char type) {
  switch (type) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return 0;
  }
}

// Checks run from the outside in: form, type, hex digits, length, checksum. The first failure sets
// `error` and returns, so the other fields can be used only when `error` is empty. The caller
// trims the line first.
Record parse_record(const std::string& line) {
  Record r;
  if (line.size() < 4 || (line[0] != 'S' && line[0] != 's')) {
    r.error = "Invalid S-record";
    return r;
  }
  r.type = line[1];
  const int abytes = address_bytes(r.type);
  if (abytes == 0) {
    r.error = "Invalid S-record Type";
    return r;
  }
  // 'S' and the type digit make two characters and every byte two more, so a whole record has even
  // length. This also keeps `line[i + 1]` inside the text in the loop below.
  if (line.size() % 2) {
    r.error = "Invalid S-record";
    return r;
  }
  std::vector<std::uint8_t> b;
  for (std::size_t i = 2; i < line.size(); i += 2) {
    const int hi = hex_digit(line[i]), lo = hex_digit(line[i + 1]);
    if (hi < 0 || lo < 0) {
      r.error = "Invalid S-record";
      return r;
    }
    b.push_back(std::uint8_t(hi << 4 | lo));
  }
  // The count byte covers all that follows it, checksum included. S1031000EC gives the bytes 03 10
  // 00 EC: 3 + 1 equals the 4 bytes read, and 3 is the least an S1 record can have (two address
  // bytes and the checksum). Without the minimum, the slice that fills `data` could run backwards.
  if (b.empty() || b[0] + 1u != b.size() || b[0] < abytes + 1) {
    r.error = "Invalid S-record Length";
    return r;
  }
  // The checksum is the low byte of the complement of the sum of count, address and data. For 03
  // 10 00 the sum is 13, and its complement ends in EC.
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < b.size(); ++i) sum += b[i];
  if (std::uint8_t(~sum) != b.back()) {
    r.error = "Checksum Error";
    return r;
  }
  for (int i = 0; i < abytes; ++i) r.address = r.address << 8 | b[1 + std::size_t(i)];
  r.data.assign(b.begin() + 1 + abytes, b.end() - 1);
  return r;
}

// The inverse of `parse_record`. The address is cut to the width the type allows, so the caller
// must choose a type wide enough. `data` may be null when `n` is 0, which gives a closing record
// such as S9031000EC for type '9' and address 1000.
std::string make_record(char type, std::uint32_t address, const std::uint8_t* data, std::uint32_t n) {
  const int abytes = address_bytes(type);
  std::vector<std::uint8_t> b;
  b.push_back(std::uint8_t(abytes + int(n) + 1));
  for (int i = abytes - 1; i >= 0; --i) b.push_back(std::uint8_t(address >> (8 * i)));
  b.insert(b.end(), data, data + n);
  unsigned sum = 0;
  for (auto v : b) sum += v;
  b.push_back(std::uint8_t(~sum));
  std::string line = std::string("S") + type;
  char h[4];
  for (auto v : b) {
    std::snprintf(h, sizeof h, "%02X", unsigned(v));
    line += h;
  }
  return line;
}

}  // namespace

// Parses the arguments shared by all block commands. On success `b` lies inside memory and
// `b.rest` has exactly `words_behind` words, so callers may index it unchecked. On false the
// caller just returns and adds no message.
bool Monitor::block_args(const std::string& word, const std::string& args, std::size_t words_behind, bool unit,
                         Block& b) {
  std::string head = args;
  b.unit = 2;
  // The option stands behind the last ';' outside a quoted text.
  const auto quote = head.rfind('\'');
  if (auto semi = head.rfind(';'); semi != std::string::npos && (quote == std::string::npos || semi > quote)) {
    const std::string o = upper(trim(head.substr(semi + 1)));
    head.resize(semi);
    // Commands that work bytewise pass `unit` false, and for them even a valid size option is
    // refused.
    if (!unit || (o != "B" && o != "W" && o != "L")) {
      line("Invalid Option: " + o);
      return false;
    }
    b.unit = o == "B" ? 1 : o == "W" ? 2 : 4;
  }
  std::vector<std::string> w = words_of(head);
  std::uint32_t start, end;
  std::size_t used;
  // A colon in the first word selects the start:count form. 1000:10 has a hexadecimal count of 16
  // bytes and so ends at 100F.
  if (!w.empty() && w[0].find(':') != std::string::npos) {
    const auto colon = w[0].find(':');
    std::uint32_t count;
    if (!address_arg(w[0].substr(0, colon), start)) return false;
    const std::string c = w[0].substr(colon + 1);
    // The count is evaluated as a plain value, not as an address. Zero is refused because the
    // inclusive end would fall before the start.
    if (!eval(c, count, false) || count == 0) {
      line("Invalid Count: " + c);
      return false;
    }
    end = start + count - 1;
    // The sum wraps at 32 bits, so an end below the start means the count runs past the top of the
    // address space.
    if (end < start) {
      line("Invalid Count: " + c);
      return false;
    }
    used = 1;
  } else {
    // Must come before `w[1]` is read. The exact word count for both forms is checked further
    // down, which also catches surplus words.
    if (w.size() < 2 + words_behind) {
      line(usage(word));
      return false;
    }
    if (!address_arg(w[0], start) || !address_arg(w[1], end)) return false;
    if (end < start) {
      line("Invalid Range: " + hex8(start) + " " + hex8(end));
      return false;
    }
    used = 2;
  }
  if (w.size() != used + words_behind) {
    line(usage(word));
    return false;
  }
  b.start = start;
  b.length = end - start + 1;
  if (!mem_->contains(start, b.length)) {
    // Names the first address that fails. If the start is inside memory, that is the memory's
    // size, since the block then runs over the end; otherwise it is the start itself.
    line("Invalid Address: " + hex8(mem_->contains(start) ? mem_->size() : start));
    return false;
  }
  b.rest.assign(w.begin() + long(used), w.end());
  return true;
}

// A data pattern: 'text' as its bytes, or a value in the unit's bytes, most
// significant first.
bool Monitor::pattern_arg(const std::string& text, int unit, std::vector<std::uint8_t>& bytes) {
  // The unit matters only for numbers. With the default of two bytes, AB becomes 00 AB, so a fill
  // alternates the two; with ;B it is the single byte AB.
  bytes.clear();
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    bytes.assign(text.begin() + 1, text.end() - 1);
    // An empty '' falls through to the error below. Callers take an index modulo the pattern size,
    // so a pattern must never be empty.
    if (!bytes.empty()) return true;
  } else {
    std::uint32_t v;
    // The value must fit its unit: 1234 with ;B leaves 12 after the shift and is refused. The test
    // for 4 comes first because shifting a 32-bit value by 32 is undefined.
    if (eval(text, v, false) && (unit == 4 || v >> (8 * unit) == 0)) {
      for (int i = unit - 1; i >= 0; --i) bytes.push_back(std::uint8_t(v >> (8 * i)));
      return true;
    }
  }
  line("Invalid Data: " + text);
  return false;
}

// A block and the destination behind it (BC, BM), inside memory.
bool Monitor::block_dest_args(const std::string& word, const std::string& args, Block& b, std::uint32_t& dest) {
  // The order counts: `b.rest[0]` exists and `b.length` is set only once `block_args` has
  // succeeded.
  if (!block_args(word, args, 1, false, b) || !address_arg(b.rest[0], dest)) return false;
  if (mem_->contains(dest, b.length)) return true;
  line("Invalid Address: " + hex8(dest));
  return false;
}

// A block and the data pattern behind it (BF, BS, BV).
bool Monitor::block_data_args(const std::string& word, const std::string& args, Block& b,
                              std::vector<std::uint8_t>& pattern) {
  // `block_args` has to run first, as it sets the unit that `pattern_arg` reads.
  return block_args(word, args, 1, true, b) && pattern_arg(b.rest[0], b.unit, pattern);
}

// `count` goes on rising after the listing stops, so `differences_end` can still give the true
// total. With 300 differences, 256 are listed and the last line says &300.
void Monitor::difference(const std::string& text, std::uint64_t& count) {
  if (++count <= kMaxListed) line(text);
}

void Monitor::differences_end(std::uint64_t count) {
  line(count == 0 ? std::string("No Differences") : counted(count, "Difference", "Differences"));
}

void Monitor::cmd_bc(const std::string& args) {
  Block b;
  std::uint32_t dest;
  if (!block_dest_args("BC", args, b, dest)) return;
  std::uint64_t n = 0;
  char t[48];
  for (std::uint32_t i = 0; i < b.length; ++i) {
    const std::uint8_t x = mem_->read8(b.start + i), y = mem_->read8(dest + i);
    if (x == y) continue;
    std::snprintf(t, sizeof t, "%08X=%02X  %08X=%02X", unsigned(b.start + i), unsigned(x), unsigned(dest + i),
                  unsigned(y));
    difference(t, n);
  }
  differences_end(n);
}

void Monitor::cmd_bf(const std::string& args) {
  Block b;
  std::vector<std::uint8_t> p;
  if (!block_data_args("BF", args, b, p)) return;
  // The pattern restarts at the block's start and is cut off at its end: a three-byte text in a
  // block of four bytes writes its first byte twice. Success adds no reply line.
  for (std::uint32_t i = 0; i < b.length; ++i) mem_->write8(b.start + i, p[i % p.size()]);
}

// Direction example: four bytes from 1000 to 1002. Going upward, the write to 1002 would destroy a
// source byte not yet read; going from the end, 1003 is copied to 1005 first and each source byte
// is read before it is overwritten.
void Monitor::cmd_bm(const std::string& args) {
  Block b;
  std::uint32_t dest;
  if (!block_dest_args("BM", args, b, dest)) return;
  // Overlapping blocks move as a whole: copied from the end when moving up.
  if (dest > b.start)
    for (std::uint32_t i = b.length; i-- > 0;) mem_->write8(dest + i, mem_->read8(b.start + i));
  else
    for (std::uint32_t i = 0; i < b.length; ++i) mem_->write8(dest + i, mem_->read8(b.start + i));
}

void Monitor::cmd_bs(const std::string& args) {
  Block b;
  std::vector<std::uint8_t> p;
  if (!block_data_args("BS", args, b, p)) return;
  std::uint64_t found = 0;
  // The size test guards the subtraction, which is unsigned and would wrap to a huge limit for a
  // pattern longer than the block. The search moves on by one byte whatever the unit, so matches
  // may be unaligned and may overlap: 'AA' is found twice in AAA.
  for (std::uint32_t i = 0; p.size() <= b.length && i <= b.length - p.size(); ++i) {
    std::size_t k = 0;
    while (k < p.size() && mem_->read8(b.start + i + std::uint32_t(k)) == p[k]) ++k;
    if (k == p.size() && ++found <= kMaxListed) line("Found at " + hex8(b.start + i));
  }
  if (found == 0) return line("Not Found");
  // The total is given only when the list was cut short; up to 256 matches the listed lines speak
  // for themselves.
  if (found > kMaxListed) line(counted(found, "Match", "Matches"));
}

void Monitor::cmd_bv(const std::string& args) {
  Block b;
  std::vector<std::uint8_t> p;
  if (!block_data_args("BV", args, b, p)) return;
  std::uint64_t n = 0;
  char t[64];
  for (std::uint32_t i = 0; i < b.length; ++i) {
    const std::uint8_t x = mem_->read8(b.start + i), want = p[i % p.size()];
    if (x == want) continue;
    std::snprintf(t, sizeof t, "%08X=%02X  expected %02X", unsigned(b.start + i), unsigned(x), unsigned(want));
    difference(t, n);
  }
  differences_end(n);
}

void Monitor::cmd_du(const std::string& args) {
  Block b;
  if (!block_args("DU", args, 0, false, b)) return;
  // The shortest address that holds the range's last byte picks the kind.
  const std::uint32_t last = b.start + b.length - 1;
  // One kind serves the whole range. A range from FFF0 to 1000F needs three address bytes at its
  // end, so all its records are S2, closed by an S8.
  const char data = last <= 0xFFFF ? '1' : last <= 0xFFFFFF ? '2' : '3';
  const char close = data == '1' ? '9' : data == '2' ? '8' : '7';
  std::uint8_t buf[kRecordBytes];
  for (std::uint32_t off = 0; off < b.length; off += kRecordBytes) {
    // The last record takes what is left: 50 hexadecimal bytes give records of 32, 32 and 16.
    const std::uint32_t n = std::min(kRecordBytes, b.length - off);
    for (std::uint32_t k = 0; k < n; ++k) buf[k] = mem_->read8(b.start + off + k);
    line(make_record(data, b.start + off, buf, n));
  }
  line(make_record(close, b.start, nullptr, 0));
  unpaged_ = true;  // records for a file: no page prompts among them
}

void Monitor::cmd_lo(const std::string& args, bool verify) {
  // Cleared before parsing, so counts and offset from an earlier LO or VE cannot leak into this
  // one.
  load_ = Loading{};
  load_.verify = verify;
  // A bad offset returns before the mode changes, so the console stays at the command prompt.
  if (!trim(args).empty() && !eval(args, load_.offset, false)) return line("Invalid Expression: " + trim(args));
  mode_ = Mode::Load;
}

void Monitor::load_line(const std::string& text) {
  const std::string t = trim(text);
  if (t.empty()) return;
  // Blank lines are not counted, so the line numbers in error replies run over non-blank lines
  // only.
  ++load_.lines;
  if (t == ".") return load_end("Ended");
  const Record r = parse_record(t);
  if (!r.error.empty()) {
    // A bad record is reported and skipped and the dialogue goes on. `load_end` gives the number
    // of such lines.
    ++load_.bad;
    return line(r.error + ": line " + decimal(load_.lines));
  }
  switch (r.type) {
    case '1': case '2': case '3': {
      // The sum wraps at 32 bits, so an offset can also move records down: FFFFF000 puts a record
      // for 2000 at 1000.
      const std::uint32_t at = r.address + load_.offset;
      const auto n = std::uint32_t(r.data.size());
      // The whole record is checked before its first byte is written, so a record that does not
      // fit changes nothing.
      if (!mem_->contains(at, n)) {
        ++load_.bad;
        return line("Invalid Address: " + hex8(at) + ": line " + decimal(load_.lines));
      }
      // Counts bytes compared as well as bytes written, as VE uses the same total.
      load_.bytes += n;
      char d[64];
      for (std::uint32_t k = 0; k < n; ++k) {
        if (!load_.verify) {
          mem_->write8(at + k, r.data[k]);
          continue;
        }
        const std::uint8_t m = mem_->read8(at + k);
        if (m == r.data[k]) continue;
        std::snprintf(d, sizeof d, "%08X=%02X  expected %02X", unsigned(at + k), unsigned(m), unsigned(r.data[k]));
        difference(d, load_.differences);
      }
      return;
    }
    // A closing record ends the dialogue at once. Its address is not used, so the PC stays as it
    // was.
    case '7': case '8': case '9': return load_end(nullptr);
    default: return;  // header and record counts
  }
}

// The last record came (how null), or the user ended the dialogue.
void Monitor::load_end(const char* how) {
  // Back to command mode before the summary is queued. Nothing is undone here: bytes from good
  // records stay in memory even when other lines were bad or the user ended early.
  mode_ = Mode::Command;
  std::string l = load_.verify ? "Verify " : "Load ";
  l += how ? how : "Done";
  l += ": " + counted(load_.bytes, "byte", "bytes");
  if (load_.bad) l += ", " + counted(load_.bad, "bad line", "bad lines");
  line(l);
  if (load_.verify) differences_end(load_.differences);
}

// Works one byte at a time and restores each before going on, so a passed test leaves the contents
// as they were. The first error ends the test.
void Monitor::cmd_mt(const std::string& args) {
  Block b;
  if (!block_args("MT", args, 0, false, b)) return;
  // Every byte takes two patterns and gets its value back.
  char t[64];
  for (std::uint32_t i = 0; i < b.length; ++i) {
    const std::uint32_t a = b.start + i;
    const std::uint8_t keep = mem_->read8(a);
    // The patterns are complements (01010101 and 10101010), so each bit is tried as both 0 and 1.
    for (std::uint8_t p : {std::uint8_t(0x55), std::uint8_t(0xAA)}) {
      mem_->write8(a, p);
      if (const std::uint8_t got = mem_->read8(a); got != p) {
        // The old value is written back on this path too, before the reply.
        mem_->write8(a, keep);
        std::snprintf(t, sizeof t, "Memory Error at %08X: wrote %02X, read %02X", unsigned(a), unsigned(p),
                      unsigned(got));
        return line(t);
      }
    }
    mem_->write8(a, keep);
  }
  line("Memory Test Passed: " + hex8(b.start) + " " + hex8(b.start + b.length - 1));
}

}  // namespace sim
