// Structure exchange against the simulated protocol software on the board:
// records shown as forms laid out from the descriptor tables, written back,
// read and scanned again by replaying their dialogue, zoomed until "stop";
// and records fed by hand for the edges (counted lengths, alternate bit
// tables out of range, unknown ids).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dfixture.h"
#include "host/host.h"
#include "lib/win.h"
#include "platform/clock.h"
#include "session/session.h"
#include "protosw/tables/tables.h"
#include "protosw/vdifs.h"
#include "sim/board.h"
#include "sim/console.h"
#include "sim/protosw.h"
#include "swfixture.h"
#include "tfixture.h"

namespace {

using ttest::Forms;
using ttest::Structs;
using win::STRUCT_DESC;
using win::STRUCT_ITEM;

// LAPB menu items.
constexpr int kLapb = 2, kReadLink = 2, kDisplayTxI = 10, kScanPool = 14, kZoomStats = 17;
constexpr int kLapbLink = 84, kLapbStats = 86, kTxFrame = 3, kTxFrameShort = 5;

// The LAPB link record: title, the instance line from the answer, every
// field of the descriptor with the board's bytes in hexadecimal, groups,
// translated names, and quit/read/write under the last line.
TEST_F(Structs, LinkRecordShowsTheFieldsOfItsDescriptor) {
  option(kLapb, kReadLink, "2\r");
  STRUCT_DESC* d = form(kLapbLink);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(protosw::vstruct_id[kLapbLink], 0);
  EXPECT_STREQ(d->name, "LAPB LINK");
  EXPECT_STREQ(d->items[0].title, "instance id: 2  ");
  EXPECT_EQ(d->items[0].type, 0x42);
  const auto& bytes = con->sw.data_of(kLapbLink, 2);
  EXPECT_EQ(value(kLapbLink, "id "), hex(bytes, 0, 2));
  EXPECT_EQ(value(kLapbLink, "FRMR "), hex(bytes, 25, 8));
  EXPECT_EQ(value(kLapbLink, "i tail "), hex(bytes, 54, 4));
  const int flags = item_of(kLapbLink, "flags ");
  ASSERT_GE(flags, 0);
  EXPECT_EQ(d->items[flags].type, win::kItemField | win::kItemHasGroups);
  EXPECT_EQ(d->items[flags + 1].type, 0x0A);
  EXPECT_EQ(d->items[flags + 1].ofs, flags);
  EXPECT_EQ(d->items[item_of(kLapbLink, "state ")].type, win::kItemField | win::kItemTranslation);
  // Rows as in the table, one lower for the instance line; label column + 1.
  const STRUCT_ITEM& id_item = d->items[1];
  EXPECT_EQ(id_item.row, 2);
  EXPECT_EQ(id_item.col, 1);
  int b = 0;
  while (!(d->items[b].type & win::kItemButton)) ++b;
  EXPECT_STREQ(d->items[b].title, "quit");
  EXPECT_STREQ(d->items[b + 1].title, "read");
  EXPECT_STREQ(d->items[b + 2].title, "write");
  EXPECT_EQ(d->items[b + 3].type, 0);
  EXPECT_EQ(d->items[b].row, d->y1 - d->y - 1) << "on the last line of the window";
  EXPECT_NE(text(d->y).find("LAPB LINK"), std::string::npos);
  EXPECT_NE(text(d->y + 1).find("instance id: 2"), std::string::npos);
  EXPECT_EQ(text(d->y + 2, 2, 9), "id  " + hex(bytes, 0, 2)) << "the label, then its value";
}

// A field typed into the form reaches the board only by "write", which
// replays the dialogue and answers the record with the form's bytes; a
// "read" then shows what the board holds.
TEST_F(Structs, WrittenFieldIsReadBackFromTheBoard) {
  option(kLapb, kReadLink, "1\r");
  STRUCT_DESC* d = form(kLapbLink);
  ASSERT_NE(d, nullptr);
  const int t1 = item_of(kLapbLink, "T1  ");
  ASSERT_GE(t1, 0);
  std::snprintf(win::wstruct_last_field_val, sizeof win::wstruct_last_field_val, "%s", d->data + d->items[t1].ofs);
  std::strcpy(d->data + d->items[t1].ofs, "4a");
  choose(kLapbLink, t1);
  EXPECT_EQ(value(kLapbLink, "T1  "), "004A") << "normalised as hexadecimal";
  EXPECT_NE(hex(con->sw.data_of(kLapbLink, 1), 9, 2), "004a") << "nothing sent yet";
  const std::size_t from = board_->answers().size();
  choose(kLapbLink, item_of(kLapbLink, "write"));
  EXPECT_EQ(hex(con->sw.data_of(kLapbLink, 1), 9, 2), "004a");
  std::vector<std::string> sent;
  for (const auto& a : answers_since(from))
    if (!a.empty()) sent.push_back(a);
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], "203\r") << "the option again";
  EXPECT_EQ(sent[1], "1\r") << "its answer, the question not shown";
  EXPECT_EQ(sent[2].substr(0, 2), "\xA6\x54");
  EXPECT_EQ(sent[2].size(), 4u + 58);
  EXPECT_EQ(protosw::struct_in_write, 0);
  // Read after a change on the board: the form follows it.
  con->sw.data_of(kLapbLink, 1)[9] = 0x12;
  choose(kLapbLink, item_of(kLapbLink, "read"));
  EXPECT_EQ(value(kLapbLink, "T1  "), "124a");
  EXPECT_EQ(protosw::vstruct_id[kLapbLink] != 0, true);
}

// "read" on the n-th record of a queue answers the ones before it with
// "r\r" and refreshes the form with the n-th.
TEST_F(Structs, ReadOnTheThirdRecordOfAQueueSkipsTwo) {
  const int queue = 4 * 100 + 3;  // the Tx I queue of LAPB link 3
  ASSERT_GT(con->sw.frames_in_queue(queue), 3) << "the third frame is not the last";
  option(kLapb, kDisplayTxI, "3\r");
  STRUCT_DESC* d = form(kTxFrameShort);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->user_data, con->sw.frames_in_queue(queue)) << "the last frame of the queue is shown";
  d->user_data = 3;
  choose(kTxFrameShort, item_of(kTxFrameShort, "read"));
  EXPECT_EQ(value(kTxFrameShort, "data(ascii) ").substr(0, 9), "FRAME 002") << "the third frame";
  EXPECT_EQ(d->user_data, 3);
}

// Scan: the frame step asked; Enter is 1, Esc 0, the sum kept in 0-999;
// the board gets 0xA4, the number, "\r".
TEST_F(Structs, ScanAsksTheStepAndKeepsTheFrameInRange) {
  option(kLapb, kScanPool);
  STRUCT_DESC* d = form(kTxFrame);
  ASSERT_NE(d, nullptr);
  const int scan = item_of(kTxFrame, "scan");
  ASSERT_GE(scan, 0) << "a scan option's form scans instead of reading";
  EXPECT_EQ(item_of(kTxFrame, "read"), -1);
  EXPECT_EQ(value(kTxFrame, "frame number ").substr(0, 1), "0");
  struct Case {
    const char* frame;
    const char* keys;
    const char* sent;
  } cases[] = {
      {"998      ", "\r", "\xA4" "999\r"}, {"998      ", "5\r", "\xA4" "999\r"}, {"998      ", "\x1b", "\xA4" "998\r"},
      {"1        ", "-3\r", "\xA4" "0\r"}, {"0        ", "2\r", "\xA4" "2\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame + std::string(" + ") + c.keys);
    int fn = item_of(kTxFrame, "frame number ");
    std::strcpy(form(kTxFrame)->data + form(kTxFrame)->items[fn].ofs, c.frame);
    const std::size_t from = board_->answers().size();
    keys(c.keys);
    choose(kTxFrame, scan);
    bool found = false;
    for (const auto& a : answers_since(from)) found |= a == c.sent;
    EXPECT_TRUE(found);
    EXPECT_TRUE(seen_text("enter 'n' (dec) to advance n frames : (1)"));
  }
  // The frame asked for is shown (past the queue's end: its last frame).
  EXPECT_EQ(std::atoi(value(kTxFrame, "frame number ").c_str()),
            std::min(2, con->sw.frames_in_queue(3 * 100) - 1));
}

// The software stopped while its scan prompt is open (the control menu's
// abort, run from the prompt's idle hook): the prompt closes by itself,
// nothing reaches the board, and the keys typed are left for the next
// screen.
TEST_F(Structs, ScanPromptClosesWhenTheSoftwareStops) {
  option(kLapb, kScanPool);
  const int scan = item_of(kTxFrame, "scan");
  ASSERT_GE(scan, 0);
  const auto keep = win::usr_fnc;
  win::usr_fnc = [](std::int16_t) {
    if (protosw::prompt_asked) dbg::vexil_sw_run = 0;  // the prompt is up
    return 0;
  };
  protosw::prompt_asked = 0;
  const std::size_t from = board_->answers().size();
  keys("5\r");
  choose(kTxFrame, scan);
  win::usr_fnc = keep;
  EXPECT_EQ(protosw::prompt_asked, 1) << "the board asked";
  for (const auto& a : answers_since(from)) EXPECT_NE(a.substr(0, 1), "\xA4") << "a frame number went out";
  EXPECT_EQ(wtest::script.keys.size(), 2u) << "the keys wait for the next screen";
  wtest::script.keys.clear();
  dbg::vexil_sw_run = 1;
}

// A zoom form is read-only with only "stop"; the board refreshes it at its
// pace while the rest of the screen is frozen; "stop" sends ESC twice,
// closes the form, and the board is back at its menu.
TEST_F(Structs, ZoomRefreshesUntilStop) {
  keys("0\r");
  protosw::send_menu_option(kLapb, kZoomStats);
  ASSERT_TRUE(pump_until([] { return protosw::vstructs[kLapbStats] != nullptr; }));
  STRUCT_DESC* d = form(kLapbStats);
  EXPECT_EQ(protosw::zoom_menu_option, 2);
  int b = 0;
  while (!(d->items[b].type & win::kItemButton)) ++b;
  EXPECT_STREQ(d->items[b].title, "stop");
  EXPECT_EQ(d->items[b + 1].type, 0);
  for (int i = 0; i < b; ++i) EXPECT_TRUE(d->items[i].type & win::kItemReadOnly) << "item " << i;
  protosw::vexil_poll();
  EXPECT_EQ(protosw::zoom_menu_option, 3);
  EXPECT_EQ(win::freeze_on, 1);
  EXPECT_EQ(win::active, d->wind);
  const std::string first = value(kLapbStats, "rx FRMR ");
  const std::int64_t t0 = platform::now_ms();
  ASSERT_TRUE(pump_until([&] { return value(kLapbStats, "rx FRMR ") != first; }));
  EXPECT_GE(platform::now_ms() - t0, sim::kZoomPaceMs - 20) << "refreshed at the board's pace";
  // Elsewhere the screen is frozen: the bar does not open.
  wtest::script.keys.push_back(wtest::ext(win::kScanF10));
  keys(" ");
  protosw::vexil_poll();
  EXPECT_TRUE(seen_text("ACTION FORBIDEN"));
  EXPECT_TRUE(seen_text("you must press stop button"));
  const std::size_t from = board_->answers().size();
  keys("s");
  protosw::vexil_poll();
  int escs = 0;
  for (const auto& a : answers_since(from)) escs += a == "\x1b";
  EXPECT_EQ(escs, 2);
  EXPECT_EQ(protosw::vstruct_id[kLapbStats], 0);
  EXPECT_EQ(protosw::vstructs[kLapbStats], nullptr);
  EXPECT_EQ(protosw::zoom_menu_option, 0);
  EXPECT_EQ(win::freeze_on, 0);
  EXPECT_EQ(protosw::ready_for_option, 1) << "the board stopped and reported its menu";
  const std::size_t after = board_->answers().size();
  pump_until([] { return false; }, 1000);
  for (const auto& a : answers_since(after)) EXPECT_EQ(a, "") << "no record came after the stop";
}

// The dialogue kept for a record: a bare Enter stands for the question's
// default in parentheses, and shows as it in the instance line; a question
// with none shows "dflt".
TEST_F(Forms, InstanceLineNamesTheAnswersWithDefaults) {
  protosw::struct_sequence(0, "203\r");
  protosw::struct_sequence(1, "\r", "link number (2) [0-7] : ");
  protosw::struct_sequence(1, "\r", "file name : ");
  protosw::struct_sequence(1, "x7\r", "value (16) : ");
  protosw::struct_sequence(2, kLapbLink);
  const char* s = protosw::vstruct_sequence[kLapbLink];
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "203\r");
  EXPECT_STREQ(s + 5, "2\r");
  EXPECT_STREQ(s + 8, "\r");
  EXPECT_STREQ(s + 10, "x7\r");
  EXPECT_STREQ(s + 14, "");
  std::vector<std::uint8_t> rec(4 + 58, 0);
  rec[0] = 0xA6;
  rec[1] = kLapbLink;
  feed(std::string(rec.begin(), rec.end()));
  ASSERT_NE(form(kLapbLink), nullptr);
  EXPECT_STREQ(form(kLapbLink)->items[0].title, "instance id: 2  dflt  x7  ");
}

// Records fed by hand: the 109 buffer descriptors carry 184 data bytes and
// 16 trailer bytes; their 8-byte fields show 16 digits whose groups see the
// first 4; a trailer pair naming no table, or more groups than its table,
// gives that field no groups; an unknown id is answered and dropped.
TEST_F(Forms, RecordsOfTheBufferDescriptorsAndBadTrailers) {
  constexpr int kRxBds = 109;
  EXPECT_EQ(protosw::vstruct_receive_len(kRxBds), 184 + 16);
  std::string rec("\xA6\x6D\x00\x00", 4);
  rec += std::string(60, 'a') + std::string(60, 'b');
  for (int i = 0; i < 8; ++i) rec += std::string("\x80\x00\x12\x34\x00\x00\x56\x78", 8);
  const char trailer[] = {17, 16, 40, 16, 17, 99, 17, 16, 17, 16, 17, 16, 17, 16, 17, 16};
  rec += std::string(trailer, 16);
  protosw::struct_sequence(0, "006\r");  // a record of an option, so that it has a dialogue
  feed(rec);
  STRUCT_DESC* d = form(kRxBds);
  ASSERT_NE(d, nullptr);
  // Fields 2, 3 and 4 (the 8-byte descriptors): table, no table, too many groups.
  std::vector<int> fields;
  for (int i = 0; d->items[i].type; ++i)
    if ((d->items[i].type & win::kItemField) && !(d->items[i].type & win::kItemBitGroup)) fields.push_back(i);
  ASSERT_EQ(fields.size(), 10u);
  const STRUCT_ITEM& bd = d->items[fields[2]];
  EXPECT_EQ(bd.len, 16);
  EXPECT_STREQ(d->data + bd.ofs, "8000123400005678");
  EXPECT_EQ(bd.type & win::kItemHasGroups, win::kItemHasGroups);
  EXPECT_EQ(d->items[fields[2] + 1].mask, 0x8000u);
  EXPECT_EQ(win::wstruct_group_value(d, fields[2] + 1), 1u) << "the status word's E bit";
  EXPECT_EQ(fields[3], fields[2] + 17) << "16 groups of the receive layout";
  EXPECT_EQ(d->items[fields[3]].type & win::kItemHasGroups, 0) << "index 40 names no table";
  EXPECT_EQ(d->items[fields[4]].type & win::kItemHasGroups, 0) << "99 groups: more than the table";
  EXPECT_EQ(fields[4], fields[3] + 1);
  EXPECT_EQ(std::string(d->data + d->items[fields[0]].ofs), std::string(60, 'a'));

  const std::size_t from = board_->answers().size();
  keys(" ");
  feed("\xA6\x70" "zz" "q");
  EXPECT_TRUE(session::show_board_faults());
  EXPECT_TRUE(seen_text("unknown structure received from board (fatal error)"));
  EXPECT_EQ(protosw::vstructs[0x70], nullptr);
  EXPECT_EQ(protosw::data_type, 0) << "counted as one data byte";
  bool replied = false;
  for (const auto& a : answers_since(from)) replied |= a == "r\r";
  EXPECT_TRUE(replied);
}

// The record-displays file gets every record shown, in its text form.
TEST_F(Structs, RecordDisplaysFileHoldsWhatWasShown) {
  std::FILE* f = std::tmpfile();
  protosw::record_displays_file = f;
  option(kLapb, kReadLink, "0\r");
  protosw::record_displays_file = nullptr;
  std::rewind(f);
  char buf[4096] = {};
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  const std::string s(buf, n);
  const auto& bytes = con->sw.data_of(kLapbLink, 0);
  EXPECT_EQ(s.rfind("read structure: LAPB LINK\n", 0), 0u) << s;
  EXPECT_NE(s.find("\tid  \t " + hex(bytes, 0, 2) + "\n"), std::string::npos) << s;
  EXPECT_NE(s.find("\tFRMR \t " + hex(bytes, 25, 8) + "\n"), std::string::npos) << s;
}

// Every structure the board can send gets a form that fits the screen.
TEST_F(Forms, EveryStructureOpensAFormOnTheScreen) {
  for (int id = 0; id < tables::num_structs(); ++id) {
    SCOPED_TRACE(id);
    std::string rec = "\xA6";
    rec += char(id);
    rec += std::string(2, '\0');
    rec += std::string(std::size_t(protosw::vstruct_receive_len(id)), '\0');
    feed(rec);
    const STRUCT_DESC* d = form(id);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(protosw::vstruct_id[id], 0);
    EXPECT_LE(d->x1, 80);
    EXPECT_LE(d->y1, 24);
    for (int i = 0; d->items[i].type; ++i) EXPECT_LE(d->items[i].row, d->y1 - d->y - 1) << "item " << i;
    protosw::close_vexil_struct(protosw::vstruct_id[id]);
    EXPECT_EQ(form(id), nullptr);
  }
}

// A text field written back shorter than before goes out as the board lays
// its texts out, blanks behind the end, never the longer text's tail.
TEST_F(Forms, ShorterTextIsWrittenBackWithBlanksBehindIt) {
  int texts = 0;
  for (int id = 0; id < tables::num_structs(); ++id) {
    std::string rec = "\xA6";
    rec += char(id);
    rec += std::string(2, '\0');
    rec += std::string(std::size_t(protosw::vstruct_receive_len(id)), '\0');
    feed(rec);
    STRUCT_DESC* d = form(id);
    ASSERT_NE(d, nullptr) << id;
    std::vector<int> fields;
    for (int i = 0; d->items[i].type; ++i)
      if ((d->items[i].type & win::kItemField) && !(d->items[i].type & win::kItemBitGroup) && d->items[i].len >= 9)
        fields.push_back(i);
    std::uint8_t out[4096];
    for (const char* text : {"abcdefgh", "ab"}) {
      for (int i : fields) std::strcpy(d->data + d->items[i].ofs, text);
      ASSERT_LE(protosw::data_new_to_old(id, d, out), int(sizeof out));
    }
    const int n = protosw::data_new_to_old(id, d, out);
    const std::string bytes(reinterpret_cast<const char*>(out), std::size_t(n));
    EXPECT_EQ(bytes.find("defgh"), std::string::npos) << "structure " << id;
    if (bytes.find("ab ") != std::string::npos) ++texts;
    protosw::close_vexil_struct(protosw::vstruct_id[id]);
  }
  EXPECT_GT(texts, 0) << "no structure with a text field was tried";
}

}  // namespace
