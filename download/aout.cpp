// binload's file loader: an a.out image (32-byte big-endian header) sent in
// blocks of at most 8192 bytes from the entry address on, then its closing
// block at the entry address.
#include <algorithm>
#include <cerrno>

#include "download/download.h"

namespace download {
namespace {

constexpr std::size_t kHeader = 32;
constexpr std::size_t kBlock = 8192;
constexpr std::uint16_t kOMagic = 0407;
constexpr std::uint16_t kNMagic = 0410;
constexpr std::uint16_t kZMagic = 0413;  // the header is part of the text

std::uint32_t get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

void load_aout_file(DL_TOOL& t, const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) {
    sys_error(t, name, errno);
    ++t.faults;
    return;
  }
  if (load_if_elf(t, name, f, true)) return;
  std::uint8_t h[kHeader] = {};
  const std::size_t got = std::fread(h, 1, kHeader, f);
  const int read_error = std::ferror(f) ? errno : 0;
  const std::uint16_t magic = std::uint16_t(h[2] << 8 | h[3]);
  if (got >= 4 && magic != kOMagic && magic != kNMagic && magic != kZMagic) {
    std::fprintf(t.out, "bad magic (0%o)\n", unsigned(magic));
    ++t.faults;
    std::fclose(f);
    return;
  }
  if (got < kHeader) {
    // No entry address: the load is closed but nothing is started.
    if (read_error) sys_error(t, "read", read_error);
    std::fprintf(t.err, "%s: a.out header cut short (%zu of %zu bytes), nothing loaded\n", name, got, kHeader);
    ++t.faults;
    const bool go = t.go;
    t.go = false;
    send_closing(t, 0);
    t.go = go;
    std::fclose(f);
    return;
  }
  const std::uint32_t text = get32(h + 4), data = get32(h + 8), entry = get32(h + 20);
  // 64-bit sums: sizes near 2^32 neither wrap nor go negative.
  std::int64_t size = std::int64_t(text) + data - (magic == kZMagic ? std::int64_t(kHeader) : 0);
  size = std::max<std::int64_t>(size, 0);

  std::uint32_t address = offset_address(t, entry);
  std::int64_t sent = 0;
  std::uint8_t chunk[kBlock];
  if (size == 0) {
    std::fprintf(t.err, "%s: the image is empty (nothing loaded)\n", name);
    ++t.faults;
  }
  while (sent < size && !t.gave_up) {
    const std::size_t want = std::size_t(std::min<std::int64_t>(std::int64_t(kBlock), size - sent));
    const std::size_t n = std::fread(chunk, 1, want, f);
    if (n == 0) {
      if (std::ferror(f))
        sys_error(t, "read", errno ? errno : EIO);
      else if (std::feof(f))
        std::fprintf(t.err, "%s: image ends after %lld of %lld bytes\n", name, (long long)sent, (long long)size);
      else
        std::fprintf(t.err, "%s: read returned no data after %lld of %lld bytes\n", name, (long long)sent,
                     (long long)size);
      ++t.faults;
      break;
    }
    if (!send_block(t, kCmdData, address, std::span(chunk, n))) break;
    std::fputc('.', t.out);
    if (std::fflush(t.out) != 0 && !t.out_errno) t.out_errno = errno;
    address += std::uint32_t(n);
    sent += std::int64_t(n);
  }
  std::fputc('\n', t.out);
  send_closing(t, entry);
  std::fclose(f);
}

}  // namespace download
