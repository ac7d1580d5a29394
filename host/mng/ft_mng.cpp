// Trace events of the board's file-transfer module: a line each in the
// event log, or a receive-error marker written into the file under test.
#include "host/host.h"
#include "host/mng/decoders.h"

namespace host {

namespace {

constexpr std::uint16_t kFtRxError = 2;
constexpr std::uint16_t kFtMarker = 3;
constexpr int kAtEof = 0xFFFF;  // err_info of an error at the end of the file

constexpr CodeName kFtStatus[] = {
    {1, "no mem"},   {2, "send failed"},    {3, "by user"},     {4, "by peer"},
    {5, "on error"}, {6, "protocol error"}, {7, "cannot open"}, {8, "cannot read"},
};
constexpr PrimName kFtTypes[] = {
    {0, "FT Tx aborted", kFtStatus},
    {1, "FT Rx aborted", kFtStatus},
    {kFtRxError, "FT Rx error", kFtStatus},
};

}  // namespace

void ft_log_ev(EVENT_INFO* e, int err_info) {
  if (e->type == kFtMarker) {
    if (std::FILE* f = mng_file(e->par)) {
      std::fprintf(f, "\n\n# RX error %.4x\n\n", unsigned(e->status));
      std::fflush(f);
    }
    return;
  }
  if (!ev_entry) return;
  LogText& l = *ev_entry;
  // Unknown types and statuses show their numbers, as the other modules' lines do.
  log_prim_line(l, "FT  ", e, "MNG", prim_of(kFtTypes, e->type), e->status != 0);
  if (e->type == kFtRxError) {
    l.text("loop ");  // "loop %x seq %x at EOF" or "loop %x seq %x off %x"
    l.hex(e->data_length);
    l.text(" seq ");
    l.hex(e->par & 0xFFFF);
    if (err_info == kAtEof) {
      l.text(" at EOF");
    } else {
      l.text(" off ");
      l.hex(std::uint32_t(err_info));
    }
  }
  l.put('\n');
}

}  // namespace host
