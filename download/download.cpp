// Load blocks, the send-only byte handshake and the command line shared by
// srload and binload.
#include "download/download.h"

#include <cstring>

#include "platform/ports.h"

namespace download {
namespace {

// Hex digits only; value must not exceed limit.
int parse_hex(const char* arg, std::uint32_t limit, std::uint32_t* value) {
  if (!arg || !*arg) return -1;
  std::uint64_t v = 0;
  for (const char* p = arg; *p; ++p) {
    const int d = hex_value(*p);
    if (d > 15) return -1;
    v = v << 4 | std::uint64_t(d);
    if (v > limit) return -1;
  }
  *value = std::uint32_t(v);
  return 0;
}

// Waits until the board's acknowledge reads as want; never gives up.
void wait_ack(DL_TOOL& t, bool want, const char* stuck) {
  for (;;) {
    for (long i = 0; i < kAckTests; ++i)
      if (bool(platform::inportb(t.base) & kStsAck) == want) return;
    std::fputs("Warning: Communication failure", t.err);
    std::fputs(stuck, t.err);
  }
}

}  // namespace

std::array<std::uint8_t, 12> encode(const LOAD_HDR& h) {
  std::array<std::uint8_t, 12> b{};
  const std::uint32_t f[3] = {h.cmd, h.address, h.count};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) b[std::size_t(i * 4 + k)] = std::uint8_t(f[i] >> (24 - 8 * k));
  return b;
}

int parse_board(const char* arg, std::uint16_t* base, int* zeb) {
  std::uint32_t v = 0;
  // The card sits in the 16-bit port space; a larger value would silently
  // address another card.
  if (parse_hex(arg, 0xFFFF, &v) != 0) return -1;
  *zeb = int(v & 7);
  *base = std::uint16_t(v & ~7u);
  return 0;
}

int parse_hex32(const char* arg, std::uint32_t* value) { return parse_hex(arg, 0xFFFFFFFFu, value); }

void sys_error(DL_TOOL& t, const char* what, int errnum) {
  std::fprintf(t.err, "%s: %s\n", what, std::strerror(errnum));
}

std::uint32_t offset_address(const DL_TOOL& t, std::uint32_t address) {
  return t.subtract ? address - t.offset : address + t.offset;
}

void select_board(DL_TOOL& t) {
  t.control = std::uint8_t(t.zeb << 4);
  platform::outportb(t.base, t.control);
}

void send_byte(DL_TOOL& t, std::uint8_t b) {
  const auto base = t.base;
  platform::outportb(std::uint16_t(base + 1), b);
  platform::outportb(base, t.control);
  platform::busy_wait(10);
  t.control |= kCtlStrobe;
  platform::outportb(base, t.control);
  platform::busy_wait(10);
  wait_ack(t, true, "ACK stuck low\n");
  t.control &= std::uint8_t(~kCtlStrobe);
  platform::outportb(base, t.control);
  platform::busy_wait(10);
  wait_ack(t, false, "ACK stuck high\n");
}

void send_block(DL_TOOL& t, std::uint32_t cmd, std::uint32_t address, std::span<const std::uint8_t> data) {
  const auto h = encode(LOAD_HDR{cmd, address, std::uint32_t(data.size())});
  for (std::uint8_t b : h) send_byte(t, b);
  for (std::uint8_t b : data) send_byte(t, b);
}

void send_closing(DL_TOOL& t, std::uint32_t address) {
  send_block(t, t.go ? kCmdStart : kCmdDone, offset_address(t, address), {});
}

int tool_main(int argc, char** argv, LoadFile load_file, const char* help, platform::SimFactory make_sim,
              std::FILE* out, std::FILE* err) {
  const char* prog = argc > 0 ? argv[0] : "download";
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(out, "Usage: %s [-g] file... [-add hex] [-sub hex] ... board\n%s", prog, help);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    const char* slash = std::strrchr(prog, '/');
    std::fprintf(out, "%s (TERNA host suite) 1.0\n", slash ? slash + 1 : prog);
    return 0;
  }
  if (argc < 3) {
    std::fprintf(out, "Usage: %s [-g] file board\n", prog);
    return 1;
  }
  DL_TOOL t;
  t.out = out;
  t.err = err;
  const char* board = argv[argc - 1];
  if (parse_board(board, &t.base, &t.zeb) != 0) {
    std::fprintf(err, "Bad target address: %s\n", board);
    return 1;
  }
  if (platform::ports_open(make_sim) != 0) return 1;
  select_board(t);
  int i = 1;
  if (std::strcmp(argv[1], "-g") == 0) {
    t.go = true;
    i = 2;
  }
  for (; i < argc - 1; ++i) {
    const bool add = std::strcmp(argv[i], "-add") == 0;
    if (add || std::strcmp(argv[i], "-sub") == 0) {
      if (i + 1 >= argc - 1) {
        std::fprintf(out, "Usage: %s [-g] file board\n", prog);
        return 1;
      }
      // A mistyped offset would load everything after it at a wrong address.
      if (parse_hex32(argv[++i], &t.offset) != 0) {
        std::fprintf(err, "Bad offset: %s\n", argv[i]);
        return 1;
      }
      t.subtract = !add;
      continue;
    }
    load_file(t, argv[i]);
  }
  std::fflush(out);
  return 0;
}

}  // namespace download
