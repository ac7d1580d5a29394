// X.25 call, clear and registration listings.
#include "fixture.h"

namespace {

using namespace mngtest;

// One call block in readable form. A test sets only the fields it cares about and the zero
// defaults cover the rest; call_block lays it out as bytes, x25_event wraps those in an event
// message, deliver hands it on, and the text from ev() is compared whole with the expected
// listing.
struct Call {
  std::uint16_t facilities = 0, cug_sel = 0, cug_outg_acc = 0;
  std::uint16_t rpoa[4] = {0, 0, 0, 0};
  std::uint16_t t_delay = 0, bilateral_cug = 0, user_data_len = 0;
  std::uint8_t sizes[7] = {0, 0, 0, 0, 0, 0, 0};  // pckt sz, w sz, throughput (calling, called), fast_rest
  std::uint8_t nui_len = 0;
  Bytes nui;
  std::uint8_t rpoa_len = 0, call_redef_res = 0;
  std::string alternate, called, calling;
  std::uint8_t cline = 0;
  std::uint8_t others_len = 0;
  std::string others;
  Bytes user_data;
};

// Serialises field by field instead of copying the struct, so compiler padding and the
// variable-length members cannot disturb the layout. The order of the writes is the layout: moving
// one shifts every field after it.
Bytes call_block(const Call& c) {
  Bytes b;
  for (unsigned v : {c.facilities, c.cug_sel, c.cug_outg_acc, c.rpoa[0], c.rpoa[1], c.rpoa[2], c.rpoa[3], c.t_delay,
                     c.bilateral_cug, c.user_data_len})
    put16(b, v);
  b.insert(b.end(), c.sizes, c.sizes + 7);
  b.push_back(c.nui_len);
  Bytes nui = c.nui;
  // Resizing a copy leaves the caller's Call untouched, and pads with zeros or cuts to exactly 18
  // bytes. nui_len is written separately, so a test can make length and content disagree.
  nui.resize(18);
  b.insert(b.end(), nui.begin(), nui.end());
  b.push_back(c.rpoa_len);
  b.push_back(c.call_redef_res);
  put_text(b, c.alternate, 18);
  b.push_back(c.cline);
  put_text(b, c.called, 18);
  put_text(b, c.calling, 18);
  b.push_back(c.others_len);
  put_text(b, c.others, 30);
  Bytes ud = c.user_data;
  ud.resize(128);
  b.insert(b.end(), ud.begin(), ud.end());
  // 20 bytes of words, 7 sizes, 1 + 18 for nui, 2 single bytes, 18 + 1 + 18 + 18 for the addresses
  // and cline, 1 + 30 for others and 128 of user data make 262. EXPECT is used because gtest's
  // ASSERT macros cannot stand in a function that returns a value.
  EXPECT_EQ(b.size(), 262u);
  return b;
}

// The fixed values reappear in the heading of the listing: 0x0042 as "id 0042" and 0x99 as "time
// 00000099". The length is taken from the block, so it cannot drift from the content.
Bytes x25_event(std::uint16_t type, const Bytes& block, std::uint16_t status = 0) {
  Ev e{0x02, 0x02, 0x0042, type, status, 0x99, 0, std::uint16_t(block.size()), block};
  return msg(Head{}, event(e));
}

// Builds the ON/OFF table expected at the head of a listing. The argument on holds four-digit hex
// masks separated by spaces, written exactly as in the table; a mask spelt otherwise is silently
// taken as OFF.
std::string summary(const std::string& on, bool call) {
  // Rows run from the highest bit down, one line each. The text is compared byte for byte,
  // spelling and trailing blanks included. The null label marks the one row whose wording depends
  // on the kind of event.
  static const char* const labels[][2] = {
      {"8000", "Packet size negotiation -            "}, {"4000", "Window size negotiation -            "},
      {"2000", "Troughput class negotiation -        "}, {"1000", "Closed User Group selection (CUG) -  "},
      {"0800", "CUG with outgoing access selection - "}, {"0400", "Bilateral CUG -                      "},
      {"0200", "Reverse charging -                   "}, {"0100", "Fast select -                        "},
      {"0080", "Network User Identifier selection -  "}, {"0040", "Charging information request -       "},
      {"0020", "Rpoa selection -                     "}, {"0010", nullptr},
      {"0008", "Called line address modified -       "}, {"0004", "Transit delay -                      "},
  };
  std::string s = "\n";
  for (auto& l : labels) {
    const char* label = l[1] ? l[1]
                        : call ? "Call redirect/deflect notification - "
                               : "Call deflection selection -          ";
    s += label;
    s += on.find(l[0]) != std::string::npos ? "ON\n" : "OFF\n";
  }
  return s + "\n";
}

TEST_F(MngLogs, CallListingWholeForm) {
  Call c;
  // These bits must match the mask list given to summary below. They also decide which detail
  // sections are expected: 0x4000 is left out, so the table says OFF for window size and no window
  // sizes are listed.
  c.facilities = 0x8000 | 0x2000 | 0x1000 | 0x0100 | 0x0080 | 0x0020 | 0x0010 | 0x0004;
  c.cug_sel = 0x12;
  c.rpoa[0] = 0x0102;
  // Words are expected in hex without leading zeros: 0x0102 gives "102" and this one "beef".
  c.rpoa[1] = 0xBEEF;
  c.t_delay = 0x0300;
  // Packet sizes are given as powers of two: 7 is listed as 2^7 = 128 and 10 as 2^10 = 1024.
  c.sizes[0] = 7;   // 128
  c.sizes[1] = 10;  // 1024
  c.sizes[4] = 10;
  // A throughput code without a known rate: 10 is listed as 9600 bps, while 2 must come out as
  // "unknowen 2".
  c.sizes[5] = 2;
  c.nui_len = 2;
  c.nui = {0xa1, 0xb2};
  c.rpoa_len = 9;  // more than the four words: four listed
  c.alternate = "ABC";
  c.called = "12345";
  c.calling = std::string(18, '9');  // no NUL: 18 characters
  c.user_data_len = 3;
  c.user_data = {0xc0, 1, 0xff};
  c.others_len = 200;  // capped to the 30-byte field
  c.others = "xy\x1b";
  deliver(x25_event(0x8004, call_block(c)));
  // The board's bytes, escaped where they are no text.
  std::string others = "x y \\x1B ";
  // The text fills three bytes, so the 27 left of the 30-byte field are zeros, and each is
  // expected as an escape.
  for (int i = 3; i < 30; ++i) others += "\\x00 ";
  const std::string want = "time 00000099 X25 --> X25      id 0042 N_CALL_IND    \n" +
                           summary("8000 2000 1000 0100 0080 0020 0010 0004", true) +
                           "calling packet size = 128\ncalled packet size = 1024\n\n"
                           "Calling througput = 9600 bps\nCalled througput = unknowen 2\n\n"
                           "CUG selection = 12\n"
                           "Fast select : no restriction on response\n\n"
                           "nui_len = 2\nnui[0] = a1\nnui[1] = b2\n\n"
                           "rpoa_len = 9\nrpoa[0] = 102\nrpoa[1] = beef\nrpoa[2] = 0\nrpoa[3] = 0\n\n"
                           "Call deflection reason = 0\nCall deflected to :\nA, B, C, \n\n"
                           "tdelay = 300\n\n"
                           "Calling address:\n" +
                           std::string("9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 ") +
                           "\nCalled address:\n1 2 3 4 5 \n\n"
                           "User data length = 3\nUser data = \nc0 1 ff \n\n"
                           "Other facilities length = 200\nOther facilities = \n" +
                           others + "\n\n";
  EXPECT_EQ(ev(), want);
}

// Builds the clear block; mn, sc and cd are the lengths of the three charging areas.
Bytes clear_block(std::uint16_t facilities, std::uint8_t charging, std::uint8_t mn, std::uint8_t sc, std::uint8_t cd,
                  std::uint8_t cause, std::uint8_t diag) {
  Bytes b;
  put16(b, facilities);
  put16(b, 0);
  b.insert(b.end(), {charging, mn, sc, cd});
  // Each byte holds its own offset in the 72, so a printed number shows where it was read: the
  // areas start at 0, 24 (0x18) and 48 (0x30).
  for (int i = 0; i < 72; ++i) b.push_back(std::uint8_t(i));  // nm_info, sc_info, cd_info
  b.push_back(0x33);                                          // call_def_res
  put_text(b, "XY", 18);
  b.push_back(0);
  put_text(b, "", 18);
  put_text(b, "", 18);
  b.push_back(0);
  put_text(b, "", 30);
  put_text(b, "", 128);
  b.push_back(cause);
  b.push_back(diag);
  // 4 + 4 + 72 + 1 + 18 + 1 + 18 + 18 + 1 + 30 + 128 + 2 = 297.
  EXPECT_EQ(b.size(), 297u);
  return b;
}

TEST_F(MngLogs, ClearListingChargingTariffs) {
  // Length 3 lists the bytes 0 1 2. Length 16 gives two tariffs of two 4-byte counts. Length 200
  // exceeds its 24-byte area, so it is printed as given but only six 4-byte tariffs follow.
  deliver(x25_event(0x8006, clear_block(0x0010, 0xE0, 3, 16, 200, 0x0d, 0x42), 23));
  const std::string tail =
      "Calling address:\n\nCalled address:\n\n\n"
      "User data length = 0\nUser data = \n\n\n"
      "Other facilities length = 0\nOther facilities = \n\n\n";
  std::string cd;
  for (int i = 0; i < 6; ++i) {
    // Offset of tariff i in the pattern: tariff 0 shows 30 to 33 hex, and tariff 5 starts at 68
    // and shows 44 to 47, the last bytes of the area.
    const int b = 48 + 4 * i;
    char t[160];
    std::snprintf(t, sizeof t,
                  "Tariff #%d\nNumber of days = %x\nNumber of hours = %x\nNumber of minutes = %x\n"
                  "Number of seconds = %x\n",
                  i, b, b + 1, b + 2, b + 3);
    cd += t;
  }
  const std::string want = "time 00000099 X25 --> X25      id 0042 N_CLR_IND     (PROTOCOL_ERR )\n"
                           "cause = d\ndiagnostic = 42\n\n" +
                           summary("0010", false) +
                           "Charging by monetary unit:\n0 1 2 \n\n"
                           "Charging by segment count:\nInformation len = 16\n"
                           "Tariff #0\nNumber of segments send to the DTE : 18191a1b\n"
                           "Number of segments received by the DTE : 1c1d1e1f\n\n"
                           "Tariff #1\nNumber of segments send to the DTE : 20212223\n"
                           "Number of segments received by the DTE : 24252627\n\n"
                           "Charging by call duration:\nInformation len = 200\n" +
                           cd +
                           "\nCall deflection/redirection reason = 33\nCall deflected/redirected to :\nX Y \n\n" + tail;
  EXPECT_EQ(ev(), want);
}

// any_time and avail must be two bytes each, already in link order; otherwise the block is no
// longer the 29 bytes the test announces.
Bytes reg_block(std::uint8_t facilities, Bytes any_time, Bytes avail, std::uint8_t trpt_dte, std::uint8_t trpt_dce,
                std::uint8_t ps, std::uint8_t ranges) {
  Bytes b{facilities, 0x05};
  b.insert(b.end(), any_time.begin(), any_time.end());
  b.insert(b.end(), avail.begin(), avail.end());
  // A nonzero ps yields two different sizes, so swapped fields would show: 7 and 8 are listed as
  // 128 for dte and 256 for dce.
  b.insert(b.end(), {1, trpt_dte, trpt_dce, ps, std::uint8_t(ps ? ps + 1 : 0), 0, 0});
  // Only the last of the 14 range bytes is set, which proves that the listing reaches the end of
  // the area.
  for (int i = 0; i < 14; ++i) b.push_back(i == 13 ? ranges : 0);
  b.push_back(0x11);
  b.push_back(0x22);
  return b;
}

TEST_F(MngLogs, RegistrationListing) {
  struct RegCase {
    Bytes block;
    const char* want;
  };
  // The first case expects only the any-time section. The second expects the others; its
  // throughput code 99 is printed in hex, as "unknowen 63".
  const RegCase cases[] = {
      // The first byte on the link is the low byte: 0x40 0x00 is 0x0040, not the 0x4000 flag.
      {reg_block(0x02, {0x40, 0x00}, {0, 0}, 0, 0, 0, 0),
       "Facilities that may be negotiated at any time:\n"
       "Charging information facility - 0\nThroughput class negotiation - 0\nFlow cntrl param negotiation - 0\n"
       "Reverse charging acceptance - 0\nFast select acceptance - 0\nOutgoing calls barred - 0\n"
       "Incoming calls barred - 0\n\nCause = 11\nDiagnostic = 22\n\n\n"},
      {reg_block(0x0D, {0, 0}, {0x11, 0x80}, 10, 99, 7, 0xAB),
       "Facilities that may be negotiated only when all VC's are in state p1:\n"
       "Dbit modification facility - 1\nPacket retransmission facility - 0\nExtended pckt sequence numbering - 1\n\n"
       "Availability of facilities:\n"
       "Reverse charging facility - 1\nReverse charging acceptance - 0\nCharging information per call - 0\n"
       "Charging information per interface - 0\nCalled line address modified not - 0\n"
       "Dbit modification facility - 0\nPacket retransmission - 0\nExtended pckt sequence number - 0\n"
       "RPOA selection facility - 1\nLogical channel type ranges - 0\ndefault packet size registration - 0\n"
       "default window size registration - 0\ndefault trpt class assign reg - 1\n\n"
       "Non-negotiable facility value:\nLocal charging prevention - 1\n\n"
       "Default throughput class dte: 9600 bps\nDefault throughput class dce: unknowen 63\n"
       "Default packet size dce: 256\nDefault packet size dte: 128\n"
       "Logical channel type ranges:\n0 0 0 0 0 0 0 0 0 0 0 0 0 ab Cause = 11\nDiagnostic = 22\n\n\n"},
  };
  for (const RegCase& c : cases) {
    // Each comparison covers the whole of ev(), so a case must not see the listing of the one
    // before.
    fresh();
    // The length is written out: 2 + 2 + 2 + 7 + 14 + 2 = 29. The second byte is 0x82 where
    // x25_event has 0x02, and the heading expected here reads "X25 mng".
    Ev e{0x02, 0x82, 1, 0x800C, 0, 0, 0, 29, c.block};
    deliver(msg(Head{}, event(e)));
    EXPECT_EQ(ev(), std::string("time 00000000 X25 --> X25 mng  id 0001 MN_REG_IND    \n") + c.want);
  }
}

}  // namespace
