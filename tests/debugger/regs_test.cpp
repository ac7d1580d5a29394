// Register and offset-register windows against the in-process simulated
// board: the register display read into the form, the derived SR, SFC and
// DFC names, edits checked and written back, the offset registers and their
// dialogue; odd replies fed in as reply lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/regs.h"
#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "debugger/windows.h"
#include "dfixture.h"
#include "lib/win.h"
#include "sim/monitor.h"

namespace {

// The form state behind the register window (reg_data, reg_items, lines) is global to dbg, so it
// is reset before each test and again after it. The base fixture is set up first and torn down
// last. Tests put text straight into the form buffer and then call treat_regs with the item
// number, as an edit in the window would.
class Regs : public dtest::DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    dbg::reset_regs_state();
  }
  void TearDown() override {
    dbg::reset_regs_state();
    DebuggerTest::TearDown();
  }

  // The board with its registers set, and the screen started on it (which
  // opens the register window).
  sim::Board& start(void (*set)(sim::Regs&) = nullptr) {
    sim::Board& b = board();
    dbg::create_screen();
    // The registers are changed in the simulator once the screen is up, so the form still holds
    // what was read at start. Without the cancel below, tests would compare against those older
    // values.
    if (set) {
      set(monitor(b).regs());
      dbg::treat_regs(win::kActChosen, 27);  // "cancel": read again, nothing to write

    }
    return b;
  }

  static std::string field(int item) {
    const win::STRUCT_ITEM& it = dbg::reg_items[item];
    // The length is bounded by it.len, so the text of a full field ends at its width even if no
    // terminator is found there.
    return std::string(dbg::reg_data + it.ofs, strnlen(dbg::reg_data + it.ofs, it.len));
  }
  static void set_field(int item, const std::string& text) {
    const win::STRUCT_ITEM& it = dbg::reg_items[item];
    // Text longer than the field is cut to it.len characters. The terminator can land at ofs +
    // len, so a field's slot needs one byte more than its width.
    std::snprintf(dbg::reg_data + it.ofs, std::size_t(it.len) + 1, "%s", text.c_str());
  }
  // An edit of the field ended with Enter.
  static void edit(int item, const std::string& text) {
    set_field(item, text);
    dbg::treat_regs(win::kActChosen, item);
  }
  static bool read_only(int item) { return (dbg::reg_items[item].type & win::kItemReadOnly) != 0; }

  // Reply lines as read_all leaves them (then one empty text), read into
  // the register fields as refresh_regs does.
  static void read_reply(const std::vector<std::string>& reply) {
    // All slots are freed and nulled first, so that the first null behind the new lines ends the
    // reply. The lines are allocated with new[] below to match the delete[] used here.
    for (char*& l : dbg::lines) {
      delete[] l;
      l = nullptr;
    }
    std::size_t n = 0;
    // There is no bounds check: a test must pass fewer lines than dbg::lines has slots, with room
    // left for the empty text and the closing null.
    auto put = [&](const std::string& s) {
      dbg::lines[n] = new char[s.size() + 1];
      std::memcpy(dbg::lines[n++], s.c_str(), s.size() + 1);
    };
    for (const auto& s : reply) put(s);
    put("");
    // Items go in ascending order, which is the order the display lists the registers. 26 stops
    // short of the write and cancel items. The derived names come last because they are worked out
    // from the fields just read.
    for (int i = 0; i < 26; ++i) dbg::reg_input_item(i);
    dbg::reg_update_derived();
  }

  // The RS commands the board got since `from`.
  static std::vector<std::string> rs_sent(const sim::Board& b, std::size_t from) {
    std::vector<std::string> out;
    // `from` is a count of answers() taken earlier by the test. rfind at position 0 can match only
    // at the start, so this is a prefix test and an "RS " further inside a command is not counted.
    for (std::size_t i = from; i < b.answers().size(); ++i)
      if (b.answers()[i].rfind("RS ", 0) == 0) out.push_back(b.answers()[i]);
    return out;
  }
  // Asks the board itself, so a value found here has really arrived there and is not just in the
  // form. The text must lie within one reply line, and the command replaces the contents of
  // dbg::lines.
  static bool reply_has(const char* cmd, const std::string& text) {
    dbg::send_silent_cmd(cmd);
    for (int i = 0; dbg::lines[i]; ++i)
      if (std::string(dbg::lines[i]).find(text) != std::string::npos) return true;
    return false;
  }
  // Must be called before the action that opens the popup, since the popup takes its key from the
  // script while that action runs.
  static void answer(char c) { wtest::script.keys.push_back(wtest::key(c)); }
};

// Item numbers in the form. PC is 0 and VBR is 3; D0 to D7 are 10 to 17 and A0 to A7 are 18 to 25,
// so D3 is 10 + 3 = 13 and A7 is 18 + 7 = 25. 26 and 27 are actions, not registers.
constexpr int kSr = 1, kSrName = 2, kSfc = 4, kSfcName = 5, kDfc = 6, kDfcName = 7, kUsp = 8, kSsp = 9;
constexpr int kD3 = 13, kA7 = 25, kWrite = 26, kCancel = 27;

TEST_F(Regs, BoardRegisterDisplayFillsTheForm) {
  // SR 0x2704 has both trace bits clear (OFF), bit 13 set (S), priority 7 and condition bit 2 set
  // (Z), which gives TR:OFF_S_7_..Z.. below. With S set, A7 is the supervisor stack pointer, so
  // ssp and a[7] get the same value and the star goes to SSP.
  start([](sim::Regs& r) {
    r.pc = 0x1234;
    r.sr = 0x2704;
    r.sfc = 5;
    r.dfc = 1;
    r.d[3] = 0xdeadbeef;
    r.ssp = r.a[7] = 0x7f00;
  });
  ASSERT_NE(dbg::reg_struct_id, 0);
  EXPECT_EQ(field(0), "00001234");
  EXPECT_EQ(field(kSr), "2704");
  EXPECT_EQ(field(kSrName), "TR:OFF_S_7_..Z..");
  EXPECT_EQ(field(kSfc), "5");
  EXPECT_EQ(field(kSfcName), "=SD");
  EXPECT_EQ(field(kDfc), "1");
  EXPECT_EQ(field(kDfcName), "=UD");
  EXPECT_EQ(field(kD3), "DEADBEEF");
  EXPECT_EQ(field(kA7), "00007F00");
  EXPECT_STREQ(dbg::reg_items[kUsp].title, "USP ");
  EXPECT_STREQ(dbg::reg_items[kSsp].title, "SSP*");
  EXPECT_EQ(std::string(dbg::pc_str, 8), "00001234");
  // The SFC and DFC names follow from their codes and cannot be edited. The SR name can be: an
  // edit of it is turned back into an SR value.
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(read_only(i), i == kSfcName || i == kDfcName) << "item " << i;
  EXPECT_NE(text(2, 1, 52).find(" REGISTERS "), std::string::npos);
  EXPECT_EQ(text(3, 2, 51), "PC 00001234  SR 2704=TR:OFF_S_7_..Z.. VBR 00000000");
  EXPECT_EQ(text(5, 2, 13), "D0 00000000 ");
}

TEST_F(Regs, WrappedTokensUserStackAndUnlistedRegisters) {
  // The blanks before '=' vary, registers move to other lines and an empty line lies between them;
  // the reader must still find each token. The listing stops after A0, so items 19 to 25 (A1 to
  // A7) get no value.
  read_reply({"PC   =00000010 SR =0000=TR:OFF_._0_.....", "VBR =00000000 SFC =2=UP", "",
              "DFC =3=F3 USP*=00000100", "SSP =00000200 D0 =00000001 D1 =00000002 D2 =00000003 D3 =00000004",
              "D4 =00000005 D5 =00000006 D6 =00000007 D7 =00000008 A0 =00000009"});
  EXPECT_EQ(field(0), "00000010");
  EXPECT_EQ(field(kSrName), "TR:OFF_._0_.....");
  EXPECT_EQ(field(kSfcName), "=UP");
  EXPECT_EQ(field(kDfcName), "=F3");
  EXPECT_STREQ(dbg::reg_items[kUsp].title, "USP*");
  EXPECT_STREQ(dbg::reg_items[kSsp].title, "SSP ");
  EXPECT_EQ(field(kSsp), "00000200");
  EXPECT_EQ(field(17), "00000008");
  EXPECT_EQ(field(18), "00000009");
  EXPECT_FALSE(read_only(18));
  for (int i = 19; i <= kA7; ++i) EXPECT_TRUE(read_only(i)) << "item " << i;

  // A later listing with the registers again makes them editable.
  std::string d = "D0 =00000000", a = "A0 =00000000";
  // Starts at 1 because register 0 already opens both strings. Each address register gets its own
  // number as value, so A7 reads 00000007.
  for (int k = 1; k < 8; ++k) {
    d += " D" + std::to_string(k) + " =00000000";
    a += " A" + std::to_string(k) + " =0000000" + std::to_string(k);
  }
  read_reply({"PC =00000010 SR =0000=TR:OFF_._0_..... VBR =00000000",
              "SFC =2=UP DFC =3=F3 USP =00000000 SSP*=00000000", d, a});
  EXPECT_FALSE(read_only(kA7));
  EXPECT_EQ(field(kA7), "00000007");
}

TEST_F(Regs, UnexpectedDisplayIsReportedOnceAndKeepsTheOldValues) {
  // Gives SR the value 2704 that the next reply must leave alone. This reply ends after VBR, and
  // so does the next; the single message counted below shows that running out of registers is not
  // itself reported.
  read_reply({"PC =00000010 SR =2704=TR:OFF_S_7_..Z.. VBR =00000000"});
  answer(' ');
  // ':' stands where '=' is expected, so SR keeps its old text and turns read-only, while PC
  // before it and VBR behind it are taken from the new reply.
  read_reply({"PC =00000020 SR :2000 VBR =00000001"});
  EXPECT_TRUE(seen_text("unexpected output of RD command"));
  EXPECT_EQ(wtest::script.seen.size(), 1u) << "one message for the reply";
  EXPECT_EQ(field(0), "00000020");
  EXPECT_TRUE(read_only(kSr));
  EXPECT_EQ(field(kSr), "2704");
  EXPECT_EQ(field(3), "00000001") << "reading goes on behind the bad token";
  EXPECT_FALSE(read_only(3));

  // A reply cut inside a value: what is there is taken, nothing beyond it.
  read_reply({"PC =0000"});
  EXPECT_EQ(field(0), "0000");
  EXPECT_TRUE(read_only(kSr));
}

// Example: TR:ALL_._3_C..N. gives 8000 for ALL, nothing for '.', 0300 for priority 3, and 8 + 1
// for N and C, so 8309. Flags may be typed in any order and in lower case, and are shown again in
// the order XNZVC. The trace name must be in capitals: "inv" is refused where "INV" passes.
TEST_F(Regs, SrMnemonicEdits) {
  struct Case {
    const char* typed;
    const char* sr;        // SR afterwards
    const char* mnemonic;  // shown afterwards
    const char* reason;    // null: accepted
  } cases[] = {
      {"TR:ALL_._3_C..N.", "8309", "TR:ALL_._3_.N..C", nullptr},
      {"TR:inv_s_7_xzvcn", nullptr, nullptr, "trace bits"},
      {"TR:INV_s_7_xzvcn", "e71f", "TR:INV_S_7_XNZVC", nullptr},
      {"TR:CHG_S_0_.....", "6000", "TR:CHG_S_0_.....", nullptr},
      {"TR:ALL-._3_C..N.", nullptr, nullptr, "missing/misplaced '_'"},
      {"TR:ALL_.-3_C..N.", nullptr, nullptr, "missing/misplaced '_'"},
      {"TX:ALL_._3_.....", nullptr, nullptr, "trace bits"},
      {"TR:ALL_Q_3_.....", nullptr, nullptr, "supervisor bit"},
      {"TR:ALL_._8_.....", nullptr, nullptr, "priority level"},
      {"TR:ALL_._3_..Q..", nullptr, nullptr, "condition codes"},
      {"TR:ALL_._3", nullptr, nullptr, "missing/misplaced '_'"},
  };
  for (const Case& c : cases) {
    // Each case starts from SR 2704, so a refused edit has a known value and mnemonic to fall back
    // to, and no case depends on the one before.
    read_reply({"PC =00000010 SR =2704=TR:OFF_S_7_..Z.. VBR =00000000"});
    wtest::script.seen.clear();
    if (c.reason) answer(' ');
    edit(kSrName, c.typed);
    if (c.reason) {
      EXPECT_TRUE(seen_text(std::string(" invalid SR mnemonic (") + c.reason + ") ")) << c.typed;
      EXPECT_EQ(field(kSr), "2704") << c.typed;
      EXPECT_EQ(field(kSrName), "TR:OFF_S_7_..Z..") << c.typed;
    } else {
      EXPECT_TRUE(wtest::script.seen.empty()) << c.typed;
      EXPECT_EQ(field(kSr), c.sr) << c.typed;
      EXPECT_EQ(field(kSrName), c.mnemonic) << c.typed;
    }
  }
}

TEST_F(Regs, HexFieldsAndFunctionCodesAreChecked) {
  start();
  ASSERT_EQ(field(kSfc), "5");
  answer(' ');
  // A function code has three bits. 9 is a valid hex digit but too large, so the old 5 returns in
  // the form, in its derived name and on the screen.
  edit(kSfc, "9");
  EXPECT_TRUE(seen_text("invalid value of SFC register"));
  EXPECT_EQ(field(kSfc), "5");
  EXPECT_EQ(field(kSfcName), "=SD");
  EXPECT_EQ(text(4, 6, 9), "5=SD");

  // Nothing is written to the board here, yet 6 becomes the value that the refused A falls back
  // to. The fallback is the last accepted text, not the last value read.
  edit(kDfc, "6");
  EXPECT_EQ(field(kDfcName), "=SP");
  wtest::script.seen.clear();
  answer(' ');
  edit(kDfc, "A");
  EXPECT_TRUE(seen_text("invalid value of DFC register"));
  EXPECT_EQ(field(kDfc), "6") << "the accepted edit is the previous value";

  // The opposite direction to the mnemonic edits: 0x0011 is bit 4 (X) and bit 0 (C), with trace,
  // supervisor and priority all zero.
  edit(kSr, "0011");
  EXPECT_EQ(field(kSrName), "TR:OFF_._0_X...C");

  wtest::script.seen.clear();
  answer(' ');
  edit(kD3, "12zz");
  EXPECT_TRUE(seen_text("invalid hexadecimal field value"));
  EXPECT_EQ(field(kD3), "00000000");
  // An accepted value is padded with zeros to the field's width and put in capitals.
  edit(kD3, "abc");
  EXPECT_EQ(field(kD3), "00000ABC");

  // Left with Esc: checked all the same.
  wtest::script.seen.clear();
  answer(' ');
  // edit() would send kActChosen, so the text is set separately and the field is then left with
  // kActLeft.
  set_field(kD3, "q");
  dbg::treat_regs(win::kActLeft, kD3);
  EXPECT_TRUE(seen_text("invalid hexadecimal field value"));
  EXPECT_EQ(field(kD3), "00000ABC");
}

TEST_F(Regs, WriteSendsChangedRegistersAndTheBoardHasThem) {
  sim::Board& b = start([](sim::Regs& r) { r.ssp = r.a[7] = 0x8000; });
  ASSERT_STREQ(dbg::reg_items[kSsp].title, "SSP*");
  // Taken after start(), so that commands sent while the screen came up are not counted.
  std::size_t from = b.answers().size();
  edit(kD3, "1234abcd");
  edit(kSsp, "9000");
  edit(kSfc, "2");
  dbg::treat_regs(win::kActChosen, kWrite);
  // Commands go out in form order, not in the order of the edits: D3 was edited first but is sent
  // last. A7 is the same register as the active SSP, yet no RS A7 follows.
  EXPECT_EQ(rs_sent(b, from),
            (std::vector<std::string>{"RS SFC  2+r7\r", "RS SSP  00009000+r7\r", "RS D3  1234ABCD+r7\r"}));
  EXPECT_TRUE(reply_has("RD", "D3 =1234ABCD"));
  EXPECT_TRUE(reply_has("RD", "SSP*=00009000"));
  EXPECT_EQ(monitor(b).regs().sfc, 2u);
  EXPECT_EQ(field(kSfcName), "=UP");
  EXPECT_EQ(field(kA7), "00009000") << "the window was read again";

  // Only D3 edited now: D3 goes out, and whatever else differs from the
  // last write (A7 changed on the board meanwhile, and was read since).
  monitor(b).regs().d[0] = 0x55;
  // The refresh puts the board's new D0 in the form but does not count as a write. D0 therefore
  // still differs from what was last written and goes out with D3, although nobody edited it.
  dbg::refresh_regs();
  EXPECT_EQ(field(10), "00000055");
  from = b.answers().size();
  edit(kD3, "1");
  dbg::treat_regs(win::kActChosen, kWrite);
  EXPECT_EQ(rs_sent(b, from), (std::vector<std::string>{"RS D0  00000055+r7\r", "RS D3  00000001+r7\r"}));

  // Cancel drops the edit.
  from = b.answers().size();
  edit(kD3, "77");
  dbg::treat_regs(win::kActChosen, kCancel);
  EXPECT_TRUE(rs_sent(b, from).empty());
  EXPECT_EQ(field(kD3), "00000001");
}

// In supervisor state SSP and A7 are one register shown in two fields. If SSP were edited to 9000
// and both fields were sent, a later RS A7 with the old 00008000 would undo the edit. So just the
// edited one may go out.
TEST_F(Regs, AnEditedStackPointerIsNotOverwrittenThroughA7) {
  struct Case {
    int edited;
    const char* text;
    const char* rs;  // the one RS for the stack pointer
  } cases[] = {
      {kSsp, "9000", "RS SSP  00009000+r7\r"},
      {kA7, "A000", "RS A7  0000A000+r7\r"},
  };
  sim::Board& b = start();
  std::uint32_t moved = 0x8000;
  for (const Case& c : cases) {
    // The stack moved since the last write: SSP and A7 both differ from it.
    dbg::treat_regs(win::kActChosen, kCancel);
    // The two fields move together, to 0x8000 in the first round and 0x8001 in the second, so
    // neither matches the last write when the edit comes.
    monitor(b).regs().ssp = monitor(b).regs().a[7] = moved++;
    dbg::refresh_regs();
    const std::size_t from = b.answers().size();
    edit(c.edited, c.text);
    dbg::treat_regs(win::kActChosen, kWrite);
    EXPECT_EQ(rs_sent(b, from), std::vector<std::string>{c.rs}) << c.text;
    EXPECT_EQ(monitor(b).regs().ssp, std::stoul(c.text, nullptr, 16)) << c.text;
    EXPECT_EQ(field(kSsp), field(kA7));
  }
}

TEST_F(Regs, SupervisorBitChangesTheActiveStackPointer) {
  sim::Board& b = start();
  // Bit 13 is clear in 0x0700, which selects the user stack. The star moves from SSP to USP once
  // the write has read the registers again.
  edit(kSr, "0700");
  dbg::treat_regs(win::kActChosen, kWrite);
  EXPECT_EQ(monitor(b).regs().sr, 0x0700u);
  EXPECT_STREQ(dbg::reg_items[kUsp].title, "USP*");
  EXPECT_STREQ(dbg::reg_items[kSsp].title, "SSP ");
  EXPECT_EQ(field(kSrName), "TR:OFF_._7_.....");
}

// ---- Offset registers ----

class Offsets : public Regs {
 protected:
  // Each offset register has a slot of 18 bytes, at most 17 characters and the terminator. Eight
  // slots take 144 bytes, and the digit of the automatic register follows at offset 144.
  static std::string ofs(int k) { return std::string(dbg::offset_data + 18 * k); }
  static void set_ofs(int k, const std::string& v) { std::snprintf(dbg::offset_data + 18 * k, 18, "%s", v.c_str()); }
};

TEST_F(Offsets, OpenReadEditWrite) {
  sim::Board& b = start();
  dbg::offset_fnc(0);
  ASSERT_NE(dbg::offset_struct_id, 0);
  EXPECT_NE(text(13, 50, 71).find(" OFFSET REGISTERS "), std::string::npos);
  EXPECT_EQ(ofs(0), "00000000");
  EXPECT_EQ(std::string(dbg::offset_data + 144), "7");
  EXPECT_EQ(text(14, 51, 70), "r0 00000000         ");
  EXPECT_EQ(text(22, 51, 70), "authomatic reg 7    ");

  const std::size_t from = b.answers().size();
  // Items 0 to 7 are the offset registers, 8 is the automatic register, 9 quits, 10 writes and 11
  // cancels. The digit is passed through item 8 to be checked before item 10 writes.
  set_ofs(2, "2000");
  dbg::offset_data[144] = '3';
  dbg::treat_offset(win::kActChosen, 8);
  dbg::treat_offset(win::kActChosen, 10);
  std::vector<std::string> sent(b.answers().begin() + long(from), b.answers().end());
  // The value goes out as typed, without padding; the eight digits seen later come from reading
  // the board again. Searching the list leaves the other commands of the dialogue free.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "RS r2 2000+r7\r"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "OF r3;A\r"), sent.end());
  EXPECT_TRUE(reply_has("OF", "r2  =00002000"));
  EXPECT_TRUE(reply_has("OF", "r3* =00000000"));
  EXPECT_EQ(ofs(2), "00002000");
  EXPECT_EQ(std::string(dbg::offset_data + 144), "3");
  EXPECT_EQ(dbg::board_output[0], 0) << "the offset dialogue ended";
  EXPECT_EQ(dbg::k9_ready, 1);

  // The automatic register takes 0 to 7 only.
  answer(' ');
  dbg::offset_data[144] = '9';
  dbg::treat_offset(win::kActChosen, 8);
  EXPECT_TRUE(seen_text("authomatic register number must be 0-7"));
  EXPECT_EQ(std::string(dbg::offset_data + 144), "3");

  // A value the monitor refuses is reported; the others are written.
  wtest::script.seen.clear();
  answer(' ');
  // r1 comes before r4, so finding r4 on the board shows that the refusal did not stop the write.
  // r1 then shows what the board still holds.
  set_ofs(1, "zz");
  set_ofs(4, "40");
  dbg::treat_offset(win::kActChosen, 10);
  EXPECT_TRUE(seen_text(" r1 - invalid value, not written "));
  EXPECT_TRUE(reply_has("OF", "r4  =00000040"));
  EXPECT_EQ(ofs(1), "00000000");
}

TEST_F(Offsets, F3OpensTheWindowAndAnEditEndsInIt) {
  start();
  wtest::script.keys.push_back(wtest::ext(0x3d));
  while (!wtest::script.keys.empty()) win::handle_input();
  ASSERT_NE(dbg::offset_struct_id, 0);
  EXPECT_EQ(win::active, win::wstruct_wind(dbg::offset_struct_id));

  // Ins edits the first field; the text typed replaces r0 and Enter ends it.
  wtest::script.keys.push_back(wtest::ext(0x52));
  for (char c : std::string("1000")) wtest::script.keys.push_back(wtest::key(c));
  wtest::script.keys.push_back(wtest::key('\r', 28));
  // Enter ends the edit within the form; 'w' is what writes r0 to the board.
  wtest::script.keys.push_back(wtest::key('w'));
  while (!wtest::script.keys.empty()) win::handle_input();
  EXPECT_TRUE(reply_has("OF", "r0  =00001000"));
}

TEST_F(Offsets, QuitCancelAndRereadAsk) {
  sim::Board& b = start();
  dbg::offset_fnc(0);
  set_ofs(5, "50");

  ASSERT_NE(dbg::offset_struct_id, 0);
  ASSERT_EQ(win::wstruct_id(&dbg::offset_struct), dbg::offset_struct_id);
  // Reread refused: the edit stays; accepted: it is gone.
  answer('n');
  // With the window already open, offset_fnc rereads it instead of opening it, and asks first
  // because r5 differs from what was read.
  dbg::offset_fnc(0);
  EXPECT_TRUE(seen_text("press 'y' or left mouse button to reread"));
  EXPECT_EQ(ofs(5), "50");
  answer('y');
  dbg::offset_fnc(0);
  EXPECT_EQ(ofs(5), "00000000");

  set_ofs(5, "50");
  // No answer is queued for item 11, unlike the reread through offset_fnc.
  dbg::treat_offset(win::kActChosen, 11);
  EXPECT_EQ(ofs(5), "00000000") << "cancel reads again";

  // Quit with a change, answered yes: written, then closed.
  set_ofs(6, "60");
  const std::size_t from = b.answers().size();
  answer('y');
  dbg::treat_offset(win::kActChosen, 9);
  EXPECT_EQ(dbg::offset_struct_id, 0);
  EXPECT_NE(std::find(b.answers().begin() + long(from), b.answers().end(), "RS r6 60+r7\r"), b.answers().end());
  EXPECT_TRUE(reply_has("OF", "r6  =00000060"));

  // Closed, the window is not read after commands.
  const std::size_t after = b.answers().size();
  // The count of commands received stays the same, so the refresh sent nothing at all.
  dbg::refresh_offset();
  EXPECT_EQ(b.answers().size(), after);

  // Quit with a change, answered no: nothing written.
  dbg::offset_fnc(0);
  // The board holds 60 from the earlier quit, so 61 would show up if this edit were written.
  set_ofs(6, "61");
  answer('n');
  dbg::treat_offset(win::kActChosen, 9);
  EXPECT_EQ(dbg::offset_struct_id, 0);
  EXPECT_TRUE(reply_has("OF", "r6  =00000060"));
}

}  // namespace
