// Memory dump and disassembly windows against the in-process simulated
// board: reading, editing words and characters, writing back with MS,
// paging, the line assembler behind the disassembly window, the overlap
// of the windows, and the end of the board's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/mem.h"
#include "debugger/ui.h"
#include "debugger/windows.h"
#include "dfixture.h"
#include "lib/win.h"
#include "sim/monitor.h"

namespace {

constexpr int kQuit = 40, kWrite = 41, kCancel = 42, kNext = 43, kPrev = 44;
constexpr int kDasmQuit = 16, kDasmWrite = 17, kDasmNext = 19;

// The helpers skip the keyboard for most steps: they change the text in the windows' global
// buffers and call treat_dump or treat_dasm with the item a user would have chosen. Prompts and
// popups still read keys inside those calls, so their answers must be queued beforehand.
class Mem : public dtest::DebuggerTest {
 protected:
  sim::Board& start() {
    sim::Board& b = board();
    dbg::create_screen();
    return b;
  }
  // Goes straight to the simulated memory, past the debugger. A window already open does not
  // notice such a write until something makes it read again.
  static sim::Memory& mem(sim::Board& b) { return monitor(b).memory(); }
  static void answer(char c) { wtest::script.keys.push_back(wtest::key(c)); }
  // Ends the text with Enter, as an address prompt needs. The one-character overload adds none,
  // because popups and yes/no questions take a single key.
  static void answer(const std::string& s) {
    for (char c : s) answer(c);
    wtest::script.keys.push_back(wtest::key('\r', 28));
  }
  // Opens a window from its menu entry with the address typed at the prompt.
  static void open_dump(const std::string& adr) {
    answer(adr);
    dbg::dump_fnc(0);
  }
  static void open_dasm(const std::string& adr) {
    answer(adr);
    dbg::dasm_fnc(0);
  }

  // The length limit keeps the read inside one field, and a NUL ends it sooner, so a line emptied
  // behind the end of memory gives "".
  static std::string dump_text(int line, int ofs, int len) {
    const char* s = dbg::dump_data + dbg::kDumpLine * line + ofs;
    return std::string(s, strnlen(s, std::size_t(len)));
  }
  // Four digits and a separator make the step of five. The tests ask for words 0 to 3; on the
  // screen the gap before word 4 is one blank wider.
  static std::string word(int line, int w) { return dump_text(line, dbg::kDumpWords + 5 * w, 4); }
  static std::string chars(int line) { return dump_text(line, dbg::kDumpChars, 16); }
  static std::string dump_addr(int line) { return dump_text(line, 0, 8); }
  // Cuts the text to the field's length, plus the NUL, then reports the item as chosen. That call
  // is what checks the value, pads it and brings words and characters into step.
  static void edit_dump(int item, const std::string& text) {
    const win::STRUCT_ITEM& it = dbg::dump_fields[item];
    std::snprintf(dbg::dump_data + it.ofs, std::size_t(it.len) + 1, "%s", text.c_str());
    dbg::treat_dump(win::kActChosen, item);
  }

  // k may be 8: the entry behind the eight instructions holds the address where the next page
  // starts.
  static std::string dasm_addr(int k) { return std::string(dbg::dasm_data + dbg::kDasmLine * k); }
  // Drops the padding blanks, so that a test can compare the bare instruction.
  static std::string insn(int k) {
    std::string s(dbg::dasm_data + dbg::kDasmLine * k + dbg::kDasmText);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Changes the buffer and reports nothing, unlike edit_dump; the new text is picked up at the
  // next write or quit.
  static void set_insn(int k, const std::string& text) {
    std::snprintf(dbg::dasm_data + dbg::kDasmLine * k + dbg::kDasmText, dbg::kDasmTextLen + 1, "%s", text.c_str());
  }

  // Pass as from the size of answers() taken before the action, so that earlier traffic is not
  // counted. rfind with position 0 matches at the start of the string alone.
  static std::vector<std::string> sent_since(const sim::Board& b, std::size_t from, const std::string& prefix) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < b.answers().size(); ++i)
      if (b.answers()[i].rfind(prefix, 0) == 0) out.push_back(b.answers()[i]);
    return out;
  }
  static void fill(sim::Board& b, std::uint32_t at, std::initializer_list<std::uint16_t> words) {
    for (std::uint16_t w : words) {
      mem(b).write16(at, w);
      at += 2;
    }
  }
};

TEST_F(Mem, DumpOpensAtTheTypedAddressAndShowsWordsAndCharacters) {
  sim::Board& b = start();
  fill(b, 0x1000, {0x4142, 0x4344, 0x0001, 0x7e7f});
  open_dump("1000");
  ASSERT_NE(dbg::dump_struct_id, 0);
  EXPECT_EQ(win::active, win::wstruct_wind(dbg::dump_struct_id));
  EXPECT_EQ(dump_addr(0), "00001000");
  // Four lines of 16 bytes: the last one starts at 1000 + 30.
  EXPECT_EQ(dump_addr(3), "00001030");
  EXPECT_EQ(word(0, 0), "4142");
  EXPECT_EQ(word(0, 3), "7E7F");
  // 00, 01 and 7F are not printable and show as '.', while 7E is '~'; the eight zero bytes behind
  // them give eight more dots.
  EXPECT_EQ(chars(0), "ABCD..~.........");
  EXPECT_NE(text(3, 2, 71).find(" MEMORY DUMP "), std::string::npos);
  EXPECT_EQ(text(4, 3, 70), "00001000  4142 4344 0001 7E7F  0000 0000 0000 0000  ABCD..~.........");
  EXPECT_EQ(text(8, 12, 60), " quit      write      cancel      next      prev ");
  EXPECT_EQ(dbg::k9_ready, 1);
  EXPECT_EQ(text(1, 64, 80), " VEXILBUG: READY ");

  // Escape or a blank answer at the prompt opens nothing.
  dbg::treat_dump(win::kActChosen, kQuit);
  // The window must be closed first, or the id checked at the end would still be that of the
  // earlier one.
  ASSERT_EQ(dbg::dump_struct_id, 0);
  wtest::script.keys.push_back(wtest::key(27));
  dbg::dump_fnc(0);
  open_dump("   ");
  EXPECT_EQ(dbg::dump_struct_id, 0);
}

TEST_F(Mem, WordAndCharacterEditsStayInStepAndAreWritten) {
  sim::Board& b = start();
  fill(b, 0x2000, {0x3132, 0x3334, 0x0000, 0xffff});
  open_dump("2000");
  edit_dump(1, "4142");
  EXPECT_EQ(chars(0).substr(0, 2), "AB");
  // A short word is filled with zeros on the left: "20" becomes 0020, whose bytes show as '.' and
  // a blank.
  edit_dump(2, "20");
  EXPECT_EQ(word(0, 1), "0020");
  EXPECT_EQ(chars(0).substr(0, 4), "AB. ");
  EXPECT_EQ(dbg::dump_data_changed, 1);

  // The character column: every character but '.' gives its byte.
  edit_dump(19, "xy.z.");
  EXPECT_EQ(word(1, 0), "7879");
  EXPECT_EQ(word(1, 1), "007A") << "the byte under the '.' stays";
  EXPECT_EQ(word(1, 2), "0020") << "the column is padded with blanks";
  EXPECT_EQ(word(1, 3), "2020");
  EXPECT_EQ(chars(1), "xy.z.           ");

  const std::size_t from = b.answers().size();
  dbg::treat_dump(win::kActChosen, kWrite);
  EXPECT_EQ(dbg::dump_data_changed, 0);
  const auto ms = sent_since(b, from, "MS ");
  // Each of the four lines goes out as its own MS with its offset in hex, including the two that
  // were not edited.
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(ms[0], "MS 00002000+0+r7 414200200000FFFF0000000000000000\r");
  EXPECT_EQ(ms[1], "MS 00002000+10+r7 7879007A002020202020202020202020\r");
  EXPECT_EQ(mem(b).read16(0x2000), 0x4142);
  EXPECT_EQ(mem(b).read16(0x2002), 0x0020);
  EXPECT_EQ(mem(b).read16(0x2012), 0x007a);
  EXPECT_EQ(mem(b).read16(0x2016), 0x2020);
}

TEST_F(Mem, AnInvalidWordIsRefusedAndTheOldOneReturns) {
  sim::Board& b = start();
  fill(b, 0x2000, {0x1234});
  open_dump("2000");
  // Dismisses the error popup, which waits for its key inside edit_dump.
  answer(' ');
  edit_dump(1, "12g4");
  EXPECT_TRUE(seen_text("invalid hexadecimal field value"));
  EXPECT_EQ(word(0, 0), "1234");
  EXPECT_EQ(dbg::dump_data_changed, 0);

  // An edit left with Esc is checked all the same; a short one is filled.
  std::snprintf(dbg::dump_data + dbg::dump_fields[2].ofs, 5, "7");
  dbg::treat_dump(win::kActLeft, 2);
  EXPECT_EQ(word(0, 1), "0007");
  EXPECT_EQ(dbg::dump_data_changed, 1);
}

TEST_F(Mem, NextAndPrevPageBy40AndAskBeforeDroppingEdits) {
  sim::Board& b = start();
  open_dump("1000");
  dbg::treat_dump(win::kActChosen, kNext);
  EXPECT_EQ(dump_addr(0), "00001040");
  // From 1040, two steps of 40 back pass 1000 and reach 0FC0.
  dbg::treat_dump(win::kActChosen, kPrev);
  dbg::treat_dump(win::kActChosen, kPrev);
  EXPECT_EQ(dump_addr(0), "00000FC0");

  // An edit, then next: 'y' writes it, anything else drops it.
  edit_dump(1, "abcd");
  answer('y');
  dbg::treat_dump(win::kActChosen, kNext);
  EXPECT_TRUE(seen_text("memory display changed:"));
  EXPECT_EQ(mem(b).read16(0xfc0), 0xabcd);
  EXPECT_EQ(dump_addr(0), "00001000");
  edit_dump(1, "1111");
  answer('n');
  dbg::treat_dump(win::kActChosen, kPrev);
  EXPECT_EQ(mem(b).read16(0x1000), 0x0000);
  EXPECT_EQ(dump_addr(0), "00000FC0");
  EXPECT_EQ(dbg::dump_data_changed, 0);

  // Cancel reads again; quit with an edit asks (yes writes) and closes.
  edit_dump(1, "2222");
  dbg::treat_dump(win::kActChosen, kCancel);
  // ABCD was written to 0FC0 above, so seeing it again shows that cancel took the board's value
  // and dropped 2222.
  EXPECT_EQ(word(0, 0), "ABCD");
  edit_dump(2, "3333");
  answer('y');
  dbg::treat_dump(win::kActChosen, kQuit);
  EXPECT_EQ(dbg::dump_struct_id, 0);
  EXPECT_EQ(mem(b).read16(0xfc2), 0x3333);
}

TEST_F(Mem, TheEndOfMemory) {
  sim::Board& b = start();
  fill(b, 0xfffe0, {0x1234});
  open_dump("fffe0");
  ASSERT_NE(dbg::dump_struct_id, 0);
  EXPECT_EQ(dump_addr(1), "000FFFF0");
  EXPECT_EQ(dump_addr(2), "") << "behind the end of memory nothing is shown";
  EXPECT_NE(dbg::dump_fields[21].type & win::kItemReadOnly, 0);
  EXPECT_EQ(dbg::dump_fields[11].type & win::kItemReadOnly, 0);
  const std::size_t from = b.answers().size();
  dbg::treat_dump(win::kActChosen, kWrite);
  EXPECT_EQ(sent_since(b, from, "MS ").size(), 2u) << "only the lines shown are written";
  EXPECT_EQ(mem(b).read16(0xfffe0), 0x1234);

  // Next reads past the end: refused, the window keeps what it showed.
  answer(' ');
  dbg::treat_dump(win::kActChosen, kNext);
  EXPECT_TRUE(seen_text("USE LINE COMMAND TO DISPLAY THIS ADDRESS"));
  EXPECT_EQ(dump_addr(0), "000FFFE0");
  EXPECT_EQ(dbg::k9_ready, 1);

  // The disassembly needs nine lines: eight before the end is not enough.
  for (std::uint32_t a = 0xfffee; a < 0x100000; a += 2) mem(b).write16(a, 0x4e71);
  // The same message was already seen for the dump; without clearing, the last check would pass on
  // that one.
  wtest::script.seen.clear();
  open_dasm("fffee");
  EXPECT_NE(dbg::dasm_struct_id, 0);
  dbg::treat_dasm(win::kActChosen, kDasmQuit);
  // The address comes first and the key for the popup second. open_dasm would queue the address
  // behind a key queued earlier, so the steps are spelled out here.
  answer("ffff0");
  answer(' ');
  dbg::dasm_fnc(0);
  EXPECT_EQ(dbg::dasm_struct_id, 0);
  EXPECT_TRUE(seen_text("USE LINE COMMAND TO DISPLAY THIS ADDRESS"));
}

TEST_F(Mem, DisassemblyReadsEightInstructionsAndNextGoesOn) {
  sim::Board& b = start();
  // MOVE.W #$1234,D0 (4 bytes), then NOPs.
  fill(b, 0x3000, {0x303c, 0x1234});
  for (std::uint32_t a = 0x3004; a < 0x3040; a += 2) mem(b).write16(a, 0x4e71);
  open_dasm("3000");
  ASSERT_NE(dbg::dasm_struct_id, 0);
  EXPECT_EQ(dasm_addr(0), "00003000");
  EXPECT_EQ(insn(0), "MOVE.W  #$1234,D0");
  EXPECT_EQ(dasm_addr(1), "00003004");
  EXPECT_EQ(insn(1), "NOP");
  // 3000 + 4 for the MOVE.W + 7 * 2 for the NOPs = 3012.
  EXPECT_EQ(dasm_addr(8), "00003012") << "the address behind the eighth";
  EXPECT_NE(text(10, 2, 71).find(" MEMORY DISASSEMBLY "), std::string::npos);
  EXPECT_EQ(text(11, 3, 30), "00003000  MOVE.W  #$1234,D0 ");
  EXPECT_EQ(text(19, 7, 45), " quit      write      cancel      next ");
  dbg::treat_dasm(win::kActChosen, kDasmNext);
  EXPECT_EQ(dasm_addr(0), "00003012");
}

TEST_F(Mem, WritingMovesLaterLinesToTheAddressesTheMonitorReports) {
  sim::Board& b = start();
  fill(b, 0x3000, {0x303c, 0x1234});
  for (std::uint32_t a = 0x3004; a < 0x3040; a += 2) mem(b).write16(a, 0x4e71);
  open_dasm("3000");
  set_insn(0, "NOP");
  set_insn(1, "MOVEQ   #5,D3");
  dbg::treat_dasm(win::kActChosen, kDasmWrite);
  EXPECT_EQ(mem(b).read16(0x3000), 0x4e71);
  EXPECT_EQ(mem(b).read16(0x3002), 0x7605) << "the second line lands behind the two-byte NOP";
  EXPECT_EQ(dasm_addr(1), "00003002");
  EXPECT_EQ(dasm_addr(7), "0000300E");
  EXPECT_EQ(dasm_addr(8), "00003010");
  EXPECT_EQ(dbg::k9_ready, 1) << "the assembler was left";
  EXPECT_EQ(b.answers().back(), "DC 0\r");
  // Written lines are the new reference: quit asks nothing.
  wtest::script.seen.clear();
  dbg::treat_dasm(win::kActChosen, kDasmQuit);
  EXPECT_EQ(dbg::dasm_struct_id, 0);
  EXPECT_TRUE(wtest::script.seen.empty());
}

TEST_F(Mem, RefusedAndEmptyInstructionsAreReportedAndTheRestIsWritten) {
  sim::Board& b = start();
  for (std::uint32_t a = 0x3000; a < 0x3040; a += 2) mem(b).write16(a, 0x4e71);
  open_dasm("3000");
  set_insn(0, "FROB    D0");
  set_insn(2, "");
  set_insn(3, "RTS");
  // One key for each of the two popups. Their texts count lines from 1, set_insn from 0.
  answer(' ');
  answer(' ');
  dbg::treat_dasm(win::kActChosen, kDasmWrite);
  EXPECT_TRUE(seen_text("line 1: assembler error, instruction not written"));
  EXPECT_TRUE(seen_text("line 3: empty instruction - not writen"));
  EXPECT_EQ(mem(b).read16(0x3000), 0x4e71);
  EXPECT_EQ(mem(b).read16(0x3006), 0x4e75);
  EXPECT_EQ(insn(0), "FROB    D0") << "the refused text stays for another try";

  // It still differs from what the board holds: quit asks, and 'n' drops it.
  wtest::script.seen.clear();
  answer('n');
  dbg::treat_dasm(win::kActChosen, kDasmQuit);
  EXPECT_TRUE(seen_text(" data changed:"));
  EXPECT_EQ(dbg::dasm_struct_id, 0);
}

TEST_F(Mem, OverlapsIncludeTheEndsAndWrapAtTheTop) {
  // A range runs from the address to address + length, both included: 1000 with 64 reaches 1040
  // and meets a range starting there, but not one at 1041. Sums wrap at 32 bits: FFFFFFE0 + 64
  // ends at 00000020, which meets 00000010 and misses 00000021. Length 0 still covers its own
  // address.
  struct Case {
    const char* a;
    std::uint32_t la;
    const char* b;
    std::uint32_t lb;
    int overlap;
  } cases[] = {
      {"00001000", 64, "00001010", 48, 1}, {"00001000", 64, "00001040", 48, 1},
      {"00001000", 64, "00001041", 48, 0}, {"00001041", 48, "00001000", 64, 0},
      {"00001040", 48, "00001000", 64, 1}, {"00000FD0", 48, "00001000", 64, 1},
      {"00000FCF", 48, "00001000", 64, 0}, {"FFFFFFE0", 64, "00000010", 48, 1},
      {"FFFFFFE0", 64, "00000021", 48, 0}, {"00000010", 48, "FFFFFFF0", 64, 1},
      {"FFFFFFFF", 0, "FFFFFFFF", 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dbg::address_overlap(c.a, c.la, c.b, c.lb), c.overlap) << c.a << " " << c.b;
}

TEST_F(Mem, WindowsRefreshEachOtherAndAfterTrace) {
  sim::Board& b = start();
  for (std::uint32_t a = 0x1000; a < 0x1080; a += 2) mem(b).write16(a, 0x4e71);
  open_dump("1000");
  edit_dump(1, "1111");  // not written: a read of the dump drops it
  open_dasm("1042");
  // Nothing was edited in the disassembly, yet writing it makes an overlapping dump read again;
  // the 1111 left in the dump shows whether that happened.
  dbg::treat_dasm(win::kActChosen, kDasmWrite);
  EXPECT_EQ(word(0, 0), "1111") << "1042 is behind the dump's last byte";
  open_dasm("1040");
  dbg::treat_dasm(win::kActChosen, kDasmWrite);
  EXPECT_EQ(word(0, 0), "4E71") << "1040 is the dump's last byte";

  open_dasm("1010");
  set_insn(0, "MOVEQ   #1,D0");
  dbg::treat_dasm(win::kActChosen, kDasmWrite);
  EXPECT_EQ(word(1, 0), "7001") << "the dump shows the instruction just written";

  // Item 12 is the word at 1012, right behind the two-byte MOVEQ at 1010, so it is the second
  // disassembly line.
  edit_dump(12, "ffff");
  dbg::treat_dump(win::kActChosen, kWrite);
  EXPECT_EQ(insn(0), "MOVEQ   #$1,D0") << "as the monitor shows it";
  EXPECT_EQ(insn(1), "DC.W    $FFFF") << "the disassembly shows the words just written";

  // TRACE reads both windows again.
  mem(b).write16(0x1000, 0x7263);
  mem(b).write16(0x1012, 0x4e75);
  dbg::trace_fnc(0);
  EXPECT_EQ(word(0, 0), "7263");
  EXPECT_EQ(insn(1), "RTS");
  EXPECT_EQ(dbg::k9_ready, 1);
}

TEST_F(Mem, TheFormTakesKeysFromTheMemoryMenu) {
  sim::Board& b = start();
  // F10, MEMORY, DUMP, the address; Ins edits the first word, Enter ends
  // it, 'w' writes.
  for (std::uint16_t k : {wtest::ext(0x44), wtest::key('m'), wtest::key('u')}) wtest::script.keys.push_back(k);
  answer("1000");
  wtest::script.keys.push_back(wtest::ext(0x52));
  for (char c : std::string("beef")) answer(c);
  wtest::script.keys.push_back(wtest::key('\r', 28));
  answer('w');
  while (!wtest::script.keys.empty()) win::handle_input();
  ASSERT_NE(dbg::dump_struct_id, 0);
  EXPECT_EQ(mem(b).read16(0x1000), 0xbeef);
  // BE and EF are outside printable ASCII, so the typed word shows as two dots.
  EXPECT_EQ(chars(0).substr(0, 2), "..");
}

}  // namespace
