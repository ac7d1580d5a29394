/*
 * Feeds terminal bytes and curses keys to the decoder and compares the events that come out,
 * written as short text, with the expected PC keys, mouse reports and held modifiers. The table
 * holds whole inputs, each given to a fresh decoder. The later decoder tests keep one decoder over
 * several calls or look into it afterwards, because they check its state: replies seen, a pending
 * Escape, a sequence cut between reads and the count of bad ones. The last test checks the
 * modifier functions on their own.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/keys.h"

using platform::InputEvent;
using platform::KeyDecoder;
using platform::MouseAction;

namespace {

// "61/1E/00" for a key (ASCII/scan/shift), "P0@10,5" / "R1@3,4" / "M1@12,6"
// for mouse press / release / motion, "H04" for held modifiers.
std::string describe(const std::deque<InputEvent>& evs) {
  // Events are joined by single spaces, so an input that yields no event gives an empty string,
  // which is what the table expects for ignored sequences.
  std::string out;
  char buf[32];
  for (const InputEvent& e : evs) {
    if (!out.empty()) out += ' ';
    switch (e.kind) {
      case InputEvent::KeyPress:
        std::snprintf(buf, sizeof buf, "%02X/%02X/%02X", e.key.ascii, e.key.scan, e.key.shift);
        break;
      case InputEvent::Mouse: {
        char a = e.mouse.action == MouseAction::Press ? 'P' : e.mouse.action == MouseAction::Release ? 'R' : 'M';
        std::snprintf(buf, sizeof buf, "%c%d@%d,%d", a, e.mouse.button, e.mouse.col, e.mouse.row);
        break;
      }
      case InputEvent::Modifiers:
        std::snprintf(buf, sizeof buf, "H%02X", e.held);
        break;
    }
    out += buf;
  }
  return out;
}

// The flush stands for the end of input: a lone Escape or an unfinished sequence is held back
// until then, since more bytes could still complete it. So Escape and '[' alone come out as Alt-[,
// 00/1A/08.
std::string decode(const std::string& bytes) {
  KeyDecoder d;
  std::deque<InputEvent> out;
  d.feed_bytes(bytes, out);
  d.flush(out);
  return describe(out);
}

// bytes is a std::string because the Ctrl-Space input is a single NUL, which a C string would
// lose.
struct Case {
  const char* name;
  std::string bytes;
  const char* expected;
};

// The modifier number in a sequence is 1 plus Shift 1, Alt 2 and Ctrl 4, so the 5 in "\x1b[1;5A"
// means Ctrl and gives 00/8D/04. Two Escapes before "[A" make Alt-Up, but three make two Escapes
// and a plain Up. SGR mouse reports number the middle button 1 and the right 2, which the decoder
// swaps; 32 added to the button marks motion and 64 the wheel. The X10 form adds 32 to each value,
// so '!' (33) is position 1. Held modifiers are reported on a change only, so a second Ctrl key
// adds no event.
const Case kCases[] = {
    // Plain keys and the control codes that terminals send for PC keys.
    {"letter", "a", "61/1E/00"},
    {"capital", "A", "41/1E/00"},
    {"digit and punctuation", "7/", "37/08/00 2F/35/00"},
    {"enter", "\r", "0D/1C/00"},
    {"tab", "\t", "09/0F/00"},
    {"backspace as DEL", "\x7f", "08/0E/00"},
    {"lone escape", "\x1b", "1B/01/00"},
    {"ctrl letter", "\x01\x1a", "01/1E/04 1A/2C/04"},
    {"ctrl enter is line feed", "\n", "0A/1C/04"},
    {"ctrl space", std::string(1, '\0'), "00/03/04"},
    {"utf-8 to code page 437", "\xc3\xa9\xe2\x96\x91", "82/00/00 B0/00/00"},
    {"character outside code page 437", "\xe2\x82\xac", "3F/35/00"},
    // ESC-prefixed Alt.
    {"alt letter", "\x1bx", "00/2D/08"},
    {"alt capital", "\x1bX", "00/2D/08"},
    {"alt digit row", "\x1b" "1\x1b" "0\x1b-", "00/78/08 00/81/08 00/82/08"},
    {"escape twice is two escapes", "\x1b\x1b", "1B/01/00 1B/01/00"},
    {"escape three times", "\x1b\x1b\x1b", "1B/01/00 1B/01/00 1B/01/00"},
    {"escape escape then a function key", "\x1b\x1b\x1bOQ\x1b\x1b\x1b[A", "1B/01/00 1B/01/00 00/3C/00 1B/01/00 1B/01/00 00/48/00"},
    {"escape then alt letter", "\x1b\x1bx", "1B/01/00 00/2D/08"},
    {"escape then unfinished csi", "\x1b\x1b[", "1B/01/00 00/1A/08"},
    {"alt cursor key", "\x1b\x1b[A", "00/98/08"},
    {"alt escape reported as such", "\x1b[27;3u\x1b[27;3;27~", "00/01/08 00/01/08"},
    {"alt enter", "\x1b\r", "00/1C/08"},
    // CSI and SS3 function keys with xterm modifiers.
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "00/48/00 00/50/00 00/4D/00 00/4B/00"},
    {"application cursor keys", "\x1bOA\x1bOH\x1bOF", "00/48/00 00/47/00 00/4F/00"},
    {"ctrl up", "\x1b[1;5A", "00/8D/04"},
    {"alt left", "\x1b[1;3D", "00/9B/08"},
    {"shift right keeps the key", "\x1b[1;2C", "00/4D/02"},
    {"tilde keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~", "00/52/00 00/53/00 00/49/00 00/51/00 00/47/00 00/4F/00"},
    {"ctrl page up", "\x1b[5;5~", "00/84/04"},
    {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "00/3B/00 00/3C/00 00/3D/00 00/3E/00"},
    {"f5 f10 f11 f12", "\x1b[15~\x1b[21~\x1b[23~\x1b[24~", "00/3F/00 00/44/00 00/85/00 00/86/00"},
    {"shift ctrl alt f-keys", "\x1b[15;2~\x1b[11;5~\x1b[11;3~\x1b[24;3~", "00/58/02 00/5E/04 00/68/08 00/8C/08"},
    {"shift tab", "\x1b[Z", "00/0F/02"},
    {"keypad enter", "\x1bOM", "0D/1C/00"},
    {"modifyOtherKeys ctrl", "\x1b[27;5;97~", "01/1E/04"},
    {"bracketed paste markers", "\x1b[200~x\x1b[201~", "78/2D/00"},
    // Kitty keyboard protocol.
    {"kitty text key", "\x1b[97u", "61/1E/00"},
    {"kitty ctrl a", "\x1b[97;5u", "01/1E/04"},
    {"kitty alt a", "\x1b[97;3u", "00/1E/08"},
    {"kitty shifted with text", "\x1b[49;2;33u", "21/02/00"},
    {"kitty shifted with alternate key", "\x1b[97:65;2u", "41/1E/00"},
    {"kitty shifted, US fallback", "\x1b[49;2u\x1b[97;2u", "21/02/00 41/1E/00"},
    {"kitty release ignored", "\x1b[97;1:3u", ""},
    {"kitty repeat is a press", "\x1b[97;1:2u", "61/1E/00"},
    {"kitty enter escape backspace tab", "\x1b[13u\x1b[27u\x1b[127u\x1b[9u", "0D/1C/00 1B/01/00 08/0E/00 09/0F/00"},
    {"kitty shift tab", "\x1b[9;2u", "00/0F/02"},
    {"kitty keypad", "\x1b[57414u\x1b[57399u\x1b[57419u", "0D/1C/00 30/0B/00 00/48/00"},
    {"kitty ctrl held and released", "\x1b[57442;5u\x1b[57442;1:3u", "H04 H00"},
    {"kitty both ctrls", "\x1b[57442;5u\x1b[57448;5u\x1b[57442;5:3u", "H04"},
    {"kitty alt held", "\x1b[57443;3u\x1b[57449;1:3u\x1b[57443;1:3u", "H08 H00"},
    {"kitty key without ctrl clears a lost release", "\x1b[57442;5u\x1b[97u", "H04 H00 61/1E/00"},
    {"kitty cursor key release", "\x1b[1;1:3A", ""},
    {"kitty lock and media keys", "\x1b[57358u\x1b[57428u", ""},
    // SGR mouse reports.
    {"mouse left press", "\x1b[<0;10;5M", "P0@10,5"},
    {"mouse right release", "\x1b[<2;3;4m", "R1@3,4"},
    {"mouse middle press", "\x1b[<1;1;1M", "P2@1,1"},
    {"mouse drag with left", "\x1b[<32;12;6M", "M1@12,6"},
    {"mouse motion without button", "\x1b[<35;2;2M", "M0@2,2"},
    {"mouse wheel ignored", "\x1b[<64;1;1M\x1b[<65;1;1M", ""},
    {"mouse report with ctrl", "\x1b[<16;7;8M", "P0@7,8"},
    {"mouse x10 encoding", "\x1b[M !!\x1b[M#!!", "P0@1,1 R0@1,1"},
    {"escape read with a click", "\x1b\x1b[<0;10;5M\x1b\x1b[M !!", "1B/01/00 P0@10,5 1B/01/00 P0@1,1"},
    // Terminal replies and broken sequences.
    {"device attributes reply", "\x1b[?62;22c", ""},
    {"kitty flags reply", "\x1b[?0u", ""},
    {"unfinished csi becomes keys", "\x1b[1;5", "00/1A/08 31/02/00 3B/27/00 35/06/00"},
    {"escape then bracket", "\x1b[", "00/1A/08"},
    {"control char inside csi", "\x1b[1\r", "00/1A/08 31/02/00 0D/1C/00"},
    {"unknown final", "\x1b[5z" "a", "61/1E/00"},
    {"bad mouse report", "\x1b[<0;0;5M", ""},
    {"broken utf-8", "\xc3(", "3F/35/00 28/0A/00"},
};

}  // namespace

TEST(KeyDecoder, TerminalBytesBecomePcKeys) {
  for (const Case& c : kCases) EXPECT_EQ(decode(c.bytes), c.expected) << c.name;
}

// The two replies arrive back to back; they set flags on the decoder and must not show up as keys.
TEST(KeyDecoder, RepliesAreRecognised) {
  KeyDecoder d;
  std::deque<InputEvent> out;
  d.feed_bytes("\x1b[?15u\x1b[?62;c", out);
  EXPECT_TRUE(d.kitty_reply());
  EXPECT_TRUE(d.attributes_reply());
  EXPECT_TRUE(out.empty());
}

// Curses hands over whole keys, so a single Escape fed just before one is turned into Alt: F1
// comes out as scan code 0x68. Modifiers can also come with the key itself, as Ctrl does with F10.
TEST(KeyDecoder, EscapeBeforeCursesKeyIsAlt) {
  KeyDecoder d;
  std::deque<InputEvent> out;
  d.feed_char(27, out);
  d.feed_key(platform::TermKey::F1, 0, out);
  d.feed_key(platform::TermKey::F10, platform::kModCtrl, out);
  d.feed_key(platform::TermKey::Del, platform::kModAlt, out);
  EXPECT_EQ(describe(out), "00/68/08 00/67/04 00/A3/08");
  out.clear();
  // Esc, Esc and F2 read together: curses gives 27, 27 and the key.
  d.feed_char(27, out);
  d.feed_char(27, out);
  d.feed_key(platform::TermKey::F2, 0, out);
  EXPECT_EQ(describe(out), "1B/01/00 1B/01/00 00/3C/00");
}

// No flush may come between the two reads, as it would break the held part into separate keys;
// in_sequence tells the caller that a sequence is pending.
TEST(KeyDecoder, SequenceSplitAcrossReadsStaysWhole) {
  KeyDecoder d;
  std::deque<InputEvent> out;
  d.feed_bytes("\x1b[1;", out);
  EXPECT_TRUE(d.in_sequence());
  d.feed_bytes("5A", out);
  d.flush(out);
  EXPECT_EQ(describe(out), "00/8D/04");
}

// The digits run past the decoder's limit, but it goes on swallowing up to the final 'A', so the
// noise counts once and only the 'b' becomes a key.
TEST(KeyDecoder, OverlongSequenceIsDroppedAndCounted) {
  KeyDecoder d;
  std::deque<InputEvent> out;
  d.feed_bytes("\x1b[" + std::string(100, '1') + "Ab", out);
  d.flush(out);
  EXPECT_EQ(d.bad_sequences(), 1u);
  EXPECT_EQ(describe(out), "62/30/00");  // the final A ends the noise
}

// A modifier can change the character, the scan code or both: Ctrl turns Enter's 13 into 10 on the
// same scan code, but gives Tab character 0 and scan code 148. Character 0x82 has no scan code, so
// only its shift flags change.
TEST(PcKeys, ModifiersFollowThePcKeyboard) {
  using platform::Key;
  // The numbers in a key are character, scan code and shift flags (2 Shift, 4 Ctrl, 8 Alt).
  struct C {
    Key in, ctrl, alt, shift;
  } cases[] = {
      {{0, 72}, {0, 141, 4}, {0, 152, 8}, {0, 72, 2}},      // Up
      {{0, 59}, {0, 94, 4}, {0, 104, 8}, {0, 84, 2}},       // F1
      {{0, 134}, {0, 138, 4}, {0, 140, 8}, {0, 136, 2}},    // F12
      {{9, 15}, {0, 148, 4}, {0, 165, 8}, {0, 15, 2}},      // Tab
      {{13, 28}, {10, 28, 4}, {0, 28, 8}, {13, 28, 2}},     // Enter
      {{8, 14}, {127, 14, 4}, {0, 14, 8}, {8, 14, 2}},      // Backspace
      {{'m', 50}, {13, 50, 4}, {0, 50, 8}, {'m', 50, 2}},   // m
      {{'[', 26}, {27, 26, 4}, {0, 26, 8}, {'[', 26, 2}},   // [
      {{'5', 6}, {'5', 6, 4}, {0, 124, 8}, {'5', 6, 2}},    // 5
      {{0x82, 0}, {0x82, 0, 4}, {0x82, 0, 8}, {0x82, 0, 2}},  // a character no key makes
  };
  for (const C& c : cases) {
    EXPECT_EQ(platform::with_ctrl(c.in), c.ctrl) << int(c.in.ascii) << "/" << int(c.in.scan);
    EXPECT_EQ(platform::with_alt(c.in), c.alt) << int(c.in.ascii) << "/" << int(c.in.scan);
    EXPECT_EQ(platform::with_shift(c.in), c.shift) << int(c.in.ascii) << "/" << int(c.in.scan);
  }
}
