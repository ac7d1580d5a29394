// Packet framing between host and board: the packet header PMSG and the one
// packet buffer, management messages (HDR, MSG), receiving and sending
// packets, the dispatch of management messages to their decoders, replies,
// confirmations and host-originated messages, and the byte-order routines.
// Every 16/32-bit field travels most significant byte first; records are
// converted in place right after receipt and right before sending.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

constexpr std::uint16_t kCodeConsolePoll = 0x0100;
constexpr std::uint16_t kCodeConsoleData = 0x0200;
constexpr int kPacketData = 1026;  // data bytes the packet buffer holds
constexpr std::uint8_t kStructMark = 0xA6;  // first byte of a structure record

#pragma pack(push, 1)
struct PMSG {
  std::uint16_t code;
  std::uint16_t len;
  std::uint8_t data[kPacketData];
};
static_assert(sizeof(PMSG) == 4 + kPacketData);
static_assert(offsetof(PMSG, len) == 2 && offsetof(PMSG, data) == 4);

struct HDR {
  std::uint16_t type;
  std::uint16_t id;
  std::uint8_t src;
  std::uint8_t dst;
  std::uint16_t rsp_req;
  std::uint8_t class_;  // "class" on the board
  std::uint8_t status;
  std::uint32_t err_info;
  std::uint32_t next;
};
static_assert(sizeof(HDR) == 18);
static_assert(offsetof(HDR, dst) == 5 && offsetof(HDR, rsp_req) == 6 && offsetof(HDR, class_) == 8 &&
              offsetof(HDR, err_info) == 10 && offsetof(HDR, next) == 14);

constexpr int kParamBytes = 320;  // 80 32-bit words
struct MSG {
  HDR hdr;
  std::uint16_t len;
  std::uint8_t param[kParamBytes];
};
static_assert(sizeof(MSG) == 340 && offsetof(MSG, len) == 18 && offsetof(MSG, param) == 20);
#pragma pack(pop)

constexpr int kMsgHeadBytes = 20;  // HDR + len

extern PMSG buffer;
extern PMSG* pmsg;

int read_msg(int k);
// A transfer to or from board k failed: when its link went away, the link
// is marked down (with its reason in vexil.err, once), so that the passes
// after the failure stay quiet.
void note_link_lost(int k);
void send_msg(int code, int len, char* data);
void treat_mng_msg();
void handle_mng_msg(HDR* h);
void conf_msg(MSG* m, int dst);
int mng_send(int module, MSG* m);
void fatal(const char* file, int line, const char* fmt, int p);

// Byte order: reverse 2 or 4 bytes in place.
void swapshort(void* p);
void swaplong(void* p);
void swapPMSG(PMSG* p);
void swapHDR(HDR* h);

// Big-endian loads and stores for fields read straight from board bytes.
inline std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

}  // namespace host
