// Register and offset-register windows. The register window is filled from
// the "RD" reply, a sequence of tokens NAME, blanks, '=', value, wrapped over
// lines; changed fields go back one "RS" each. The offset window is filled
// from the two-column "OF" listing.
#include "debugger/regs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "debugger/ui.h"
#include "debugger/windows.h"
#include "lib/win.h"
#include "monitor/replies.h"

namespace dbg {

// Keeps two forms in step with the monitor: text fields at fixed offsets in a character buffer,
// drawn by the window library through item tables pointing at those offsets. A refresh sends a
// listing command, parses the reply into the buffer and repaints; a write compares the buffer with
// a saved copy, sends only the fields that differ, then reads the registers again. The register
// form keeps three such copies for its separate comparisons, the offset form one. The parsers
// depend on the command having just been sent, since the next command replaces the reply lines.
RegsState regs_state;

namespace {

constexpr std::int16_t kText = win::kItemField;
constexpr std::int16_t kShown = win::kItemField | win::kItemReadOnly;

// Item numbers are also the order in which the RD reply is read, so they must follow the monitor's
// listing. Each name field stands right behind its register, which update_fc and treat_regs rely
// on as inum + 1 and item + 1. Everything below kWrite is a field, everything from it on a button.
enum : int {
  kPc = 0, kSr = 1, kSrName = 2, kVbr = 3, kSfc = 4, kSfcName = 5, kDfc = 6, kDfcName = 7,
  kUsp = 8, kSsp = 9, kD0 = 10, kA0 = 18, kWrite = 26, kCancel = 27
};
enum : int { kOfsAuto = 8, kOfsQuit = 9, kOfsWrite = 10, kOfsCancel = 11 };
// Eight offset fields of 17 characters and a NUL take 8 * 18 = 144 bytes; the automatic register's
// digit and its NUL come right behind them.
constexpr int kAutoOfs = 144;
constexpr int kOfsLen = 17;

auto& usp_title = regs_state.usp_title;
auto& ssp_title = regs_state.ssp_title;

constexpr const char* kRegNames[8] = {"D0 ", "D1 ", "D2 ", "D3 ", "D4 ", "D5 ", "D6 ", "D7 "};
constexpr const char* kAddrNames[8] = {"A0 ", "A1 ", "A2 ", "A3 ", "A4 ", "A5 ", "A6 ", "A7 "};
constexpr const char* kOfsNames[8] = {"r0 ", "r1 ", "r2 ", "r3 ", "r4 ", "r5 ", "r6 ", "r7 "};

win::STRUCT_ITEM field(std::int16_t type, const char* title, int ofs, int row, int col, int len) {
  return win::STRUCT_ITEM{type, title, std::int16_t(ofs), std::uint8_t(row), std::uint8_t(col), std::uint8_t(len)};
}
win::STRUCT_ITEM button(const char* title, int row, int col) {
  return win::STRUCT_ITEM{win::kItemButton, title, 0, std::uint8_t(row), std::uint8_t(col), 0};
}

// Every field needs its length plus a NUL inside reg_data. A7, for instance, starts at 143 + 9 * 7
// = 206 and its NUL falls on 214, the last byte of kRegData. PC must stay at offset 0, because
// treat_regs compares the first eight bytes to see whether it moved.
void init_reg_items(win::STRUCT_ITEM* it) {
  it[kPc] = field(kText, "PC ", 0, 1, 1, 8);
  it[kSr] = field(kText, "SR ", 9, 1, 14, 4);
  it[kSrName] = field(kText, "=", 14, 1, 21, 16);
  it[kVbr] = field(kText, "VBR ", 32, 1, 39, 8);
  it[kSfc] = field(kText, "SFC ", 41, 2, 1, 1);
  it[kSfcName] = field(kShown, nullptr, 43, 2, 6, 3);
  it[kDfc] = field(kText, "DFC ", 47, 2, 14, 1);
  it[kDfcName] = field(kShown, nullptr, 49, 2, 19, 3);
  // These two titles are pointers into regs_state, not literals, so a '*' that reg_input_item
  // stores there shows up at the next paint.
  it[kUsp] = field(kText, usp_title, 53, 2, 26, 8);
  it[kSsp] = field(kText, ssp_title, 62, 2, 39, 8);
  for (int k = 0; k < 8; ++k) {
    const int row = k < 4 ? 0 : 1, col = 1 + 13 * (k % 4);
    it[kD0 + k] = field(kText, kRegNames[k], 71 + 9 * k, 3 + row, col, 8);
    it[kA0 + k] = field(kText, kAddrNames[k], 143 + 9 * k, 5 + row, col, 8);
  }
  it[kWrite] = button("write", 7, 18);
  it[kCancel] = button("cancel", 7, 26);
  it[28] = win::STRUCT_ITEM{};
}

void init_offset_fields(win::STRUCT_ITEM* it) {
  for (int k = 0; k < 8; ++k) it[k] = field(k < 7 ? kText : kShown, kOfsNames[k], 18 * k, k + 1, 1, kOfsLen);
  it[kOfsAuto] = field(kText, "authomatic reg ", kAutoOfs, 9, 1, 1);
  it[kOfsQuit] = button("quit", 10, 2);
  it[kOfsWrite] = button("write", 10, 8);
  it[kOfsCancel] = button("cancel", 10, 15);
  it[12] = win::STRUCT_ITEM{};
}

auto& reg_read_data = regs_state.reg_read_data;

bool is_derived(int i) { return i == kSrName || i == kSfcName || i == kDfcName; }

// The window of a descriptor when it is still open, else 0.
std::int16_t open_id(const win::STRUCT_DESC& d, std::int16_t& id) {
  // An id whose descriptor the window library no longer knows under that number is cleared through
  // the reference, so the form's next opening starts from 0.
  if (id && win::wstruct_id(&d) != id) id = 0;
  return id;
}

// A character that is no hex digit gives 0x80: above 7, so update_fc refuses it, and with none of
// the low bits that build_sr_mnemonic tests, so it sets no flag.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0x80;
}

// ---- Parsing the register display ----

// The register display of the last RD, read item by item.
std::optional<mon::DisplayReader> rd_reader;
bool& rd_complained = regs_state.rd_complained;

void set_kind(int inum, std::int16_t type) { reg_items[inum].type = type; }

// The SR mnemonic of the four SR digits.
void build_sr_mnemonic() {
  // Example: "2704" gives trace 0 (OFF), the supervisor bit from the 2, level 7 copied as a
  // character, and Z from the final 4, so the text is "TR:OFF_S_7_..Z..". The template already
  // holds the OFF and S case; only departures from it are patched in.
  const char* sr = reg_data + reg_items[kSr].ofs;
  int d[4];
  for (int i = 0; i < 4; ++i) d[i] = hex_digit(sr[i]);
  char m[17] = "TR:OFF_S_7_.....";
  static constexpr const char* kTrace[4] = {"OFF", "CHG", "ALL", "INV"};
  const int trace = d[0] >> 2;
  if (trace >= 1 && trace <= 3) std::memcpy(m + 3, kTrace[trace], 3);
  if (!(d[0] & 2)) m[7] = '.';
  m[9] = std::isprint(static_cast<unsigned char>(sr[1])) ? sr[1] : '?';
  if (d[2] & 1) m[11] = 'X';
  static constexpr char kFlags[4] = {'N', 'Z', 'V', 'C'};
  for (int b = 0; b < 4; ++b)
    if (d[3] & (8 >> b)) m[12 + b] = kFlags[b];
  std::memcpy(reg_data + reg_items[kSrName].ofs, m, sizeof m);
}

// SFC or DFC: a value outside 0 to 7 is refused when the previous one was
// good; the name field shows "=" and the function code's name ("=??" when
// neither value is good).
void update_fc(int inum, const char* what) {
  const int ofs = reg_items[inum].ofs;
  int v = hex_digit(reg_data[ofs]);
  const int prev = hex_digit(reg_prev_data[ofs]);
  if (v > 7 && prev <= 7) {
    win::error_msg("invalid value of %s register", what);
    reg_data[ofs] = reg_prev_data[ofs];
    v = prev;
  }
  char* name = reg_data + reg_items[inum + 1].ofs;
  std::snprintf(name, 4, "=%s", v <= 7 ? reg_sfc_mnemonic[v] : "??");
}

void repaint(int inum) {
  if (open_id(reg_struct, reg_struct_id)) win::wstruct_print_item(reg_struct_id, inum);
}

void keep_prev(int inum) {
  const win::STRUCT_ITEM& it = reg_items[inum];
  std::memcpy(reg_prev_data + it.ofs, reg_data + it.ofs, it.len);
}

// ---- Offset registers ----

int ofs_field_len(int k) { return k == kOfsAuto ? 1 : kOfsLen; }
int ofs_field_ofs(int k) { return k == kOfsAuto ? kAutoOfs : 18 * k; }

// The comparison stops at a NUL, so leftover bytes behind a shorter text do not count as a change.
bool offsets_changed(const char* data) {
  for (int k = 0; k <= kOfsAuto; ++k)
    if (std::strncmp(data + ofs_field_ofs(k), offset_original_data + ofs_field_ofs(k), std::size_t(ofs_field_len(k))))
      return true;
  return false;
}

}  // namespace

const char reg_sfc_mnemonic[8][3] = {"F0", "UD", "UP", "F3", "F4", "SD", "SP", "CS"};

// The record is overwritten in place, so the references in regs.h and the title pointers stay
// valid. The item tables and descriptors are wiped with it and must be filled in again afterwards.
void reset_regs_state() {
  // The windows themselves go with the window library's state; their slots
  // are forgotten here so that no later look-up finds a stale one.
  for (auto& slot : win::structs)
    if (slot == &reg_struct || slot == &offset_struct) slot = nullptr;
  regs_state = RegsState{};
  init_reg_items(reg_items);
  init_offset_fields(offset_fields);
  reg_struct = win::STRUCT_DESC{" REGISTERS ", treat_regs, reg_items, 1, 2, 52, 10, reg_data};
  offset_struct = win::STRUCT_DESC{" OFFSET REGISTERS ", treat_offset, offset_fields, 50, 13, 71, 24, offset_data};
  rd_reader.reset();
}

namespace {
// The descriptors are set up before first use.
struct RegsInit {
  RegsInit() { reset_regs_state(); }
} regs_init;
}  // namespace

// ---- Register window ----

void refresh_regs() {
  send_silent_cmd("RD");
  // The items are read in ascending order because they share one reader, which item kPc creates
  // from the new reply. The name fields are skipped here and computed once their registers are in.
  for (int i = 0; i < kWrite; ++i)
    if (!is_derived(i)) reg_input_item(i);
  reg_update_derived();
  const bool opened = !open_id(reg_struct, reg_struct_id);
  if (opened)
    reg_struct_id = std::int16_t(win::wstruct_open(&reg_struct));
  else
    win::wstruct_update(reg_struct_id);
  // This copy has to come after reg_update_derived, which still needs the values of the previous
  // display to fall back on.
  std::memcpy(reg_prev_data, reg_data, sizeof reg_data);
  std::memcpy(reg_read_data, reg_data, sizeof reg_data);
  // Only what the user changes from here on is written back.
  if (opened) std::memcpy(reg_old_data, reg_data, sizeof reg_data);
  // adr_is_pc answers 0 until this pointer is set; from then on it compares addresses with the PC
  // text shown here.
  pc_str = reg_data + reg_items[kPc].ofs;
}

void reg_input_item(int inum) {
  if (inum < 0 || inum >= kWrite || is_derived(inum)) return;
  win::STRUCT_ITEM& it = reg_items[inum];
  if (inum == kPc) {
    rd_reader.emplace(reply_lines(0));
    rd_complained = false;
  }
  // For the stack pointers only the first three title characters are matched, since the fourth is
  // the '*' or blank that changes at run time.
  const bool sp = inum == kUsp || inum == kSsp;
  // The skipped lengths match the readable forms: '=' and 16 mnemonic characters make 17 behind
  // SR, '=' and two letters make 3 behind SFC and DFC.
  const int skip = inum == kSr ? 17 : inum == kSfc || inum == kDfc ? 3 : 0;
  std::string value;
  char star = ' ';
  const auto got = rd_reader ? rd_reader->read(std::string_view(it.title, sp ? 3 : std::strlen(it.title)), sp, it.len,
                                               skip, value, &star)
                             : mon::DisplayReader::Field::Missing;
  if (got == mon::DisplayReader::Field::Malformed) {
    // Not a register listing this front end can read: the register is shown
    // as it was, read-only, and the rest is read from the next token on.
    if (!rd_complained) win::error_msg("unexpected output of RD command");
    rd_complained = true;
  }
  if (got != mon::DisplayReader::Field::Read) {
    // Read-only also keeps reg_write from sending the stale text; a later good reading makes the
    // field editable again.
    set_kind(inum, kShown);
    return;
  }
  if (sp) {
    char* other = inum == kUsp ? ssp_title : usp_title;
    (inum == kUsp ? usp_title : ssp_title)[3] = star == '*' ? '*' : ' ';
    // Exactly one of the two is expected to be active, so a blank on this one puts the star on the
    // other. reg_write takes the active stack pointer from these titles.
    other[3] = star == ' ' ? '*' : ' ';
  }
  std::snprintf(reg_data + it.ofs, std::size_t(it.len) + 1, "%s", value.c_str());
  set_kind(inum, kText);
}

void reg_update_derived() {
  build_sr_mnemonic();
  update_fc(kSfc, "SFC");
  update_fc(kDfc, "DFC");
}

// The reverse of build_sr_mnemonic: the edited text is checked part by part and turned into four
// hex digits. Nothing is stored unless all parts pass; otherwise the mnemonic is rebuilt from the
// unchanged SR digits.
void reg_update_sr() {
  const char* m = reg_data + reg_items[kSrName].ofs;
  static constexpr const char* kTrace[4] = {"OFF", "CHG", "ALL", "INV"};
  const char* reason = nullptr;
  std::uint32_t sr = 0;
  int t = 0;
  while (t < 4 && !(std::strncmp(m, "TR:", 3) == 0 && std::strncmp(m + 3, kTrace[t], 3) == 0)) ++t;
  const char* f = m + 6;  // behind "TR:" and the trace mode
  if (t == 4) {
    reason = "trace bits";
  } else if (f[0] != '_' || f[2] != '_' || f[4] != '_') {
    reason = "missing/misplaced '_'";
  } else if (f[1] != 'S' && f[1] != 's' && f[1] != '.') {
    reason = "supervisor bit";
  } else if (f[3] < '0' || f[3] > '7') {
    reason = "priority level";
  } else {
    // Example: "TR:ALL_S_3_X...C" has t = 2, giving 0x8000 + 0x2000 + 0x300, and the flags add
    // 0x10 and 1, so SR becomes "a311".
    sr = std::uint32_t(t) << 14 | (f[1] != '.' ? 0x2000u : 0u) | std::uint32_t(f[3] - '0') << 8;
    // A flag letter counts in any of the five places and in either case. Text that ends early
    // meets its NUL in the default branch, which ends the loop before anything behind it is read.
    for (int i = 5; i < 10 && !reason; ++i) {
      switch (std::toupper(static_cast<unsigned char>(f[i]))) {
        case '.': break;
        case 'X': sr |= 0x10; break;
        case 'N': sr |= 8; break;
        case 'Z': sr |= 4; break;
        case 'V': sr |= 2; break;
        case 'C': sr |= 1; break;
        default: reason = "condition codes";
      }
    }
  }
  if (reason) {
    win::error_msg(" invalid SR mnemonic (%s) ", reason);
    build_sr_mnemonic();
    repaint(kSrName);
    return;
  }
  std::snprintf(reg_data + reg_items[kSr].ofs, 5, "%4.4x", unsigned(sr));
  // Rebuilding the mnemonic puts the letters back in their usual places and case.
  build_sr_mnemonic();
  repaint(kSr);
}

int treat_regs(int act, int item) {
  // An edit left with Esc or by a press outside keeps its text: it is
  // checked like one ended with Enter, so that nothing unchecked is written.
  if ((act != win::kActChosen && act != win::kActLeft) || item < 0 || item > kCancel) return 0;
  if (act == win::kActLeft && item >= kWrite) return 0;
  const win::STRUCT_ITEM& it = reg_items[item];
  char* v = reg_data + (item < kWrite ? it.ofs : 0);
  switch (item) {
    case kSr:
    case kSfc:
    case kDfc:
      check_x_val(v, reg_prev_data + it.ofs, it.len);
      reg_update_derived();
      repaint(item + 1);
      repaint(item);
      keep_prev(item);
      return 0;
    case kSrName:
      reg_update_sr();
      repaint(kSrName);
      return 0;
    case kWrite:
    case kCancel:
      k9_print_status(0);
      if (item == kWrite) reg_write();
      refresh_regs();
      // Must run before reg_old_data is overwritten below: it still holds the PC from the last
      // opening, write or cancel, and the program window is reread only if that differs. Cancel
      // rereads it regardless.
      if (item == kCancel || std::strncmp(reg_data, reg_old_data, 8) != 0) refresh_prog();
      bp_check_pc();
      std::memcpy(reg_old_data, reg_data, sizeof reg_data);
      break_repetitive();
      k9_print_status(1);
      return 0;
    default:
      if (it.type & win::kItemReadOnly) return 0;
      // Every editable field that reaches this branch is eight digits long.
      check_x_val(v, reg_prev_data + it.ofs, 8);
      repaint(item);
      keep_prev(item);
      return 0;
  }
}

void reg_write() {
  // A7 and the active stack pointer are one register: when the user edited
  // one of them since the last display, the other one's older text is not
  // written over it.
  auto edited = [](int i) {
    const win::STRUCT_ITEM& it = reg_items[i];
    return std::strncmp(reg_data + it.ofs, reg_read_data + it.ofs, it.len) != 0;
  };
  // If both were edited, or neither, nothing is skipped, and A7 is sent after the stack pointer
  // because its item number is higher.
  const int active_sp = ssp_title[3] == '*' ? kSsp : kUsp, a7 = kA0 + 7;
  int skip = -1;
  if (edited(active_sp) && !edited(a7)) skip = a7;
  if (edited(a7) && !edited(active_sp)) skip = active_sp;
  for (int i = 0; i < kWrite; ++i) {
    const win::STRUCT_ITEM& it = reg_items[i];
    // A register the monitor did not list has nothing to write back.
    if (is_derived(i) || i == skip || (it.type & win::kItemReadOnly)) continue;
    if (std::strncmp(reg_data + it.ofs, reg_old_data + it.ofs, it.len) == 0) continue;
    char title[8];
    std::snprintf(title, sizeof title, "%s", it.title);
    // The title serves as the register name in the command, so the active-stack star must not go
    // out with it.
    for (char& c : title)
      if (c == '*') c = ' ';
    char cmd[40];
    std::snprintf(cmd, sizeof cmd, "RS %s %.*s+r7", title, int(it.len), reg_data + it.ofs);
    send_silent_cmd(cmd);
  }
}

// ---- Offset-register window ----

void get_offset_data(char* data) {
  send_silent_cmd("OF");
  offset_read_lines(data);
}

void offset_read_lines(char* data) {
  bool bad = false;
  for (int i = 0; i < 8; ++i) {
    const char* l = i / 2 < kMaxLines ? lines[i / 2] : nullptr;
    const std::size_t col = 23 * std::size_t(i % 2);
    // "rN" then '*' or a blank, " =", and the value: anything else keeps
    // the register's previous text.
    if (!l || std::strlen(l) < col + 5 || l[col] != 'r' || l[col + 1] != char('0' + i) || l[col + 4] != '=') {
      bad = true;
      continue;
    }
    char* v = data + 18 * i;
    std::snprintf(v, kOfsLen + 1, "%.17s", l + col + 5);
    for (int n = int(std::strlen(v)); n > 0 && v[n - 1] == ' '; --n) v[n - 1] = 0;
    if (l[col + 2] == '*') std::snprintf(data + kAutoOfs, 2, "%1d", i);
  }
  if (bad) win::error_msg("unexpected output of OF command");
  // The copy is taken even after a bad line, so a register that could not be read counts as
  // unchanged and is not written back.
  std::memcpy(offset_original_data, data, kOffsetData);
}

void put_offset_data(char* data) {
  for (int i = 0; i < 8; ++i) {
    const char* v = data + 18 * i;
    if (std::strncmp(v, offset_original_data + 18 * i, kOfsLen) == 0) continue;
    char cmd[40];
    std::snprintf(cmd, sizeof cmd, "RS r%1d %.17s+r7", i, v);
    send_silent_cmd(cmd);
    const char* reply = lines[0] ? lines[0] : "";
    // An accepted value is recognised by the register's own digit as the second character of the
    // reply. The loop goes on after a refusal, and the refresh at the end brings back what the
    // monitor really holds.
    if (!reply[0] || reply[1] != char('0' + i)) win::error_msg(" r%d - invalid value, not written ", i);
  }
  if (data[kAutoOfs] != offset_original_data[kAutoOfs]) {
    char cmd[16];
    std::snprintf(cmd, sizeof cmd, "OF r%c;A", data[kAutoOfs]);
    send_silent_cmd(cmd);
    send_silent_cmd(".");
  }
  refresh_offset();
}

void refresh_offset() {
  if (!open_id(offset_struct, offset_struct_id)) return;
  get_offset_data(offset_data);
  win::wstruct_update(offset_struct_id);
}

int treat_offset(int act, int item) {
  if (act == win::kActLeft && item == kOfsAuto) act = win::kActChosen;  // checked however the edit ends
  if (act != win::kActChosen) return 0;
  switch (item) {
    case kOfsAuto:
      if (offset_data[kAutoOfs] < '0' || offset_data[kAutoOfs] > '7') {
        win::error_msg("authomatic register number must be 0-7");
        std::memcpy(offset_data + kAutoOfs, offset_original_data + kAutoOfs, 2);
        if (open_id(offset_struct, offset_struct_id)) win::wstruct_print_item(offset_struct_id, kOfsAuto);
      }
      return 0;
    case kOfsQuit:
      // Writing comes before closing, so the refresh inside put_offset_data still finds the
      // window. The window closes whatever the answer; without a yes the edits are simply not
      // sent.
      if (offsets_changed(offset_data) &&
          win::popup_msg(0, " offset registers changed:\n  press 'y' or left mouse button to write, other to cancel ")) {
        k9_print_status(0);
        put_offset_data(offset_data);
        k9_print_status(1);
      }
      if (open_id(offset_struct, offset_struct_id)) win::wstruct_close(offset_struct_id);
      offset_struct_id = 0;
      return 0;
    case kOfsWrite:
      k9_print_status(0);
      put_offset_data(offset_data);
      std::memcpy(offset_original_data, offset_data, sizeof offset_data);
      k9_print_status(1);
      return 0;
    case kOfsCancel:
      k9_print_status(0);
      refresh_offset();
      k9_print_status(1);
      return 0;
    default: return 0;
  }
}

int offset_fnc(std::int16_t) {
  const bool open = open_id(offset_struct, offset_struct_id) != 0;
  // Rereading would overwrite edits not yet written, so the user is asked first, and a refusal
  // leaves both the window and the data untouched.
  if (open && offsets_changed(offset_data) &&
      !win::popup_msg(0, " offset registers changed:\n  press 'y' or left mouse button to reread\n  other to cancel "))
    return 0;
  get_offset_data(offset_data);
  if (open) {
    win::wstruct_update(offset_struct_id);
    win::wactive(win::wstruct_wind(offset_struct_id));
  } else {
    // The data is read before this point, so the window opens already filled.
    offset_struct_id = std::int16_t(win::wstruct_open(&offset_struct));
  }
  return 0;
}

}  // namespace dbg
