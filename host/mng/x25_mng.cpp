// The X.25 packet layer's trace events: one line per primitive in the event
// log and, for call set-up, clearing and registration, a listing of the
// facilities carried with them. Management messages for the host's X.25
// manager are accepted and dropped.
#include <cstring>
#include <string>

#include "host/host.h"
#include "host/mng/decoders.h"
#include "host/mng/modules.h"

namespace host {

namespace {

constexpr std::uint8_t kX25MngDst = 0x82;

constexpr std::uint16_t kNCallInd = 0x8004;
constexpr std::uint16_t kNCallCnf = 0x8005;
constexpr std::uint16_t kNClrInd = 0x8006;
constexpr std::uint16_t kNClrCnf = 0x8007;
constexpr std::uint16_t kNRstInd = 0x8009;
constexpr std::uint16_t kNRstCnf = 0x800A;
constexpr std::uint16_t kMnErrInd = 0x800B;
constexpr std::uint16_t kMnRegInd = 0x800C;
constexpr std::uint16_t kMnRegCnf = 0x800D;
constexpr std::uint16_t kRestartInd = 0x800E;

constexpr std::uint16_t kErrRcvDiag = 20;  // MN_ERR_IND status that carries data
constexpr std::uint16_t kNoMem = 9;        // status of a call or clear without its block

constexpr CodeName kX25Errors[] = {
    {1, "RX_NO_HDR"},        {2, "RX_INACTV_INT"},    {3, "RX_INTR_NOT_EST"}, {4, "RX_PKT_TO_SHORT"},
    {5, "RX_BAD_GFI"},       {6, "RX_UNASIGNED_LC"},  {7, "BAD_I_STATE"},     {8, "RX_I_NOT_READY"},
    {9, "BAD_L_STATE"},      {10, "RCV_DL_DISC_IND"}, {11, "RCV_DL_DISC_CNF"}, {12, "RESTART_T_OUT"},
    {13, "I_TX_FAIL"},       {14, "I_RX_FAIL"},       {15, "RESET_T_OUT"},    {16, "RX_UNDEF_PCKT"},
    {17, "UNCONST_QBIT"},    {18, "BAD_RX_SEC"},      {19, "CAN_NOT_SPLIT"},  {20, "RCV_DIAG"},
    {21, "RX_PCT_TO_LONG"},  {22, "NO_MSG_FOR_COPY"}, {23, "RX_DL_CONN_CNF"}, {24, "NO_MSG_FOR_IND"},
    {25, "NET_CONG_OP"},     {26, "RX_REGCNF_NOSND"}, {27, "CLR_T_OUT"},      {28, "REGREQ_T_OUT"},
};
constexpr CodeName kCallResults[] = {{0, "SUCCESS"}, {8, "NO_RSP"}, {21, "CALL_COLL"}, {22, "CALL_OVERLAP"}};
constexpr CodeName kClrResults[] = {{0, "SUCCESS"}, {23, "PROTOCOL_ERR"}};

constexpr PrimName kX25MngPrims[] = {
    {kMnErrInd, "MN_ERR_IND", kX25Errors},
    {kMnRegInd, "MN_REG_IND", {}},
    {kMnRegCnf, "MN_REG_CNF", {}},
    {kRestartInd, "X25_MN_RESTART_IND", {}},
};
constexpr PrimName kX25Prims[] = {
    {0x8001, "N_DATA_IND", {}},   {kNCallInd, "N_CALL_IND", {}}, {kNCallCnf, "N_CALL_CNF", kCallResults},
    {kNClrInd, "N_CLR_IND", kClrResults}, {kNClrCnf, "N_CLR_CNF", {}},  {0x8008, "N_INTRPT_IND", {}},
    {kNRstInd, "N_RST_IND", kClrResults}, {kNRstCnf, "N_RST_CNF", {}}, {kRestartInd, "X25_MN_RESTART_IND", {}},
};
constexpr CodeName kX25Dst[] = {{0x82, "X25 mng"}, {0x02, "X25"}, {0x06, "FT"}};

// Facility bits in listing order; bit 0x0010 has a label for each event kind.
struct FacilityLabel {
  unsigned bit;
  const char* call;
  const char* clear;
};
constexpr FacilityLabel kFacilityLabels[] = {
    {0x8000, "Packet size negotiation -            ", nullptr},
    {0x4000, "Window size negotiation -            ", nullptr},
    {0x2000, "Troughput class negotiation -        ", nullptr},
    {0x1000, "Closed User Group selection (CUG) -  ", nullptr},
    {0x0800, "CUG with outgoing access selection - ", nullptr},
    {0x0400, "Bilateral CUG -                      ", nullptr},
    {0x0200, "Reverse charging -                   ", nullptr},
    {0x0100, "Fast select -                        ", nullptr},
    {0x0080, "Network User Identifier selection -  ", nullptr},
    {0x0040, "Charging information request -       ", nullptr},
    {0x0020, "Rpoa selection -                     ", nullptr},
    {0x0010, "Call redirect/deflect notification - ", "Call deflection selection -          "},
    {0x0008, "Called line address modified -       ", nullptr},
    {0x0004, "Transit delay -                      ", nullptr},
};

constexpr CodeName kThroughput[] = {
    {3, "75 bps\n"},    {4, "150 bps\n"},    {5, "300 bps\n"},    {6, "600 bps\n"},
    {7, "1200 bps\n"},  {8, "2400 bps\n"},   {9, "4800 bps\n"},   {10, "9600 bps\n"},
    {11, "19200 bps\n"}, {12, "48000 bps\n"}, {13, "64000 bps\n"},
};

// Registration flags: {mask, label} per group.
constexpr CodeName kRegP1Flags[] = {
    {4, "Dbit modification facility"}, {2, "Packet retransmission facility"}, {1, "Extended pckt sequence numbering"}};
constexpr CodeName kRegAnyTimeFlags[] = {
    {0x4000, "Charging information facility"}, {0x2000, "Throughput class negotiation"},
    {0x1000, "Flow cntrl param negotiation"},  {0x0800, "Reverse charging acceptance"},
    {0x0400, "Fast select acceptance"},        {0x0200, "Outgoing calls barred"},
    {0x0100, "Incoming calls barred"},
};
constexpr CodeName kRegAvailFlags[] = {
    {0x8000, "Reverse charging facility"},       {0x4000, "Reverse charging acceptance"},
    {0x2000, "Charging information per call"},   {0x1000, "Charging information per interface"},
    {0x0800, "Called line address modified not"}, {0x0400, "Dbit modification facility"},
    {0x0200, "Packet retransmission"},           {0x0100, "Extended pckt sequence number"},
    {0x0010, "RPOA selection facility"},         {0x0008, "Logical channel type ranges"},
    {0x0004, "default packet size registration"}, {0x0002, "default window size registration"},
    {0x0001, "default trpt class assign reg"},
};
constexpr CodeName kRegNonNegFlags[] = {{1, "Local charging prevention"}};

void print_reg_flags(std::span<const CodeName> flags, unsigned value) {
  for (const CodeName& f : flags) print_reg_flag(f.name, f.code, value);
  std::fputc('\n', ev_file);
}

// Characters of an address field up to its NUL or its 18 bytes, each
// followed by sep (", " or " ").
void print_addr(const char* addr, const char* sep) {
  const std::size_t w = std::strlen(sep);
  char out[kX25AddrBytes * 3];
  std::size_t n = 0;
  for (int i = 0; i < kX25AddrBytes && addr[i]; ++i) {
    out[n++] = addr[i];
    std::memcpy(out + n, sep, w);
    n += w;
  }
  std::fwrite(out, 1, n, ev_file);
}

int min_int(int a, int b) { return a < b ? a : b; }

// Each byte as "%x ", in one write.
void put_hex_list(const std::uint8_t* d, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    LineBuf l;
    l.hex(d[i]);
    out.append(l.buf, l.n);
    out += ' ';
  }
  std::fwrite(out.data(), 1, out.size(), ev_file);
}

// "NAME[%d] = %x\n".
void put_indexed(const char* name, int i, unsigned v) {
  LineBuf l;
  l.text(name);
  l.text("[");
  l.dec(i);
  l.text("] = ");
  l.hex(v);
  l.text("\n");
  l.write(ev_file);
}

}  // namespace

void swapCALL(X25_CALL_FACILS* c) {
  swapshort(&c->facilities);
  swapshort(&c->cug_sel);
  swapshort(&c->cug_outg_acc);
  for (auto& w : c->rpoa) swapshort(&w);
  swapshort(&c->t_delay);
  swapshort(&c->bilateral_cug);
  swapshort(&c->user_data_len);
}

void swapCLR(X25_CLR_FACILS* c) {
  swapshort(&c->facilities);
  swapshort(&c->user_data_len);
}

void x25_mng(MSG*) {}

void x25_print_trpt(int class_) {
  const char* name = name_of(kThroughput, std::uint32_t(class_));
  if (name)
    std::fputs(name, ev_file);
  else
    std::fprintf(ev_file, "unknowen %x\n", unsigned(class_));
}

void pr_facilities(unsigned flags, unsigned type) {
  const bool call = type == kNCallInd || type == kNCallCnf;
  // Built whole and written at once: fourteen labelled lines.
  char out[640];
  std::size_t n = 0;
  const auto add = [&](const char* s) {
    const std::size_t k = std::strlen(s);
    std::memcpy(out + n, s, k);
    n += k;
  };
  add("\n");
  for (const FacilityLabel& f : kFacilityLabels) {
    add(!call && f.clear ? f.clear : f.call);
    add(flags & f.bit ? "ON\n" : "OFF\n");
  }
  add("\n");
  std::fwrite(out, 1, n, ev_file);
}

void x25mng_pr_addrblk(const char* called, const char* calling) {
  std::fputs("Calling address:\n", ev_file);
  print_addr(calling, " ");
  std::fputs("\nCalled address:\n", ev_file);
  print_addr(called, " ");
  std::fputs("\n\n", ev_file);
}

void x25mng_pr_userdata(const unsigned char* data, int len) {
  put_num(ev_file, "User data length = ", len, "\n");
  std::fputs("User data = \n", ev_file);
  put_hex_list(data, min_int(len, kX25UserDataBytes));
  std::fputs("\n\n", ev_file);
}

void x25mng_pr_others(const unsigned char* data, int len) {
  put_num(ev_file, "Other facilities length = ", len, "\n");
  std::fputs("Other facilities = \n", ev_file);
  for (int i = 0; i < min_int(len, kX25OthersBytes); ++i) {
    std::fputc(data[i], ev_file);
    std::fputc(' ', ev_file);
  }
  std::fputs("\n\n", ev_file);
}

void x25mng_call_facils(EVENT_INFO* e) {
  auto* c = reinterpret_cast<X25_CALL_FACILS*>(e->data);
  swapCALL(c);
  const unsigned fac = c->facilities;
  pr_facilities(fac, e->type);
  if (fac & 0x8000) {
    put_num(ev_file, "calling packet size = ", 1l << (c->calling_pckt_sz & 31), "\n");
    put_num(ev_file, "called packet size = ", 1l << (c->called_pckt_sz & 31), "\n\n");
  }
  if (fac & 0x4000) {
    put_num(ev_file, "calling window size = ", c->calling_w_sz, "\n");
    put_num(ev_file, "called window size = ", c->called_w_sz, "\n\n");
  }
  if (fac & 0x2000) {
    std::fputs("Calling througput = ", ev_file);
    x25_print_trpt(c->calling_throput);
    std::fputs("Called througput = ", ev_file);
    x25_print_trpt(c->called_throput);
    std::fputc('\n', ev_file);
  }
  if (fac & 0x1000) std::fprintf(ev_file, "CUG selection = %x\n", unsigned(c->cug_sel));
  if (fac & 0x0800) std::fprintf(ev_file, "CUG outgoing access selection = %x\n", unsigned(c->cug_outg_acc));
  if (fac & 0x0400) std::fprintf(ev_file, "CUG bilateral = %x\n\n", unsigned(c->bilateral_cug));
  if (fac & 0x0100) {
    std::fputs("Fast select : ", ev_file);
    std::fputs(c->fast_rest ? "restriction on response\n\n" : "no restriction on response\n\n", ev_file);
  }
  if (fac & 0x0080) {
    put_num(ev_file, "nui_len = ", c->nui_len, "\n");
    for (int i = 0; i < min_int(c->nui_len, kX25NuiBytes); ++i) put_indexed("nui", i, c->nui[i]);
    std::fputc('\n', ev_file);
  }
  if (fac & 0x0020) {
    put_num(ev_file, "rpoa_len = ", c->rpoa_len, "\n");
    for (int i = 0; i < min_int(c->rpoa_len, kX25RpoaWords); ++i)
      put_indexed("rpoa", i, c->rpoa[i]);
    std::fputc('\n', ev_file);
  }
  if (fac & 0x0010) {
    std::fprintf(ev_file, "Call deflection reason = %x\n", c->call_redef_res);
    std::fputs("Call deflected to :\n", ev_file);
    print_addr(c->alternate_addr, ", ");
    std::fputs("\n\n", ev_file);
  }
  if (fac & 0x0008) std::fprintf(ev_file, "Called line address modification reason = %x\n\n", c->cline_add_mod_not);
  if (fac & 0x0004) std::fprintf(ev_file, "tdelay = %x\n\n", unsigned(c->t_delay));
  x25mng_pr_addrblk(c->called_addr, c->calling_addr);
  x25mng_pr_userdata(c->user_data, c->user_data_len);
  x25mng_pr_others(c->others, c->others_len);
}

void x25mng_clr_facils(EVENT_INFO* e) {
  auto* c = reinterpret_cast<X25_CLR_FACILS*>(e->data);
  swapCLR(c);
  const unsigned fac = c->facilities;
  std::fprintf(ev_file, "cause = %x\n", c->cause);
  std::fprintf(ev_file, "diagnostic = %x\n\n", c->diagnostic);
  pr_facilities(fac, e->type);
  // The charging lengths are the board's; no more than their 24-byte fields is listed.
  if (c->charging_info_rcv & 0x80) {
    std::fputs("Charging by monetary unit:\n", ev_file);
    put_hex_list(c->nm_info, min_int(c->mn_info_len, kX25ChargeBytes));
    std::fputs("\n\n", ev_file);
  }
  if (c->charging_info_rcv & 0x40) {
    std::fputs("Charging by segment count:\n", ev_file);
    std::fprintf(ev_file, "Information len = %d\n", c->sc_info_len);
    for (int i = 0; i < min_int(c->sc_info_len, kX25ChargeBytes) / 8; ++i) {
      const std::uint8_t* t = c->sc_info + 8 * i;
      std::fprintf(ev_file, "Tariff #%d\n", i);
      std::fprintf(ev_file, "Number of segments send to the DTE : %.2x%.2x%.2x%.2x\n", t[0], t[1], t[2], t[3]);
      std::fprintf(ev_file, "Number of segments received by the DTE : %.2x%.2x%.2x%.2x\n\n", t[4], t[5], t[6], t[7]);
    }
  }
  if (c->charging_info_rcv & 0x20) {
    std::fputs("Charging by call duration:\n", ev_file);
    std::fprintf(ev_file, "Information len = %d\n", c->cd_info_len);
    for (int i = 0; i < min_int(c->cd_info_len, kX25ChargeBytes) / 4; ++i) {
      const std::uint8_t* t = c->cd_info + 4 * i;
      std::fprintf(ev_file, "Tariff #%d\n", i);
      std::fprintf(ev_file, "Number of days = %x\n", t[0]);
      std::fprintf(ev_file, "Number of hours = %x\n", t[1]);
      std::fprintf(ev_file, "Number of minutes = %x\n", t[2]);
      std::fprintf(ev_file, "Number of seconds = %x\n", t[3]);
    }
  }
  if (fac & 0x0010) {
    std::fprintf(ev_file, "\nCall deflection/redirection reason = %x\n", c->call_def_res);
    std::fputs("Call deflected/redirected to :\n", ev_file);
    print_addr(c->alternate_addr, " ");
    std::fputs("\n\n", ev_file);
  }
  if (fac & 0x0008) std::fprintf(ev_file, "Called line address modification reason = %x\n\n", c->cline_add_mod_not);
  x25mng_pr_addrblk(c->called_addr, c->calling_addr);
  x25mng_pr_userdata(c->user_data, c->user_data_len);
  x25mng_pr_others(c->others, c->others_len);
}

void print_reg_flag(const char* label, unsigned mask, unsigned value) {
  std::fprintf(ev_file, "%s - ", label);
  std::fprintf(ev_file, "%d\n", (mask & value) ? 1 : 0);
}

void x25mng_reg(EVENT_INFO* e) {
  const auto* r = reinterpret_cast<const ONLINE_REG*>(e->data);
  if (r->facilities & 1) {
    std::fputs("Facilities that may be negotiated only when all VC's are in state p1:\n", ev_file);
    print_reg_flags(kRegP1Flags, r->vc_in_p1_facils);
  }
  if (r->facilities & 2) {
    std::fputs("Facilities that may be negotiated at any time:\n", ev_file);
    print_reg_flags(kRegAnyTimeFlags, le16(r->any_time_facils));
  }
  if (r->facilities & 4) {
    std::fputs("Availability of facilities:\n", ev_file);
    print_reg_flags(kRegAvailFlags, le16(r->facils_available));
  }
  if (r->facilities & 8) {
    std::fputs("Non-negotiable facility value:\n", ev_file);
    print_reg_flags(kRegNonNegFlags, r->non_neg_facils);
  }
  if (r->def_trpt_class_dte || r->def_trpt_class_dce) {
    std::fputs("Default throughput class dte: ", ev_file);
    x25_print_trpt(r->def_trpt_class_dte);
    std::fputs("Default throughput class dce: ", ev_file);
    x25_print_trpt(r->def_trpt_class_dce);
  }
  if (r->def_pckt_sz_dte || r->def_pckt_sz_dce) {
    std::fprintf(ev_file, "Default packet size dce: %d\n", 1 << (r->def_pckt_sz_dce & 31));
    std::fprintf(ev_file, "Default packet size dte: %d\n", 1 << (r->def_pckt_sz_dte & 31));
  }
  if (r->def_w_sz_dte || r->def_w_sz_dce) {
    std::fprintf(ev_file, "Default window size dte: %d\n", r->def_w_sz_dte);
    std::fprintf(ev_file, "Default window size dce: %d\n", r->def_w_sz_dce);
  }
  bool ranges = false;
  for (std::uint8_t b : r->chan_type_range) ranges = ranges || b != 0;
  if (ranges) {
    std::fputs("Logical channel type ranges:\n", ev_file);
    put_hex_list(r->chan_type_range, kX25ChanRangeBytes);
  }
  std::fprintf(ev_file, "Cause = %x\n", r->cause);
  std::fprintf(ev_file, "Diagnostic = %x\n", r->diag);
  std::fputs("\n\n", ev_file);
}

void x25_log_ev(EVENT_INFO* e, int room) {
  if (!ev_file) return;
  const std::uint16_t t = e->type;
  const PrimName* prim = prim_of(e->dst == kX25MngDst ? std::span<const PrimName>(kX25MngPrims)
                                                      : std::span<const PrimName>(kX25Prims),
                                 t);
  const bool result = t == kMnErrInd || t == kNCallCnf || t == kNClrInd || t == kNRstInd;
  log_prim_line(ev_file, "X25", e, name_of(kX25Dst, e->dst), prim, result);
  std::fputc('\n', ev_file);
  const int n = e->data_length;
  switch (t) {
    case kMnErrInd:
      if (e->status == kErrRcvDiag) {
        std::fputs("data = ", ev_file);
        const int shown = ev_data_count(e, room);
        put_hex_bytes(ev_file, e->data, shown);  // may run on past the 32 declared bytes, within room
        std::fputc('\n', ev_file);
      }
      break;
    case kRestartInd:
      if (n > 3) std::fprintf(ev_file, "Cause = %x\n", e->data[3]);
      if (n > 4) std::fprintf(ev_file, "Diagnostic = %x\n", e->data[4]);
      break;
    case kNRstInd:
    case kNRstCnf:
      if (n > 0) std::fprintf(ev_file, "cause = %.2x\n", e->data[0]);
      if (n > 1) std::fprintf(ev_file, "diagnostic = %.2x\n", e->data[1]);
      break;
    case kNCallInd:
    case kNCallCnf:
    case kNClrInd:
    case kNClrCnf:
      if (n > 0) {
        if (t == kNCallInd || t == kNCallCnf)
          x25mng_call_facils(e);
        else
          x25mng_clr_facils(e);
      } else if (e->status == kNoMem) {
        std::fputs("NO_MEM for packet copying", ev_file);
      }
      break;
    case kMnRegInd:
    case kMnRegCnf:
      x25mng_reg(e);
      break;
    default:
      break;
  }
  std::fflush(ev_file);
}

}  // namespace host
