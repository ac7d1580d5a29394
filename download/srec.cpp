// S-records: the per-line parser (a pure function) and srload's file
// loader, which reads lines, sends one block per data record and closes
// each file with the start address of the last termination record.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "download/download.h"

namespace download {
namespace {

// Hex digit values; 0xFF for anything else.
constexpr std::array<std::uint8_t, 256> kHex = [] {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = 0xFF;
  for (int c = '0'; c <= '9'; ++c) t[std::size_t(c)] = std::uint8_t(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t[std::size_t(c)] = std::uint8_t(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t[std::size_t(c)] = std::uint8_t(c - 'A' + 10);
  return t;
}();

}  // namespace

int hex_value(char c) { return kHex[std::uint8_t(c)]; }

namespace {

// Address length by record type, 0 for types that carry none we use.
int address_length(char type, SrecKind* kind) {
  switch (type) {
    case '1': *kind = SrecKind::Data; return 2;
    case '2': *kind = SrecKind::Data; return 3;
    case '3': *kind = SrecKind::Data; return 4;
    case '7': *kind = SrecKind::Start; return 4;
    case '8': *kind = SrecKind::Start; return 3;
    case '9': *kind = SrecKind::Start; return 2;
    case '5': *kind = SrecKind::Count; return 2;
    case '6': *kind = SrecKind::Count; return 3;
    case '0': *kind = SrecKind::Ignored; return 0;
    default: *kind = SrecKind::NotSrec; return 0;
  }
}

// Room past the longest record for a CR and trailing blanks.
constexpr std::size_t kLineSlack = 16;
constexpr std::size_t kMaxRead = kMaxLine + kLineSlack;

// Lines of a file, read in large chunks. A line longer than kMaxRead is
// reported as too long and its rest skipped up to the line end.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f), buf_(new char[kBuf]) {}
  // false at end of file or after a read error (then error() is set).
  bool next(std::string_view* line, bool* too_long) {
    *too_long = false;
    std::size_t start = pos_;
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(buf_.get() + pos_, '\n', len_ - pos_));
      if (nl) {
        const std::size_t end = std::size_t(nl - buf_.get());
        pos_ = end + 1;
        if (*too_long) return true;
        *line = std::string_view(buf_.get() + start, end - start);
        if (line->size() > kMaxRead) *too_long = true;
        return true;
      }
      if (!*too_long && len_ - start > kMaxRead) *too_long = true;
      if (*too_long) start = pos_ = len_;  // its rest is skipped, keep none of it
      // Move the partial line to the front and read more behind it.
      const std::size_t keep = len_ - start;
      std::memmove(buf_.get(), buf_.get() + start, keep);
      start = 0;
      pos_ = len_ = keep;
      const std::size_t n = std::fread(buf_.get() + len_, 1, kBuf - len_, f_);
      if (n == 0) {
        if (std::ferror(f_)) error_ = errno ? errno : EIO;
        pos_ = len_;
        if (*too_long) return true;
        if (keep == 0 || error_) return false;
        *line = std::string_view(buf_.get(), keep);  // last line without a line end
        return true;
      }
      len_ += n;
    }
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBuf = 1 << 16;
  std::FILE* f_;
  std::unique_ptr<char[]> buf_;
  std::size_t pos_ = 0, len_ = 0;
  int error_ = 0;
};

}  // namespace

void parse_srec(std::string_view line, SREC_LINE* rec) {
  rec->count = 0;
  rec->address = 0;
  rec->type = 0;
  // Trailing blanks and the CR of a CR LF line end are not part of the record.
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  if (end > kMaxLine) {
    rec->kind = SrecKind::TooLong;
    return;
  }
  if (line.size() < 2 || (line[0] != 'S' && line[0] != 's')) {
    rec->kind = SrecKind::NotSrec;
    return;
  }
  rec->type = line[1];
  const int alen = address_length(line[1], &rec->kind);
  if (rec->kind == SrecKind::NotSrec || rec->kind == SrecKind::Ignored) return;
  if (end < 2) end = 2;
  const std::size_t digits = end - 2;
  if (digits % 2 != 0) {
    rec->kind = SrecKind::BadDigit;
    return;
  }
  // Every pair is decoded, so that any stray character marks the record bad.
  const std::size_t pairs = digits / 2;
  std::uint8_t bytes[(kMaxLine - 2) / 2];
  const auto* p = reinterpret_cast<const unsigned char*>(line.data()) + 2;
  std::uint8_t bad = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const std::uint8_t hi = kHex[p[2 * i]], lo = kHex[p[2 * i + 1]];
    bad |= std::uint8_t(hi | lo);
    bytes[i] = std::uint8_t(hi << 4 | lo);
  }
  if (bad & 0xF0) {
    rec->kind = SrecKind::BadDigit;
    return;
  }
  // The count covers address, data and checksum; pairs past it are ignored.
  if (pairs == 0 || bytes[0] > pairs - 1 || bytes[0] < alen + 1) {
    rec->kind = SrecKind::BadCount;
    return;
  }
  std::uint32_t a = 0;
  for (int i = 1; i <= alen; ++i) a = a << 8 | bytes[i];
  rec->address = a;
  if (rec->kind == SrecKind::Data) {
    rec->count = std::uint8_t(bytes[0] - alen - 1);
    std::memcpy(rec->data.data(), bytes + 1 + alen, rec->count);
  }
}

std::string escaped(std::string_view line) {
  std::string s;
  for (char ch : line) {
    const auto c = std::uint8_t(ch);
    if (c < 0x20 || c >= 0x7F) {
      char hx[5];
      std::snprintf(hx, sizeof hx, "\\x%02X", unsigned(c));
      s += hx;
    } else {
      s += ch;
    }
  }
  return s;
}

void load_srec_file(DL_TOOL& t, const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) {
    clear_progress(t);
    sys_error(t, name, errno);
    ++t.faults;
    return;
  }
  if (load_if_elf(t, name, f, false)) return;
  LineReader lines(f);
  std::string_view line;
  bool too_long = false;
  long number = 0, data_records = 0;
  // Lines of a data record type, loaded or not: what an S5/S6 counts.
  unsigned long records = 0;
  SREC_LINE rec;
  while (!t.gave_up && lines.next(&line, &too_long)) {
    ++number;
    if (too_long) {
      rec.kind = SrecKind::TooLong;
      rec.type = 0;
    } else {
      parse_srec(line, &rec);
    }
    if (rec.type >= '1' && rec.type <= '3') ++records;
    // A record count that differs from the records read says some were
    // lost or added on the way: the load is not the file that was made.
    const bool count_wrong = rec.kind == SrecKind::Count && rec.address != records;
    const bool skipped = rec.kind == SrecKind::NotSrec || rec.kind == SrecKind::TooLong ||
                         rec.kind == SrecKind::BadDigit || rec.kind == SrecKind::BadCount;
    if (skipped || count_wrong) {
      clear_progress(t);
      ++t.faults;
    }
    switch (rec.kind) {
      case SrecKind::Data:
        send_block(t, kCmdData, offset_address(t, rec.address), std::span(rec.data.data(), rec.count));
        ++data_records;
        break;
      case SrecKind::Start:
        t.start = rec.address;
        break;
      case SrecKind::Count:
        if (count_wrong)
          std::fprintf(t.err, "Warning: %s line %ld: record count %lu, but %lu data records read\n", name, number,
                       (unsigned long)rec.address, records);
        break;
      case SrecKind::Ignored:
        break;
      case SrecKind::NotSrec: {
        std::string_view shown = line;
        if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
        // The line goes to a terminal: its control bytes are shown, not obeyed.
        std::fprintf(t.err, "Warning: %s is not an S-record (discarded)\n", escaped(shown).c_str());
        break;
      }
      case SrecKind::TooLong:
        std::fprintf(t.err, "Warning: %s line %ld: record longer than %zu characters (discarded)\n", name, number,
                     kMaxLine);
        break;
      case SrecKind::BadDigit:
        std::fprintf(t.err, "Warning: %s line %ld: bad hex digits in S-record (discarded)\n", name, number);
        break;
      case SrecKind::BadCount:
        std::fprintf(t.err, "Warning: %s line %ld: byte count does not fit the S-record (discarded)\n", name,
                     number);
        break;
    }
  }
  if (lines.error()) {
    clear_progress(t);
    sys_error(t, "read", lines.error());
    ++t.faults;
  } else if (data_records == 0 && !t.gave_up) {
    clear_progress(t);
    std::fprintf(t.err, "Warning: %s holds no S-record data (nothing loaded)\n", name);
    ++t.faults;
  }
  send_closing(t, t.start);
  std::fclose(f);
}

}  // namespace download
