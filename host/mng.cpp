// Packet framing, byte order and dispatch of management messages.
#include "host/mng.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/seam.h"
#include "host/format.h"
#include "host/mng/modules.h"
#include "host/zeb.h"

namespace host {

PMSG buffer;
PMSG* pmsg = &buffer;

void swapshort(void* p) {
  auto* b = static_cast<std::uint8_t*>(p);
  std::uint8_t t = b[0];
  b[0] = b[1];
  b[1] = t;
}

void swaplong(void* p) {
  auto* b = static_cast<std::uint8_t*>(p);
  std::uint8_t t0 = b[0], t1 = b[1];
  b[0] = b[3];
  b[1] = b[2];
  b[2] = t1;
  b[3] = t0;
}

void swapPMSG(PMSG* p) {
  swapshort(&p->code);
  swapshort(&p->len);
}

void swapHDR(HDR* h) {
  swapshort(&h->type);
  swapshort(&h->id);
  swapshort(&h->rsp_req);
  swaplong(&h->err_info);
  swaplong(&h->next);
}

// The link of board k is down: the first time, vexil.err says why when
// the far end did more than close (it stalled, or broke the protocol).
static void mark_down(int k) {
  if (k < 0 || k >= kMaxBoards || link_down[k]) return;
  link_down[k] = true;
  const std::string why = p_lost_reason(k);
  if (!why.empty() && err_file) {
    std::fprintf(err_file, "Warning: board %d: %s\n", k, why.c_str());
    std::fflush(err_file);
  }
}

// A transfer that failed because the link went away takes the failure path
// once: the passes after it find the link down and stay quiet.
void note_link_lost(int k) {
  if (p_lost(k)) mark_down(k);
}

static void transfer_failed(int k) {
  note_link_lost(k);
  CommFailure();
}

int read_msg(int k) {
  // A link whose far end went away takes the failure path once, then stays
  // quiet until it is opened again (control-B, reset).
  if (p_lost(k)) {
    if (!link_down[k]) {
      mark_down(k);
      CommFailure();
    }
    return 1;
  }
  link_down[k] = false;
  pselect(k);
  if (!is_req(k)) return 1;
  auto* raw = reinterpret_cast<unsigned char*>(pmsg);
  p_packet_begin(k, 4);
  if (pread(k, raw, 4) < 4) {
    transfer_failed(k);
    return 1;
  }
  swapPMSG(pmsg);
  const int len = pmsg->len;
  ++packets_seen;
  if (len == 0) {
    std::memset(pmsg->data, 0, sizeof pmsg->data);
    return 0;
  }
  // The time grows by what the host takes, not by what the board announces.
  p_packet_grow(k, len < kPacketData ? len : kPacketData);
  if (!p_wait_request(k)) {
    transfer_failed(k);
    return 1;
  }
  const int keep = len < kPacketData ? len : kPacketData;
  int got = pread(k, pmsg->data, keep);
  if (got < keep) {
    transfer_failed(k);
    return 1;
  }
  if (len > kPacketData) {
    // More than the buffer holds: take the rest off the link so that the
    // next packet starts in step, keep none of it, and report the packet broken.
    unsigned char sink[256];
    int rest = len - kPacketData;
    while (rest > 0) {
      int n = rest < int(sizeof sink) ? rest : int(sizeof sink);
      int r = pread(k, sink, n);
      if (r <= 0) break;
      rest -= r;
      if (r < n) break;
    }
    // The failure line alone would not say what the board did wrong.
    if (err_file) {
      std::fprintf(err_file, "Warning: board %d sent a packet of %d bytes; a packet holds at most %d\n", k, len,
                   kPacketData);
      std::fflush(err_file);
    }
    CommFailure();
    return 1;
  }
  // Bytes past the packet read as zero, never as an older packet's.
  std::memset(pmsg->data + len, 0, sizeof pmsg->data - std::size_t(len));
  return 0;
}

void send_msg(int code, int len, char* data) {
  int n = len;
  if (code == kCodeConsoleData && data && std::uint8_t(data[0]) == kStructMark) {
    // A structure record (only ever a console answer) carries its own
    // length at offset 2, in host order until now; it leaves in board
    // order, also in the caller's buffer.
    std::uint16_t field;
    std::memcpy(&field, data + 2, 2);
    n = field;
    swapshort(data + 2);
  }
  if (n < 0 || n > kPacketData) {
    // An answer the buffer cannot hold is never sent in part.
    CommFailure();
    return;
  }
  pmsg->code = std::uint16_t(code);
  pmsg->len = std::uint16_t(n);
  if (n > 0 && data) std::memmove(pmsg->data, data, std::size_t(n));
  swapPMSG(pmsg);
  if (pwrite(CurrentBoard, reinterpret_cast<unsigned char*>(pmsg), 4 + n) < 4 + n) transfer_failed(CurrentBoard);
}

void treat_mng_msg() {
  auto* m = reinterpret_cast<MSG*>(pmsg->data);
  const int packet = pmsg->len;
  swapHDR(&m->hdr);
  swapshort(&m->len);
  // The parameter count never reaches past what the packet really carried.
  int room = packet - kMsgHeadBytes;
  if (room < 0) room = 0;
  if (m->len > room) m->len = std::uint16_t(room);
  const std::uint16_t reply = m->hdr.rsp_req;
  handle_mng_msg(&m->hdr);
  if (reply == 0) return;
  int length = m->len + kMsgHeadBytes;
  if (length > kPacketData) length = kPacketData;
  const int code = m->hdr.type;
  swapHDR(&m->hdr);
  swapshort(&m->len);
  send_msg(code, length, reinterpret_cast<char*>(m));
}

void handle_mng_msg(HDR* h) {
  auto* m = reinterpret_cast<MSG*>(h);
  if (!(h->dst & 0x80)) return;
  switch (h->dst) {
    case 0x81: lapb_mng(m); return;
    case 0x82: x25_mng(m); return;
    case 0x91: lapd_mng(m); return;
    default: break;
  }
  if ((h->type & 0xF000) == 0) {
    mng_event(m);
  } else if ((h->type & 0xF000) == 0x7000) {
    mng_request(m);
  }
}

void conf_msg(MSG* m, int dst) {
  m->hdr.type &= 0xBFFF;
  m->hdr.dst = std::uint8_t(dst);
  if (m->hdr.rsp_req & (1u << (dst & 0xF)))
    m->hdr.rsp_req = 0;
  else
    m->len = 0;
}

int mng_send(int /*module*/, MSG* m) {
  const int len = m->len;
  if (len > kParamBytes) return -1;  // the record holds no more than that
  std::uint16_t head[2] = {m->hdr.type, std::uint16_t(len + kMsgHeadBytes)};
  swapshort(&head[0]);
  swapshort(&head[1]);
  swapHDR(&m->hdr);
  swapshort(&m->len);
  if (pwrite(CurrentBoard, reinterpret_cast<unsigned char*>(head), 4) < 4) return -1;
  const int total = kMsgHeadBytes + len;
  return pwrite(CurrentBoard, reinterpret_cast<unsigned char*>(m), total) == total ? 0 : -1;
}

void fatal(const char* file, int line, const char* fmt, int p) {
  char head[160];
  std::snprintf(head, sizeof head, "ERROR in file %s line %d: ", file ? file : "", line);
  const std::string text = head + format_int(fmt ? fmt : "", p) + "\n";
  if (frontend.fatal_out)
    frontend.fatal_out(text.c_str());
  else
    std::fputs(text.c_str(), stdout);
}

}  // namespace host
