// Trace events of the board's channel driver: one entry per event in the
// event log, with the buffer descriptor's error bits named by channel mode.
#include "host/host.h"
#include "host/mng/decoders.h"

namespace host {

namespace {

constexpr std::uint16_t kDrvRxInd = 0x8001;
constexpr std::uint16_t kDrvLocalBusy = 0x8003;
constexpr std::uint16_t kDrvTxConf = 0x8004;
constexpr std::uint16_t kDrvTxErr = 0x8005;
constexpr std::uint16_t kDrvRxErr = 0x8008;
constexpr std::uint16_t kDrvTxReq = 0xC000;
constexpr std::uint16_t kDrvTimeout = 0xC002;
constexpr std::uint16_t kDrvToPool = 0xC007;

enum ErrTable { kNoTable, kTxTable, kRxTable };

struct DrvEvent {
  std::uint16_t code;
  const char* name;
  ErrTable table;
};
constexpr DrvEvent kDrvEvents[] = {
    {kDrvRxInd, "Receive Indication", kRxTable},
    {kDrvLocalBusy, "Local Busy Detected", kNoTable},  // "Cleared" when par is 1
    {kDrvTxConf, "Transmit Confirm", kNoTable},
    {kDrvTxErr, "Tx error", kTxTable},
    {kDrvRxErr, "Rx error", kRxTable},
    {kDrvTxReq, "Transmit Request", kTxTable},
    {kDrvTimeout, "Timeout", kNoTable},
    {kDrvToPool, "Return to Pool  ", kNoTable},
};

// Error-bit names by channel mode (0 HDLC, 1 UART, 2 DDCMP, 3 BISYNC, 4).
// "????" marks a bit without meaning in a mode; bits past a row and modes
// past the table are named the same way.
constexpr const char* kNoMeaning = "????";
constexpr int kModes = 5;
constexpr const char* kTxErrNames[kModes][2] = {
    {"CTS lost", "Underrun"}, {"CTS lost", "????"}, {"CTS lost", "Underrun"},
    {"CTS lost", "Underrun"}, {"????", "Underrun"},
};
constexpr const char* kRxErrNames[kModes][6] = {
    {"CD lost", "Overrun", "CRC error", "Abort", "Non-octet", "Too long"},
    {"CD lost", "Overrun", "????", "Parity error", "Framing error", "Received break"},
    {"CD lost", "Overrun", "CRC error", "Parity error", "Framing error", "????"},
    {"CD lost", "Overrun", "BCS error", "Parity error", "Unexpected DLE", "????"},
    {"????", "Overrun", "????", "Syncronization error", "????", "????"},
};

const char* err_bit_name(ErrTable t, int mode, int bit) {
  if (mode >= kModes) return kNoMeaning;
  if (t == kTxTable) return bit < 2 ? kTxErrNames[mode][bit] : kNoMeaning;
  return bit < 6 ? kRxErrNames[mode][bit] : kNoMeaning;
}

}  // namespace

void driver_log_ev(EVENT_INFO* e, int room) {
  if (!ev_entry) return;
  LogText& l = *ev_entry;
  const DrvEvent* ev = nullptr;
  for (const DrvEvent& d : kDrvEvents)
    if (d.code == e->type) ev = &d;
  const char* known = !ev ? nullptr : (ev->code == kDrvLocalBusy && e->par == 1) ? "Local Busy Cleared" : ev->name;
  const ErrTable table = ev ? ev->table : kNoTable;
  // "time %.8x:\tDRIVER\t\tid %.4x %s (%x)\n"
  l.text("time ");
  l.hex(e->time, 8);
  l.text(":\tDRIVER\t\tid ");
  l.hex(e->id, 4);
  l.put(' ');
  l.name_or_hex(known, e->type);
  l.text(" (");
  l.hex(e->par);
  l.text(")\n");
  if (e->status != 0) {
    l.text(" Error Status: ");
    l.hex(e->status);
    if (table != kNoTable) {
      l.text(" (");
      std::string_view sep;
      for (int bit = 7; bit >= 0; --bit) {
        if (!(e->status & (1u << bit))) continue;
        l.text(sep);
        l.text(err_bit_name(table, e->dst, bit));
        sep = ", ";
      }
      l.put(')');
    }
    l.put('\n');
  }
  const int n = ev_data_count(e, room);
  if (n > 0) log_data_bytes(l, e->data, n);
}

}  // namespace host
