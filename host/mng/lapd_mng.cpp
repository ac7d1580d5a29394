// The LAPD module's trace events (one line each in the event log) and the
// host side of its management (the LAPB handling, from module 0x91).
#include "host/host.h"
#include "host/mng/decoders.h"
#include "host/mng/modules.h"

namespace host {

namespace {

// Names LAPD trace events for the log and hands failed or garbled link management to the shared
// restart code. An event's dst first selects one of two primitive tables, and its type is then
// looked up only there, so 0x8009 sent to X25 appears as "type 00008009". The text goes into the
// current entry, and nothing is written while there is none.
constexpr std::uint8_t kLapdMngDst = 0x91;
constexpr std::uint16_t kMdlErrInd = 0x800A;
constexpr std::uint16_t kExtMdlErrInd = 0x800E;

constexpr CodeName kLapdDst[] = {{0x91, "LAPD mng"}, {0x02, "X25"}, {0x06, "FT"}};

constexpr CodeName kLapdErrors1[] = {
    {1, "UNSOLICITED_S1"}, {2, "UNSOLICITED_DM1"}, {3, "UNSOLICITED_UA1"}, {4, "UNSOLICITED_UA0"},
    {5, "UNSOLICITED_DM0"}, {6, "PEER_RE_EST"},    {7, "SABME_RL"},        {8, "DISC_RL"},
    {9, "STATUS_EN_RL"},   {10, "NR_ERROR"},       {11, "RX_FRMR"},        {12, "RX_UNIMPL"},
    {13, "RX_I_NPERM"},    {14, "INCORRECT_LEN"},  {15, "N201_ERROR"},
};
// Codes 16 to 28 are named only under the extended indication. Status 21 on a plain MDL_ERR_IND is
// printed as "stat 00000015".
constexpr CodeName kLapdErrors2[] = {
    {16, "NS_ERROR"},     {17, "CTL_NO_MEM"}, {18, "CTL_TX_FAIL"},   {19, "I_TX_FAIL"},  {20, "NO_CONF"},
    {21, "GARBAGE_IND"},  {22, "I_RX_FAIL"},  {23, "P/F in XID/UI"}, {24, "RX_NO_HDR"},  {25, "UI_TX_FAIL"},
    {26, "UI_RX_FAIL"},   {27, "XID_TX_FAIL"}, {28, "XID_RX_FAIL"},
};

constexpr PrimName kLapdMngPrims[] = {
    {0x8009, "MDL_ASN_IND", {}},   {kMdlErrInd, "MDL_ERR_IND   ", kLapdErrors1},
    {0x800B, "MDL_UDATA_IND", {}}, {0x800C, "MDL_XID_CNF", {}},
    {0x800D, "MDL_XID_IND", {}},   {kExtMdlErrInd, "EXT_MDL_ERR_IND", kLapdErrors2},
};
constexpr PrimName kLapdPrims[] = {
    {0x8001, "DL_DATA_IND", {}}, {0x8004, "DL_EST_IND", {}}, {0x8005, "DL_EST_CNF", {}},
    {0x8006, "DL_REL_IND", {}},  {0x8007, "DL_REL_CNF", {}}, {0x8008, "DL_UDATA_IND", {}},
};

}  // namespace

void lapd_log_ev(EVENT_INFO* e) {
  if (!ev_entry) return;
  const PrimName* prim = prim_of(e->dst == kLapdMngDst ? std::span<const PrimName>(kLapdMngPrims)
                                                       : std::span<const PrimName>(kLapdPrims),
                                 e->type);
  // Only the two error indications carry a status worth a column; other types leave it out.
  log_prim_line(*ev_entry, "LAPD", e, name_of(kLapdDst, e->dst), prim,
                e->type == kMdlErrInd || e->type == kExtMdlErrInd);
  ev_entry->put('\n');
}

// The garbage status 0x15 (21) belongs to the second error table, so the extended indication is
// the one to match.
void lapd_mng(MSG* m) { link_mng(m, kExtMdlErrInd, kLapdMngDst); }

}  // namespace host
