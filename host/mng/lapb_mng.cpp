// The LAPB module's trace events (one line each in the event log) and the
// host side of its management: a garbage indication or a failed request
// confirmation is answered with a fresh request to the module.
#include "host/host.h"
#include "host/mng/decoders.h"
#include "host/mng/modules.h"

namespace host {

namespace {

constexpr std::uint8_t kLapbMngDst = 0x81;
constexpr std::uint16_t kMdlErrInd = 0x8008;

constexpr CodeName kLapbDst[] = {{0x81, "LAPB mng"}, {0x02, "X25"}, {0x06, "FT"}};

constexpr CodeName kLapbErrors[] = {
    {1, "UNSOLICITED_S1"}, {2, "UNSOLICITED_DM1"}, {3, "UNSOLICITED_UA1"}, {4, "UNSOLICITED_UA0"},
    {5, "UNSOLICITED_DM0"}, {6, "PEER_RE_CONN"},   {7, "SABM(E)_RL"},      {8, "DISC_RL"},
    {9, "STATUS_EN_RL"},   {10, "NR_ERROR"},       {11, "RX_FRMR"},        {12, "RX_UNIMPL"},
    {13, "RX_I_NPERM"},    {14, "INCORRECT_LEN"},  {15, "N1_ERROR"},       {16, "NS_ERROR"},
    {17, "CTL_NO_MEM"},    {18, "CTL_TX_FAIL"},    {19, "I_TX_FAIL"},      {20, "NO_CONF"},
    {21, "GARBAGE_IND"},   {22, "I_RX_FAIL"},      {23, "P/F in XID/UI"},  {24, "RX_NO_HDR"},
    {25, "FRMR_RL"},
};

// Primitives to the module's own management entity, and to anyone else.
constexpr PrimName kLapbMngPrims[] = {{kMdlErrInd, "MDL_ERR_IND", kLapbErrors}};
constexpr PrimName kLapbPrims[] = {
    {0x8001, "DL_DATA_IND", {}}, {0x8004, "DL_CONN_IND", {}}, {0x8005, "DL_CONN_CNF", {}},
    {0x8006, "DL_DISC_IND", {}}, {0x8007, "DL_DISC_CNF", {}},
};

constexpr std::uint16_t kGarbageInd = 0x15;
constexpr std::uint16_t kConfOpen = 0x3004;  // confirmation of the 0x7004 request
constexpr std::uint16_t kReqOpen = 0x7004;

}  // namespace

void lapb_log_ev(EVENT_INFO* e) {
  if (!ev_entry) return;
  const PrimName* prim = prim_of(e->dst == kLapbMngDst ? std::span<const PrimName>(kLapbMngPrims)
                                                       : std::span<const PrimName>(kLapbPrims),
                                 e->type);
  log_prim_line(*ev_entry, "LAPB", e, name_of(kLapbDst, e->dst), prim, e->type == kMdlErrInd);
  ev_entry->put('\n');
}

void link_mng(MSG* m, std::uint16_t err_type, std::uint8_t self) {
  const bool garbage = m->hdr.type == err_type && m->hdr.status == kGarbageInd;
  const bool failed = m->hdr.type == kConfOpen && m->hdr.status == 1;
  if (!garbage && !failed) return;
  m->hdr.type = kReqOpen;
  m->hdr.src = self;
  m->hdr.status = 0;
  m->hdr.rsp_req = 2;
  m->len = 0;
  mng_send(self, m);  // a failed send is not reported
  // mng_send leaves the message in board order; back in host order, a reply
  // asked for by the indication's rsp_req carries this request intact.
  swapHDR(&m->hdr);
  swapshort(&m->len);
}

void lapb_mng(MSG* m) { link_mng(m, kMdlErrInd, kLapbMngDst); }

}  // namespace host
