// Host file services for the board's software: open, read, write, scan and
// close host files, write data as hex text, and compare received data with
// a reference file, reporting mismatches in the error log. Each request is
// served and confirmed in place; the dispatcher sends the confirmation back.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "host/format.h"
#include "host/host.h"
#include "host/mng/confine.h"
#include "host/mng/decoders.h"
#include "host/mng/modules.h"

namespace host {

namespace {

// Carries out file requests on behalf of the board, keeping the opened streams in one table keyed
// by handle. Control enters at mng_request, which converts the request header, looks up the handle
// and passes the message to the worker for its type. Workers take their arguments from the
// message's parameter bytes, and those that send data back write it over the same bytes, so
// arguments must be read out first. Their return value becomes the confirmation's status. The
// table and the line and compare buffers are static and unlocked, so requests must be served one
// at a time.
constexpr std::uint16_t kReqOpenRw = 0x7003;
constexpr std::uint16_t kReqOpenR = 0x7004;
constexpr std::uint16_t kReqOpenW = 0x7005;
constexpr std::uint16_t kReqClose = 0x7006;
constexpr std::uint16_t kReqRewind = 0x7007;
constexpr std::uint16_t kReqRead = 0x7008;
constexpr std::uint16_t kReqWrite = 0x7009;
constexpr std::uint16_t kReqLine = 0x700A;
constexpr std::uint16_t kReqScan = 0x700B;
constexpr std::uint16_t kReqCompare = 0x700C;
constexpr std::uint16_t kReqPrint = 0x700D;
constexpr std::uint16_t kReqHex = 0x700E;

// Status of a line request that found no further line, distinct from the 1 that reports a failure.
constexpr std::uint8_t kStatusEof = 0x10;
constexpr int kLineBytes = 80;

// Erasing a table entry runs this, so removing a handle is what closes its file.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Every file opened for the board, by handle. Handles count up from 1 and
// skip 0 and any handle still open, so none is reused while its file is.
struct FileTable {
  std::map<std::uint32_t, FilePtr> open;
  std::uint32_t next = 1;
};
FileTable& files() {
  static FileTable t;
  return t;
}

// Overwritten by each read_line call; its text must be copied out before the next one.
char line_buf[kLineBytes];
// The compare buffer: an FW_INFO header and the file data, as large as any request.
alignas(4) std::uint8_t cmp_buf[kFwHead + kPacketData];

// The format attribute lets the compiler check the arguments against the format string. Without an
// error log the message is dropped.
void warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* fmt, ...) {
  if (!err_file) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(err_file, fmt, ap);
  va_end(ap);
  std::fflush(err_file);
}

// A view onto the message itself, not a copy. Its multi-byte fields are in host order only between
// the two swapFWINFO calls of mng_request.
FW_INFO* fw_of(MSG* m) { return reinterpret_cast<FW_INFO*>(params(m)); }

// Data bytes after the FW_INFO header that the request really carries.
int fw_count(const MSG* m) {
  // With 25 valid bytes, 25 - 9 leaves 16 data bytes; a message shorter than the header gives 0
  // instead of a negative count.
  int n = msg_valid(m) - kFwHead;
  return n > 0 ? n : 0;
}

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

// Opens the file named in the parameters and replies with its 4-byte handle. On failure the handle
// is 0, the status 1 and err_info holds the errno value.
int open_file(MSG* m, const char* mode) {
  std::uint8_t* p = params(m);
  // The name is copied because the handle later overwrites the start of the same bytes; strnlen
  // keeps a name without a NUL inside the message.
  const std::string name(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), std::size_t(msg_room(m))));
  const unsigned type = m->hdr.type;
  int r = 0;
  std::uint32_t handle = 0;
  FileTable& t = files();
  std::FILE* f = nullptr;
  int err = 0, fd = -1;
  if (t.open.size() >= std::size_t(kMaxBoardFiles)) {
    err = EMFILE;
    warn("Warning: file request %x (%s) refused: %d files are open for the board\n", type, printable(name).c_str(),
         kMaxBoardFiles);
  } else if (Refusal why; (fd = open_beneath(name.c_str(), mode, &why)) < 0) {
    // Saved at once, since formatting and logging the warning may change errno.
    err = errno;
    const std::string shown = printable(name);
    switch (why) {
      case Refusal::Outside:
        warn("Warning: file request %x (%s) refused: outside the files root %s\n", type, shown.c_str(),
             files_root_name().c_str());
        break;
      case Refusal::NotRegular:
        warn("Warning: file request %x (%s) refused: not a regular file\n", type, shown.c_str());
        break;
      case Refusal::HostFile:
        warn("Warning: file request %x (%s) refused: one of the host's own files\n", type, shown.c_str());
        break;
      case Refusal::DotName:
        warn("Warning: file request %x (%s) refused: a name beginning with a dot\n", type, shown.c_str());
        break;
      case Refusal::None:
        break;
    }
  } else if (!(f = ::fdopen(fd, mode))) {
    err = errno;
    ::close(fd);
  }
  if (!f) {
    r = 1;
    m->hdr.err_info = std::uint32_t(err);
  } else {
    std::setvbuf(f, nullptr, _IONBF, 0);  // everything written reaches the file at once
    // The counter wraps after 0xFFFFFFFF, hence the tests for 0 and for handles still open. The
    // loop ends because the table size is limited above.
    do handle = t.next++;
    while (handle == 0 || t.open.count(handle));
    t.open.emplace(handle, FilePtr(f));
  }
  put_be32(p, handle);
  m->len = 4;
  return r;
}

// The count of a read or scan request, capped to what the reply can hold.
int reply_count(MSG* m, const char* what) {
  // The count follows the 4-byte handle. It is compared unsigned, so 0x80000000 is capped to the
  // room rather than turning into a negative int.
  const std::uint32_t want = be32(params(m) + 4);
  const int room = msg_room(m);
  if (want > std::uint32_t(room)) {
    warn("Warning: %s count %u capped to %d\n", what, unsigned(want), room);
    return room;
  }
  return int(want);
}

// Reads up to the requested count; a short or empty result at end of file is still status 0, and
// the reply length tells how much came.
int read_bytes(MSG* m, std::FILE* f) {
  // Must come before the first fread, which overwrites the count in the parameters.
  const int want = reply_count(m, "read");
  std::uint8_t* p = params(m);
  int got = 0, r = 0;
  while (got < want) {
    std::size_t k = std::fread(p + got, 1, std::size_t(want - got), f);
    if (k == 0) {
      if (std::ferror(f)) r = 1;
      // Clearing the end-of-file mark lets a later read find data appended meanwhile.
      std::clearerr(f);
      break;
    }
    got += int(k);
  }
  m->len = std::uint16_t(got);
  return r;
}

// A write the file took only in part (a full disk) failed: status 1 and
// the system's error in err_info, never a confirmation of data that is not
// there. The file keeps what it took.
int write_failed(MSG* m, std::FILE* f) {
  // Callers zero errno before writing, so a 0 here means the library gave no reason, and EIO
  // stands in for it.
  m->hdr.err_info = std::uint32_t(errno ? errno : EIO);
  std::clearerr(f);
  return 1;
}

int write_bytes(MSG* m, std::FILE* f) {
  const int n = fw_count(m);
  // The confirmation carries just the header back, without the data. A request with no data bytes
  // fails with status 1.
  m->len = kFwHead;
  if (n == 0) return 1;
  errno = 0;
  if (std::fwrite(fw_data(fw_of(m)), 1, std::size_t(n), f) != std::size_t(n) || std::fflush(f) != 0)
    return write_failed(m, f);
  return 0;
}

// Reads one line of at most 79 characters; a comment line is skipped whole.
bool read_line(std::FILE* f) {
  if (!std::fgets(line_buf, sizeof line_buf, f)) return false;
  if (line_buf[0] == '#' && !std::strchr(line_buf, '\n')) {
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n') {
    }
  }
  return true;
}

// Returns the next line that does not start with '#', cut at a later '#' or at the line end. The
// reply length includes the NUL, so "ab # note" gives "ab " and length 4, and a blank line gives
// length 1.
int read_text_line(MSG* m, std::FILE* f) {
  do {
    if (!read_line(f)) return kStatusEof;
  } while (line_buf[0] == '#');
  char* text = reinterpret_cast<char*>(params(m));
  std::memcpy(text, line_buf, sizeof line_buf);
  text[kLineBytes - 1] = '\0';
  if (char* c = std::strchr(text, '#')) *c = '\0';
  text[std::strcspn(text, "\r\n")] = '\0';
  m->len = std::uint16_t(std::strlen(text) + 1);
  return 0;
}

}  // namespace

// Used in both directions: the same exchange of bytes takes the header to host order and back. The
// one-byte flags need none.
void swapFWINFO(FW_INFO* f) {
  swaplong(&f->fid);
  swapshort(&f->par1);
  swapshort(&f->par2);
}

// Gives null for 0 or a handle not in the table. The table keeps ownership, so the stream must not
// be closed by the caller or used after its handle is erased.
std::FILE* mng_file(std::uint32_t handle) {
  if (handle == 0) return nullptr;
  auto& open = files().open;
  auto it = open.find(handle);
  return it == open.end() ? nullptr : it->second.get();
}

void mng_files_close() {
  // Numbering restarts at 1, so handles given out earlier must not be used after this call.
  files().open.clear();
  files().next = 1;
}

// Prints one row of at most 16 bytes: address, hex in pairs, then text with a dot for unprintable
// bytes. Missing bytes are filled with blanks, so the text column of a short last row still lines
// up.
void mng_fprthex(std::FILE* f, const unsigned char* line, int length, long address) {
  if (length <= 0) return;
  std::fprintf(f, "%.8lx:   ", address);
  for (int i = 0; i < 16; ++i) {
    if (i < length)
      std::fprintf(f, i & 1 ? "%.2x " : "%.2x", line[i]);
    else
      std::fputs(i & 1 ? "   " : "  ", f);
  }
  std::fputs("    ", f);
  for (int i = 0; i < length && i < 16; ++i) std::fputc(line[i] >= 32 && line[i] <= 126 ? line[i] : '.', f);
  std::fputc('\n', f);
}

namespace {
// Needs err_file to be open, which mng_mismatch checks first. 20 bytes make a row of 16 at address
// 0 and a row of 4 at 10 hex.
void dump(const std::uint8_t* data, int len) {
  for (int off = 0; off < len; off += 16) mng_fprthex(err_file, data + off, len - off < 16 ? len - off : 16, off);
}
}  // namespace

void mng_mismatch(const char* what, int rx_len, FW_INFO* rx, int fl_len, FW_INFO* fl, int offset) {
  if (!err_file) return;
  std::fputs("------ mismatch ------\n", err_file);
  // An offset of -1 means the difference has no position, as when the file goes on after the last
  // expected byte.
  if (offset == -1)
    std::fprintf(err_file, "loop %x \tseq %x", unsigned(rx->par1), unsigned(rx->par2));
  else
    std::fprintf(err_file, "loop %x \tseq %x \toffset %x ", unsigned(rx->par1), unsigned(rx->par2), unsigned(offset));
  std::fprintf(err_file, ": %s\n", what);
  std::fprintf(err_file, "\nreceived data (length %x):\n", unsigned(rx_len));
  dump(fw_data(rx), rx_len);
  std::fprintf(err_file, "\ndata in file (length %x):\n", unsigned(fl_len));
  dump(fw_data(fl), fl_len);
  std::fputc('\n', err_file);
  std::fflush(err_file);
}

// Compares the data with the file from its current position, which moves on, so successive
// requests walk through the file. On a mismatch err_info tells where: the bytes read if the file
// ended early, the index of the first difference, or 0xFFFFFFFF if the file should have ended.
// With 128 bytes received and 100 left in the file, it is 100.
int mng_fwrite_cmp(MSG* m) {
  FW_INFO* rx = fw_of(m);
  auto* fl = reinterpret_cast<FW_INFO*>(cmp_buf);
  // The file side borrows the received header, so both records have the same layout for
  // mng_mismatch.
  std::memcpy(fl, rx, kFwHead);
  std::uint8_t* file_data = fw_data(fl);
  const int n = fw_count(m);
  int r = 0;
  m->hdr.err_info = 0;
  std::FILE* f = mng_file(rx->fid);
  if (!f) {
    r = 1;
  } else {
    int got = 0;
    while (got < n) {
      std::size_t k = std::fread(file_data + got, 1, std::size_t(n - got), f);
      if (k == 0) break;
      got += int(k);
    }
    if (got < n) {
      std::clearerr(f);
      m->hdr.err_info = std::uint32_t(got);
      mng_mismatch("EOF too soon", n, rx, got, fl, got);
      r = 1;
    } else if (int i = int(std::mismatch(fw_data(rx), fw_data(rx) + n, file_data).first - fw_data(rx)); i < n) {
      m->hdr.err_info = std::uint32_t(i);
      mng_mismatch("Bad data", n, rx, n, fl, i);
      r = 1;
    } else if (rx->flags & 1) {
      // Bit 0 of flags asks that the file end here, which only an attempt to read one more byte
      // can show. The byte may overwrite the buffer because the comparison is already done.
      if (std::fread(file_data, 1, 1, f) == 1) {
        m->hdr.err_info = 0xFFFFFFFFu;
        mng_mismatch("EOF expected", n, rx, 1, fl, -1);
        r = 1;
      } else {
        std::clearerr(f);
      }
    }
  }
  m->len = kFwHead;
  return r;
}

// Reads hex numbers separated by white space into one byte each, keeping the low 8 bits: "1ff" is
// stored as ff. End of file or text that is not hex stops the scan with status 0, and the length
// gives the bytes stored.
int mng_fscanf(MSG* m) {
  std::FILE* f = mng_file(be32(params(m)));
  if (!f) return 1;
  const int want = reply_count(m, "scan");
  std::uint8_t* p = params(m);
  int got = 0;
  while (got < want) {
    unsigned v;
    if (std::fscanf(f, "%x", &v) != 1) {
      std::clearerr(f);
      break;
    }
    p[got++] = std::uint8_t(v);
  }
  m->len = std::uint16_t(got);
  return 0;
}

int mng_fprintf(MSG* m) {
  FW_INFO* fw = fw_of(m);
  std::FILE* f = mng_file(fw->fid);
  if (!f) return 0;
  const char* text = reinterpret_cast<const char*>(fw_data(fw));
  int want = msg_valid(m) - (kFwHead + 1);  // the announced length, NUL excluded
  if (want < 0) want = 0;
  // Bounded by the room behind the header, since the text may lack its NUL. A length of 15
  // announces 5 characters: an earlier NUL shortens the output, and a longer text is cut to 5.
  int n = int(strnlen(text, std::size_t(msg_room(m) - kFwHead)));
  if (n < want) {
    warn("Warning: string too short (%s)\n", printable({text, std::size_t(n)}).c_str());
  } else if (n > want) {
    n = want;
    warn("Warning: string too long (%s)\n", printable({text, std::size_t(n)}).c_str());
  }
  errno = 0;
  // Written as plain data, so a percent sign in the board's text is not taken as a format.
  if (std::fwrite(text, 1, std::size_t(n), f) != std::size_t(n) || std::fflush(f) != 0) return write_failed(m, f);
  return 0;
}

int mng_fbin2hex(MSG* m) {
  FW_INFO* fw = fw_of(m);
  std::FILE* f = mng_file(fw->fid);
  if (!f) return 0;
  const std::uint8_t* d = fw_data(fw);
  const int n = fw_count(m);
  errno = 0;
  // Results of the single prints are not checked; the stream's error flag stays set and is tested
  // after the flush.
  for (int i = 0; i < n; ++i) std::fprintf(f, i % 16 == 15 ? "%.2x\n" : "%.2x ", d[i]);
  std::fputc('\n', f);
  if (std::fflush(f) != 0 || std::ferror(f)) return write_failed(m, f);
  return 0;
}

// Returns 0 whatever happens; the outcome travels in the status byte. A type with no case below is
// confirmed with status 0.
int mng_request(MSG* m) {
  const int module = m->hdr.dst & 0x7F;
  const std::uint16_t type = m->hdr.type;
  int r = 0;
  const bool fw_request = type == kReqWrite || type == kReqCompare || type == kReqPrint || type == kReqHex;
  // Relies on the codes from close to hex being consecutive; the open codes lie below them and
  // carry a name instead of a handle.
  const bool handle_request = type >= kReqClose && type <= kReqHex;
  // Must precede the handle lookup, which reads fid in host order; the other requests have their
  // handle decoded from the raw bytes.
  if (fw_request) swapFWINFO(fw_of(m));
  const std::uint32_t handle = fw_request ? fw_of(m)->fid : be32(params(m));
  std::FILE* f = handle_request ? mng_file(handle) : nullptr;
  if (handle_request && !f) {
    // A handle the host never gave out (or already closed): nothing is touched.
    warn("Warning: file request %x names unknown handle %x\n", unsigned(type), unsigned(handle));
    r = 1;
  } else {
    switch (type) {
      case kReqOpenRw: r = open_file(m, "r+"); break;
      case kReqOpenR: r = open_file(m, "r"); break;
      case kReqOpenW: r = open_file(m, "w"); break;
      case kReqClose: files().open.erase(handle); break;
      case kReqRewind: std::rewind(f); break;
      case kReqRead: r = read_bytes(m, f); break;
      case kReqWrite: r = write_bytes(m, f); break;
      case kReqLine: r = read_text_line(m, f); break;
      case kReqScan: r = mng_fscanf(m); break;
      case kReqCompare: r = mng_fwrite_cmp(m); break;
      case kReqPrint: r = mng_fprintf(m); break;
      case kReqHex: r = mng_fbin2hex(m); break;
      default: break;
    }
  }
  // The header goes back in board order, as every record on the link.
  if (fw_request) swapFWINFO(fw_of(m));
  m->hdr.status = std::uint8_t(r);
  conf_msg(m, module);
  return 0;
}

}  // namespace host
