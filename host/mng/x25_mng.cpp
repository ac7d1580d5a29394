// The X.25 packet layer's trace events: one line per primitive in the event
// log and, for call set-up, clearing and registration, a listing of the
// facilities carried with them. Management messages for the host's X.25
// manager are accepted and dropped.
#include <string_view>

#include "host/format.h"
#include "host/host.h"
#include "host/mng/decoders.h"
#include "host/mng/modules.h"

namespace host {

namespace {

// Turns an incoming X.25 event into text appended to the log entry that ev_entry points to.
// Control enters at x25_log_ev, which picks a name table by destination, writes the primitive line
// and then, by event type, either prints a few bytes itself or hands over to the call, clear or
// registration listing. The listing functions take no log argument: they reach the entry through
// out(), so they may run only while ev_entry is set. Call and clear blocks are laid over the
// event's own data and have their words swapped there in place, so a block must go through its
// listing only once.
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

// Status names for kMnErrInd alone. Entry 20 is the status that kErrRcvDiag tests for, so the two
// must stay in step.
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
// Shared by the clear and the reset indication.
constexpr CodeName kClrResults[] = {{0, "SUCCESS"}, {23, "PROTOCOL_ERR"}};

// The third member is the table of status names for that primitive; {} means it has none.
constexpr PrimName kX25MngPrims[] = {
    {kMnErrInd, "MN_ERR_IND", kX25Errors},
    {kMnRegInd, "MN_REG_IND", {}},
    {kMnRegCnf, "MN_REG_CNF", {}},
    {kRestartInd, "X25_MN_RESTART_IND", {}},
};
// 0x8001 and 0x8008 are written as plain numbers because x25_log_ev has no case for them: they get
// the primitive line and nothing more. The restart indication is in both tables, so it is found by
// name whichever destination the event carries.
constexpr PrimName kX25Prims[] = {
    {0x8001, "N_DATA_IND", {}},   {kNCallInd, "N_CALL_IND", {}}, {kNCallCnf, "N_CALL_CNF", kCallResults},
    {kNClrInd, "N_CLR_IND", kClrResults}, {kNClrCnf, "N_CLR_CNF", {}},  {0x8008, "N_INTRPT_IND", {}},
    {kNRstInd, "N_RST_IND", kClrResults}, {kNRstCnf, "N_RST_CNF", {}}, {kRestartInd, "X25_MN_RESTART_IND", {}},
};
constexpr CodeName kX25Dst[] = {{0x82, "X25 mng"}, {0x02, "X25"}, {0x06, "FT"}};

// Facility bits in listing order; bit 0x0010 has a label for each event kind.
struct FacilityLabel {
  // Mask for the facilities word as it stands after its swap.
  unsigned bit;
  std::string_view call;
  std::string_view clear;  // empty: the call label
};
// The trailing blanks pad the labels to one width, so that ON and OFF line up in a column; keep
// that width when adding an entry. Bits 0x0002 and 0x0001 have no entry and do not show in the
// listing.
constexpr FacilityLabel kFacilityLabels[] = {
    {0x8000, "Packet size negotiation -            ", {}},
    {0x4000, "Window size negotiation -            ", {}},
    {0x2000, "Troughput class negotiation -        ", {}},
    {0x1000, "Closed User Group selection (CUG) -  ", {}},
    {0x0800, "CUG with outgoing access selection - ", {}},
    {0x0400, "Bilateral CUG -                      ", {}},
    {0x0200, "Reverse charging -                   ", {}},
    {0x0100, "Fast select -                        ", {}},
    {0x0080, "Network User Identifier selection -  ", {}},
    {0x0040, "Charging information request -       ", {}},
    {0x0020, "Rpoa selection -                     ", {}},
    {0x0010, "Call redirect/deflect notification - ", "Call deflection selection -          "},
    {0x0008, "Called line address modified -       ", {}},
    {0x0004, "Transit delay -                      ", {}},
};

// These names end in their own newline, so a caller of x25_print_trpt must not add one to finish
// the line.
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

// The listings below are parts of an X.25 event's entry: ev_entry is set.
LogText& out() { return *ev_entry; }

// Lists the whole group, set or not, and closes it with a blank line. With kRegP1Flags and value 5
// the three lines end in 1, 0 and 1.
void print_reg_flags(std::span<const CodeName> flags, unsigned value) {
  for (const CodeName& f : flags) print_reg_flag(f.name, f.code, value);
  out().put('\n');
}

// Characters of an address field up to its NUL or its 18 bytes, each
// followed by sep (", " or " ").
void print_addr(const char* addr, std::string_view sep) {
  LogText& l = out();
  // The count is tested before the byte, so an address that fills the whole field without a NUL is
  // not read past its end.
  for (int i = 0; i < kX25AddrBytes && addr[i]; ++i) {
    l.text(printable({addr + i, 1}));  // the board's bytes, escaped like its texts
    l.text(sep);
  }
}

// A negative length comes back unchanged, and the loops that count up to the result then do
// nothing.
int min_int(int a, int b) { return a < b ? a : b; }

// Each byte as "%x ".
void put_hex_list(const std::uint8_t* d, int n) {
  // Digits are not padded, so byte 0x05 shows as "5 ". No newline is written; the caller ends the
  // line.
  LogText& l = out();
  for (int i = 0; i < n; ++i) {
    l.hex(d[i]);
    l.put(' ');
  }
}

// "NAME[%d] = %x\n".
void put_indexed(const char* name, int i, unsigned v) {
  LogText& l = out();
  l.text(name);
  l.put('[');
  l.dec(i);
  l.text("] = ");
  l.hex(v);
  l.put('\n');
}

// pre, then v as "%d", then post.
void put_num(const char* pre, long v, const char* post) {
  LogText& l = out();
  l.text(pre);
  l.dec(v);
  l.text(post);
}

// pre, then v as "%x", then post.
void put_hex(const char* pre, std::uint32_t v, const char* post) {
  LogText& l = out();
  l.text(pre);
  l.hex(v);
  l.text(post);
}

}  // namespace

// Works on the event's own data, not on a copy, and must run before any of these words is read. A
// new 16-bit field in the call block needs a line here as well.
void swapCALL(X25_CALL_FACILS* c) {
  swapshort(&c->facilities);
  swapshort(&c->cug_sel);
  swapshort(&c->cug_outg_acc);
  // The whole array is done whatever rpoa_len says, so the listing can stop at any entry without
  // caring which were swapped.
  for (auto& w : c->rpoa) swapshort(&w);
  swapshort(&c->t_delay);
  swapshort(&c->bilateral_cug);
  swapshort(&c->user_data_len);
}

// Only these two words are swapped; the cause, the diagnostic and the charging lengths are read as
// they arrive.
void swapCLR(X25_CLR_FACILS* c) {
  swapshort(&c->facilities);
  swapshort(&c->user_data_len);
}

void x25_mng(MSG*) {}

void x25_print_trpt(int class_) {
  // Either way exactly one line is finished: a known name brings its newline, the fallback adds
  // one. Class 10 prints 9600 bps, while 14 is outside the table and prints its number in
  // hexadecimal, as e.
  const char* name = name_of(kThroughput, std::uint32_t(class_));
  if (name)
    out().text(name);
  else
    put_hex("unknowen ", std::uint32_t(class_), "\n");
}

void pr_facilities(unsigned flags, unsigned type) {
  // Any type other than the two call events counts as a clear. This affects only the label of bit
  // 0x0010, the one entry with a clear text.
  const bool call = type == kNCallInd || type == kNCallCnf;
  LogText& l = out();
  l.put('\n');
  for (const FacilityLabel& f : kFacilityLabels) {
    l.text(!call && !f.clear.empty() ? f.clear : f.call);
    l.text(flags & f.bit ? "ON\n" : "OFF\n");
  }
  l.put('\n');
}

// The called address is the first parameter but the calling one is printed first. Both are plain
// char pointers, so the compiler will not notice arguments passed the wrong way round.
void x25mng_pr_addrblk(const char* called, const char* calling) {
  out().text("Calling address:\n");
  print_addr(calling, " ");
  out().text("\nCalled address:\n");
  print_addr(called, " ");
  out().text("\n\n");
}

void x25mng_pr_userdata(const unsigned char* data, int len) {
  put_num("User data length = ", len, "\n");
  out().text("User data = \n");
  // The length line above shows the length as received, while the dump stops at kX25UserDataBytes,
  // so a long block can announce more bytes than are listed.
  put_hex_list(data, min_int(len, kX25UserDataBytes));
  out().text("\n\n");
}

void x25mng_pr_others(const unsigned char* data, int len) {
  LogText& l = out();
  put_num("Other facilities length = ", len, "\n");
  l.text("Other facilities = \n");
  for (int i = 0; i < min_int(len, kX25OthersBytes); ++i) {
    // These bytes are shown as characters, not in hexadecimal like the user data. They go through
    // printable one at a time so that a blank can follow each.
    l.text(printable({reinterpret_cast<const char*>(data) + i, 1}));
    l.put(' ');
  }
  l.text("\n\n");
}

void x25mng_call_facils(EVENT_INFO* e) {
  auto* c = reinterpret_cast<X25_CALL_FACILS*>(e->data);
  // Has to come first: the facilities word read just below decides which details are printed.
  swapCALL(c);
  LogText& l = out();
  const unsigned fac = c->facilities;
  // The ON/OFF table covers all labelled bits; the blocks below add values only for bits that are
  // set. Reverse charging (0x0200) and charging information (0x0040) have no value to add and
  // appear in the table alone.
  pr_facilities(fac, e->type);
  if (fac & 0x8000) {
    // The field holds a power of two, so 7 prints as 128. The mask keeps the shift count between 0
    // and 31, because shifting by the width of the type or more is undefined.
    put_num("calling packet size = ", 1l << (c->calling_pckt_sz & 31), "\n");
    put_num("called packet size = ", 1l << (c->called_pckt_sz & 31), "\n\n");
  }
  if (fac & 0x4000) {
    put_num("calling window size = ", c->calling_w_sz, "\n");
    put_num("called window size = ", c->called_w_sz, "\n\n");
  }
  if (fac & 0x2000) {
    l.text("Calling througput = ");
    x25_print_trpt(c->calling_throput);
    l.text("Called througput = ");
    x25_print_trpt(c->called_throput);
    l.put('\n');
  }
  if (fac & 0x1000) put_hex("CUG selection = ", c->cug_sel, "\n");
  if (fac & 0x0800) put_hex("CUG outgoing access selection = ", c->cug_outg_acc, "\n");
  if (fac & 0x0400) put_hex("CUG bilateral = ", c->bilateral_cug, "\n\n");
  if (fac & 0x0100) {
    l.text("Fast select : ");
    l.text(c->fast_rest ? "restriction on response\n\n" : "no restriction on response\n\n");
  }
  if (fac & 0x0080) {
    put_num("nui_len = ", c->nui_len, "\n");
    for (int i = 0; i < min_int(c->nui_len, kX25NuiBytes); ++i) put_indexed("nui", i, c->nui[i]);
    l.put('\n');
  }
  if (fac & 0x0020) {
    put_num("rpoa_len = ", c->rpoa_len, "\n");
    // rpoa_len is taken as a count of 16-bit words, not bytes, and the words were already swapped
    // by swapCALL.
    for (int i = 0; i < min_int(c->rpoa_len, kX25RpoaWords); ++i) put_indexed("rpoa", i, c->rpoa[i]);
    l.put('\n');
  }
  if (fac & 0x0010) {
    put_hex("Call deflection reason = ", c->call_redef_res, "\n");
    l.text("Call deflected to :\n");
    print_addr(c->alternate_addr, ", ");
    l.text("\n\n");
  }
  if (fac & 0x0008) put_hex("Called line address modification reason = ", c->cline_add_mod_not, "\n\n");
  if (fac & 0x0004) put_hex("tdelay = ", c->t_delay, "\n\n");
  // Addresses, user data and other facilities do not depend on a facility bit, so they close each
  // call listing.
  x25mng_pr_addrblk(c->called_addr, c->calling_addr);
  x25mng_pr_userdata(c->user_data, c->user_data_len);
  x25mng_pr_others(c->others, c->others_len);
}

// "%.2x" of four bytes.
void put_hex4(const std::uint8_t* t) {
  // The bytes are printed in stored order without any swap, two digits each: 00 00 01 2c gives
  // 0000012c.
  for (int i = 0; i < 4; ++i) out().hex(t[i], 2);
}

// Two separate sets of flags steer this listing: charging_info_rcv selects the charging sections,
// of which several may appear together, and the facilities word selects the deflection and line
// address details.
void x25mng_clr_facils(EVENT_INFO* e) {
  auto* c = reinterpret_cast<X25_CLR_FACILS*>(e->data);
  swapCLR(c);
  LogText& l = out();
  const unsigned fac = c->facilities;
  put_hex("cause = ", c->cause, "\n");
  put_hex("diagnostic = ", c->diagnostic, "\n\n");
  pr_facilities(fac, e->type);
  // The charging lengths are the board's; no more than their 24-byte fields is listed.
  if (c->charging_info_rcv & 0x80) {
    l.text("Charging by monetary unit:\n");
    put_hex_list(c->nm_info, min_int(c->mn_info_len, kX25ChargeBytes));
    l.text("\n\n");
  }
  if (c->charging_info_rcv & 0x40) {
    l.text("Charging by segment count:\n");
    put_num("Information len = ", c->sc_info_len, "\n");
    // Each tariff takes 8 bytes, 4 for each direction. The length is clamped before the division,
    // so a length of 30 becomes 24 and gives 3 tariffs; a length of 20 gives 2 and the last 4
    // bytes are left out.
    for (int i = 0; i < min_int(c->sc_info_len, kX25ChargeBytes) / 8; ++i) {
      const std::uint8_t* t = c->sc_info + 8 * i;
      put_num("Tariff #", i, "\n");
      l.text("Number of segments send to the DTE : ");
      put_hex4(t);
      l.text("\nNumber of segments received by the DTE : ");
      put_hex4(t + 4);
      l.text("\n\n");
    }
  }
  if (c->charging_info_rcv & 0x20) {
    l.text("Charging by call duration:\n");
    put_num("Information len = ", c->cd_info_len, "\n");
    // Here a tariff takes 4 bytes, one per unit of time: a length of 10 gives 2 tariffs and the
    // last 2 bytes are not listed, and the 24-byte field gives at most 6.
    for (int i = 0; i < min_int(c->cd_info_len, kX25ChargeBytes) / 4; ++i) {
      const std::uint8_t* t = c->cd_info + 4 * i;
      put_num("Tariff #", i, "\n");
      // The time bytes are printed as hexadecimal digits, so a byte 0x30 shows as 30, not 48.
      put_hex("Number of days = ", t[0], "\n");
      put_hex("Number of hours = ", t[1], "\n");
      put_hex("Number of minutes = ", t[2], "\n");
      put_hex("Number of seconds = ", t[3], "\n");
    }
  }
  if (fac & 0x0010) {
    put_hex("\nCall deflection/redirection reason = ", c->call_def_res, "\n");
    l.text("Call deflected/redirected to :\n");
    print_addr(c->alternate_addr, " ");
    l.text("\n\n");
  }
  if (fac & 0x0008) put_hex("Called line address modification reason = ", c->cline_add_mod_not, "\n\n");
  x25mng_pr_addrblk(c->called_addr, c->calling_addr);
  x25mng_pr_userdata(c->user_data, c->user_data_len);
  x25mng_pr_others(c->others, c->others_len);
}

void print_reg_flag(const char* label, unsigned mask, unsigned value) {
  LogText& l = out();
  l.text(label);  // "%s - %d\n"
  l.text(" - ");
  // Any overlap with the mask prints 1. The tables above use one bit per entry, so each line
  // speaks for a single flag.
  l.put((mask & value) ? '1' : '0');
  l.put('\n');
}

void x25mng_reg(EVENT_INFO* e) {
  const auto* r = reinterpret_cast<const ONLINE_REG*>(e->data);
  LogText& l = out();
  // The low four bits of facilities tell which flag groups the block carries; a group whose bit is
  // clear is left out entirely instead of being listed as zeros.
  if (r->facilities & 1) {
    l.text("Facilities that may be negotiated only when all VC's are in state p1:\n");
    print_reg_flags(kRegP1Flags, r->vc_in_p1_facils);
  }
  if (r->facilities & 2) {
    l.text("Facilities that may be negotiated at any time:\n");
    // The block is read through a const pointer, so its words are converted by value with le16
    // rather than swapped in place like those of call and clear blocks. The masks apply to the
    // converted word.
    print_reg_flags(kRegAnyTimeFlags, le16(r->any_time_facils));
  }
  if (r->facilities & 4) {
    l.text("Availability of facilities:\n");
    print_reg_flags(kRegAvailFlags, le16(r->facils_available));
  }
  if (r->facilities & 8) {
    l.text("Non-negotiable facility value:\n");
    print_reg_flags(kRegNonNegFlags, r->non_neg_facils);
  }
  // The defaults have no presence bit: a pair is skipped when both sides are zero and printed in
  // full when either is set. A class of 0 on one side then goes through the unknown branch of
  // x25_print_trpt.
  if (r->def_trpt_class_dte || r->def_trpt_class_dce) {
    l.text("Default throughput class dte: ");
    x25_print_trpt(r->def_trpt_class_dte);
    l.text("Default throughput class dce: ");
    x25_print_trpt(r->def_trpt_class_dce);
  }
  if (r->def_pckt_sz_dte || r->def_pckt_sz_dce) {
    // Powers of two again: 7 prints as 128. When only one side is set, the other side's 0 prints
    // as 1.
    put_num("Default packet size dce: ", 1 << (r->def_pckt_sz_dce & 31), "\n");
    put_num("Default packet size dte: ", 1 << (r->def_pckt_sz_dte & 31), "\n");
  }
  if (r->def_w_sz_dte || r->def_w_sz_dce) {
    put_num("Default window size dte: ", r->def_w_sz_dte, "\n");
    put_num("Default window size dce: ", r->def_w_sz_dce, "\n");
  }
  bool ranges = false;
  // A range field of all zero bytes counts as absent; a single nonzero byte gets the whole field
  // printed.
  for (std::uint8_t b : r->chan_type_range) ranges = ranges || b != 0;
  if (ranges) {
    l.text("Logical channel type ranges:\n");
    put_hex_list(r->chan_type_range, kX25ChanRangeBytes);
  }
  put_hex("Cause = ", r->cause, "\n");
  put_hex("Diagnostic = ", r->diag, "\n");
  l.text("\n\n");
}

void x25_log_ev(EVENT_INFO* e, int room) {
  // This test is what lets the functions below use out() without a check of their own.
  if (!ev_entry) return;
  LogText& l = *ev_entry;
  const std::uint16_t t = e->type;
  // The two tables are arrays of different length, which the conditional operator cannot bring to
  // one type, hence the explicit spans.
  const PrimName* prim = prim_of(e->dst == kX25MngDst ? std::span<const PrimName>(kX25MngPrims)
                                                      : std::span<const PrimName>(kX25Prims),
                                 t);
  // These are the four types whose table entries carry status names; keep the two in step when a
  // type gains or loses such a table.
  const bool result = t == kMnErrInd || t == kNCallCnf || t == kNClrInd || t == kNRstInd;
  log_prim_line(l, "X25", e, name_of(kX25Dst, e->dst), prim, result);
  l.put('\n');
  const int n = e->data_length;
  switch (t) {
    case kMnErrInd:
      if (e->status == kErrRcvDiag) {
        l.text("data = ");
        l.hex_bytes(e->data, ev_data_count(e, room));  // may run on past the 32 declared bytes, within room
        l.put('\n');
      }
      break;
    case kRestartInd:
      // For a restart the two bytes sit at offsets 3 and 4, and each is tested against the length
      // on its own: with 4 bytes of data the cause is printed and the diagnostic is not.
      if (n > 3) put_hex("Cause = ", e->data[3], "\n");
      if (n > 4) put_hex("Diagnostic = ", e->data[4], "\n");
      break;
    case kNRstInd:
    case kNRstCnf:
      // A reset carries the same pair at offsets 0 and 1, printed here with two digits each.
      if (n > 0) {
        l.text("cause = ");
        l.hex(e->data[0], 2);
        l.put('\n');
      }
      if (n > 1) {
        l.text("diagnostic = ");
        l.hex(e->data[1], 2);
        l.put('\n');
      }
      break;
    case kNCallInd:
    case kNCallCnf:
    case kNClrInd:
    case kNClrCnf:
      // Data present means a facilities block to list. The status is looked at only when there is
      // none, so kNoMem on an event that does carry data adds no text here.
      if (n > 0) {
        if (t == kNCallInd || t == kNCallCnf)
          x25mng_call_facils(e);
        else
          x25mng_clr_facils(e);
      } else if (e->status == kNoMem) {
        l.text("NO_MEM for packet copying");
      }
      break;
    case kMnRegInd:
    case kMnRegCnf:
      x25mng_reg(e);
      break;
    default:
      break;
  }
}

}  // namespace host
