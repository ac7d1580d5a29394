// Records carried in trace messages and file requests from the board, laid
// out byte for byte as they travel, and their byte-order converters. Every
// multi-byte field arrives most significant byte first and is converted in
// place by the routine named for the record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "host/mng.h"

namespace host {

#pragma pack(push, 1)

// One trace event (parameters of a type-2 or type-3 trace message).
constexpr int kEvDataBytes = 32;
struct EVENT_INFO {
  std::uint8_t src;
  std::uint8_t dst;
  std::uint16_t id;
  std::uint16_t type;
  std::uint16_t status;
  std::uint32_t time;
  std::uint32_t par;
  std::uint16_t data_length;
  std::uint8_t data[kEvDataBytes];
};
static_assert(sizeof(EVENT_INFO) == 50);
static_assert(offsetof(EVENT_INFO, id) == 2 && offsetof(EVENT_INFO, type) == 4 &&
              offsetof(EVENT_INFO, status) == 6 && offsetof(EVENT_INFO, time) == 8 &&
              offsetof(EVENT_INFO, par) == 12 && offsetof(EVENT_INFO, data_length) == 16 &&
              offsetof(EVENT_INFO, data) == 18);

struct DMA_INFO {
  std::uint32_t source;
  std::uint32_t dest;
  std::uint32_t count;
};
static_assert(sizeof(DMA_INFO) == 12 && offsetof(DMA_INFO, dest) == 4 && offsetof(DMA_INFO, count) == 8);

// A fatal error of the board's software; fmt runs on past its two declared
// bytes up to its NUL, within the message.
constexpr int kFatalFileBytes = 80;
struct FATAL_INFO {
  char file[kFatalFileBytes];
  std::uint32_t line;
  std::uint32_t time;
  std::uint32_t p;
  char fmt[2];
};
static_assert(offsetof(FATAL_INFO, line) == 80 && offsetof(FATAL_INFO, time) == 84 &&
              offsetof(FATAL_INFO, p) == 88 && offsetof(FATAL_INFO, fmt) == 92);

// Header of the write, compare, print and hex-text requests; the data follow it.
struct FW_INFO {
  std::uint32_t fid;
  std::uint16_t par1;
  std::uint16_t par2;
  std::uint8_t flags;
};
static_assert(sizeof(FW_INFO) == 9 && offsetof(FW_INFO, par1) == 4 && offsetof(FW_INFO, par2) == 6 &&
              offsetof(FW_INFO, flags) == 8);
constexpr int kFwHead = int(sizeof(FW_INFO));
inline std::uint8_t* fw_data(FW_INFO* f) { return reinterpret_cast<std::uint8_t*>(f) + kFwHead; }

// X.25 facilities of a call request or confirmation, at EVENT_INFO.data.
constexpr int kX25AddrBytes = 18;
constexpr int kX25NuiBytes = 18;
constexpr int kX25RpoaWords = 4;
constexpr int kX25OthersBytes = 30;
constexpr int kX25UserDataBytes = 128;
struct X25_CALL_FACILS {
  std::uint16_t facilities;
  std::uint16_t cug_sel;
  std::uint16_t cug_outg_acc;
  std::uint16_t rpoa[kX25RpoaWords];
  std::uint16_t t_delay;
  std::uint16_t bilateral_cug;
  std::uint16_t user_data_len;
  std::uint8_t calling_pckt_sz;
  std::uint8_t called_pckt_sz;
  std::uint8_t calling_w_sz;
  std::uint8_t called_w_sz;
  std::uint8_t calling_throput;
  std::uint8_t called_throput;
  std::uint8_t fast_rest;
  std::uint8_t nui_len;
  std::uint8_t nui[kX25NuiBytes];
  std::uint8_t rpoa_len;
  std::uint8_t call_redef_res;
  char alternate_addr[kX25AddrBytes];
  std::uint8_t cline_add_mod_not;
  char called_addr[kX25AddrBytes];
  char calling_addr[kX25AddrBytes];
  std::uint8_t others_len;
  std::uint8_t others[kX25OthersBytes];
  std::uint8_t user_data[kX25UserDataBytes];
};
static_assert(sizeof(X25_CALL_FACILS) == 262);
static_assert(offsetof(X25_CALL_FACILS, rpoa) == 6 && offsetof(X25_CALL_FACILS, t_delay) == 14 &&
              offsetof(X25_CALL_FACILS, user_data_len) == 18 && offsetof(X25_CALL_FACILS, calling_pckt_sz) == 20 &&
              offsetof(X25_CALL_FACILS, nui_len) == 27 && offsetof(X25_CALL_FACILS, nui) == 28 &&
              offsetof(X25_CALL_FACILS, rpoa_len) == 46 && offsetof(X25_CALL_FACILS, alternate_addr) == 48 &&
              offsetof(X25_CALL_FACILS, cline_add_mod_not) == 66 && offsetof(X25_CALL_FACILS, called_addr) == 67 &&
              offsetof(X25_CALL_FACILS, calling_addr) == 85 && offsetof(X25_CALL_FACILS, others_len) == 103 &&
              offsetof(X25_CALL_FACILS, others) == 104 && offsetof(X25_CALL_FACILS, user_data) == 134);

constexpr int kX25ChargeBytes = 24;
struct X25_CLR_FACILS {
  std::uint16_t facilities;
  std::uint16_t user_data_len;
  std::uint8_t charging_info_rcv;
  std::uint8_t mn_info_len;
  std::uint8_t sc_info_len;
  std::uint8_t cd_info_len;
  std::uint8_t nm_info[kX25ChargeBytes];
  std::uint8_t sc_info[kX25ChargeBytes];
  std::uint8_t cd_info[kX25ChargeBytes];
  std::uint8_t call_def_res;
  char alternate_addr[kX25AddrBytes];
  std::uint8_t cline_add_mod_not;
  char called_addr[kX25AddrBytes];
  char calling_addr[kX25AddrBytes];
  std::uint8_t others_len;
  std::uint8_t others[kX25OthersBytes];
  std::uint8_t user_data[kX25UserDataBytes];
  std::uint8_t cause;
  std::uint8_t diagnostic;
};
static_assert(sizeof(X25_CLR_FACILS) == 297);
static_assert(offsetof(X25_CLR_FACILS, charging_info_rcv) == 4 && offsetof(X25_CLR_FACILS, nm_info) == 8 &&
              offsetof(X25_CLR_FACILS, sc_info) == 32 && offsetof(X25_CLR_FACILS, cd_info) == 56 &&
              offsetof(X25_CLR_FACILS, call_def_res) == 80 && offsetof(X25_CLR_FACILS, alternate_addr) == 81 &&
              offsetof(X25_CLR_FACILS, cline_add_mod_not) == 99 && offsetof(X25_CLR_FACILS, called_addr) == 100 &&
              offsetof(X25_CLR_FACILS, calling_addr) == 118 && offsetof(X25_CLR_FACILS, others_len) == 136 &&
              offsetof(X25_CLR_FACILS, others) == 137 && offsetof(X25_CLR_FACILS, user_data) == 167 &&
              offsetof(X25_CLR_FACILS, cause) == 295 && offsetof(X25_CLR_FACILS, diagnostic) == 296);

// On-line registration. Never converted: its two 16-bit fields are read
// with the first byte on the link as the low byte (le16 below).
constexpr int kX25ChanRangeBytes = 14;
struct ONLINE_REG {
  std::uint8_t facilities;
  std::uint8_t vc_in_p1_facils;
  std::uint8_t any_time_facils[2];
  std::uint8_t facils_available[2];
  std::uint8_t non_neg_facils;
  std::uint8_t def_trpt_class_dte;
  std::uint8_t def_trpt_class_dce;
  std::uint8_t def_pckt_sz_dte;
  std::uint8_t def_pckt_sz_dce;
  std::uint8_t def_w_sz_dte;
  std::uint8_t def_w_sz_dce;
  std::uint8_t chan_type_range[kX25ChanRangeBytes];
  std::uint8_t cause;
  std::uint8_t diag;
};
static_assert(sizeof(ONLINE_REG) == 29);
static_assert(offsetof(ONLINE_REG, any_time_facils) == 2 && offsetof(ONLINE_REG, facils_available) == 4 &&
              offsetof(ONLINE_REG, non_neg_facils) == 6 && offsetof(ONLINE_REG, def_w_sz_dce) == 12 &&
              offsetof(ONLINE_REG, chan_type_range) == 13 && offsetof(ONLINE_REG, cause) == 27 &&
              offsetof(ONLINE_REG, diag) == 28);

#pragma pack(pop)

// Offset of EVENT_INFO.data in the parameters: the facility blocks start there.
constexpr int kEvDataOffset = int(offsetof(EVENT_INFO, data));
// Every facility block fits in the 320 declared parameter bytes.
static_assert(kEvDataOffset + sizeof(X25_CLR_FACILS) <= std::size_t(kParamBytes));
static_assert(kEvDataOffset + sizeof(X25_CALL_FACILS) <= std::size_t(kParamBytes));

// The parameter bytes of m as a plain pointer: replies may use the whole
// packet buffer behind the 320 declared bytes (see msg_room).
inline std::uint8_t* params(MSG* m) { return reinterpret_cast<std::uint8_t*>(m) + kMsgHeadBytes; }

inline std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

void swapEVINFO(EVENT_INFO* e);
void swapDMAINFO(DMA_INFO* d);
void swapFWINFO(FW_INFO* f);
void swapCALL(X25_CALL_FACILS* c);
void swapCLR(X25_CLR_FACILS* c);

// Parameter bytes physically behind m: up to the end of the packet buffer
// when m lies in it (1006 for a received message), else the declared 320.
int msg_room(const MSG* m);
// Parameter bytes of m that really came from the board: len, within msg_room.
int msg_valid(const MSG* m);

}  // namespace host
