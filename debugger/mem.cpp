// Memory dump and disassembly windows. Both are filled from the monitor's
// "MD" listings (address first, the disassembly's instruction text 39
// characters behind the address), are re-read from their first address by
// every refresh, and refresh each other and the program window when a
// write changed memory they show.
#include "debugger/mem.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "debugger/form.h"
#include "debugger/ui.h"
#include "debugger/windows.h"
#include "lib/win.h"
#include "monitor/replies.h"

namespace dbg {

MemState mem_state;

namespace {

constexpr std::int16_t kText = win::kItemField;
constexpr std::int16_t kShown = win::kItemField | win::kItemReadOnly;

enum : int { kDumpQuit = 40, kDumpWrite = 41, kDumpCancel = 42, kDumpNext = 43, kDumpPrev = 44 };
enum : int { kDasmQuit = 16, kDasmWrite = 17, kDasmCancel = 18, kDasmNext = 19 };

// Bytes each window covers, for the overlap tests after a write.
constexpr std::uint32_t kDumpBytes = 64, kDasmBytes = 48, kProgBytes = 60;
constexpr int kDumpCharLen = 16;
constexpr int kAddrLen = 8;
constexpr const char* kNoAddress = "USE LINE COMMAND TO DISPLAY THIS ADDRESS";

constexpr int kWordCols[8] = {11, 16, 21, 26, 32, 37, 42, 47};

void init_dump_fields(win::STRUCT_ITEM* it) {
  for (int r = 0; r < kDumpLines; ++r) {
    const int ofs = kDumpLine * r;
    it[10 * r] = form_field(kShown, nullptr, ofs, r + 1, 1, kAddrLen);
    for (int c = 1; c <= 8; ++c)
      it[10 * r + c] = form_field(kText, nullptr, ofs + kDumpWords + 5 * (c - 1), r + 1, kWordCols[c - 1], 4);
    it[10 * r + 9] = form_field(kText, nullptr, ofs + kDumpChars, r + 1, 53, kDumpCharLen);
  }
  it[kDumpQuit] = form_button(" quit ", 1, 5, 10);
  it[kDumpWrite] = form_button(" write ", 1, 5, 20);
  it[kDumpCancel] = form_button(" cancel ", 1, 5, 31);
  it[kDumpNext] = form_button(" next ", 1, 5, 43);
  it[kDumpPrev] = form_button(" prev ", 1, 5, 53);
  it[45] = win::STRUCT_ITEM{};
}

void init_dasm_fields(win::STRUCT_ITEM* it) {
  for (int k = 0; k < kDasmShown; ++k) {
    it[2 * k] = form_field(kShown, nullptr, kDasmLine * k, k + 1, 1, kAddrLen);
    it[2 * k + 1] = form_field(kText, nullptr, kDasmLine * k + kDasmText, k + 1, 11, kDasmTextLen);
  }
  it[kDasmQuit] = form_button(" quit ", 1, 9, 5);
  it[kDasmWrite] = form_button(" write ", 1, 9, 15);
  it[kDasmCancel] = form_button(" cancel ", 1, 9, 26);
  it[kDasmNext] = form_button(" next ", 1, 9, 38);
  it[20] = win::STRUCT_ITEM{};
}

auto& dump_line_shown = mem_state.dump_line_shown;

// Reply line i, or null past the reply's end.
const char* reply_line(int i) {
  for (int k = 0; k <= i; ++k)
    if (!lines[k] || !lines[k][0]) return nullptr;
  return lines[i];
}

// The length of the hexadecimal address a listing line begins with, 0 when
// it begins otherwise. The address is followed by white space or ends the
// line, so that a notice such as "Exception: ..." (which begins with a
// hexadecimal digit) is not taken for one.
int address_token(const char* l) {
  if (!l) return 0;
  int n = 0;
  while (n <= kAddrLen && hex_value(l[n]) >= 0) ++n;
  if (n == 0 || n > kAddrLen) return 0;
  return l[n] == 0 || l[n] == ' ' || l[n] == '\t' ? n : 0;
}

// An absolute address from 8 hexadecimal characters; false when they are not.
bool parse_address(const char* s, std::uint32_t& v) {
  v = 0;
  int n = 0;
  for (; n < kAddrLen && s[n]; ++n) {
    const int d = hex_value(s[n]);
    if (d < 0) return false;
    v = v << 4 | std::uint32_t(d);
  }
  return n > 0;
}

// ---- Dump ----

char* dump_line(int r) { return dump_data + kDumpLine * r; }
char* dump_word(int r, int w) { return dump_line(r) + kDumpWords + 5 * w; }

void set_dump_line_kind(int r, bool shown) {
  for (int c = 1; c <= 9; ++c) dump_fields[10 * r + c].type = shown ? kText : kShown;
}

// A whole dump line (eight words) as the monitor layer reads it; none when l is none.
std::optional<mon::DumpLine> dump_words_of(const char* l) {
  if (!l) return std::nullopt;
  auto d = mon::parse_dump_line(l);
  if (d && d->words.size() != 8) d.reset();
  return d;
}

void read_dump_line(int r, const char* l) {
  char* d = dump_line(r);
  std::memset(d, 0, kDumpLine);
  const auto dl = dump_words_of(l);
  dump_line_shown[r] = dl.has_value();
  set_dump_line_kind(r, dump_line_shown[r]);
  if (!dl) return;
  std::snprintf(d, kAddrLen + 1, "%08X", unsigned(dl->address));
  for (int w = 0; w < 8; ++w) std::snprintf(dump_word(r, w), 5, "%04X", unsigned(dl->words[std::size_t(w)]));
  for (int n = 0; n < kDumpCharLen && n < int(dl->chars.size()); ++n) d[kDumpChars + n] = dl->chars[std::size_t(n)];
}

char shown_char(int byte) { return byte >= 0x20 && byte <= 0x7e ? char(byte) : '.'; }

int word_byte(int r, int w, int b) {
  const char* s = dump_word(r, w) + 2 * b;
  const int hi = hex_value(s[0]), lo = hex_value(s[1]);
  return hi < 0 || lo < 0 ? -1 : hi << 4 | lo;
}

// The character column of word w from its two bytes.
void show_word_chars(int r, int w) {
  char* chars = dump_line(r) + kDumpChars;
  for (int b = 0; b < 2; ++b) chars[2 * w + b] = shown_char(word_byte(r, w, b));
  for (int i = 0; i < kDumpCharLen; ++i)  // an edit may have left the column short
    if (!chars[i]) chars[i] = ' ';
  chars[kDumpCharLen] = 0;
}

// The typed character column into the words: every character but '.' gives
// its byte; then the column is shown again from the words.
void chars_to_words(int r) {
  char* chars = dump_line(r) + kDumpChars;
  const std::size_t n = strnlen(chars, kDumpCharLen);
  std::memset(chars + n, ' ', kDumpCharLen - n);
  chars[kDumpCharLen] = 0;
  for (int i = 0; i < kDumpCharLen; ++i) {
    if (chars[i] == '.') continue;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", unsigned(static_cast<unsigned char>(chars[i])));
    std::memcpy(dump_word(r, i / 2) + 2 * (i % 2), hex, 2);
  }
  for (int w = 0; w < 8; ++w) show_word_chars(r, w);
}

bool dump_words_differ(int r) {
  for (int w = 0; w < 8; ++w)
    if (std::strncmp(dump_word(r, w), dump_prev_data + kDumpLine * r + kDumpWords + 5 * w, 4) != 0) return true;
  return false;
}

void show_form(win::STRUCT_DESC& d, std::int16_t& id) {
  if (form_open_id(d, id)) {
    win::wstruct_update(id);
    win::wactive(win::wstruct_wind(id));
  } else {
    id = std::int16_t(win::wstruct_open(&d));
  }
}

void close_form(const win::STRUCT_DESC& d, std::int16_t& id) {
  if (form_open_id(d, id)) win::wstruct_close(id);
  id = 0;
}

// The dump's pending edits written when the user says so.
void ask_write_dump(const char* question) {
  if (!dump_data_changed || !win::popup_msg(0, "%s", question)) return;
  dump_data_changed = 0;
  put_dump_data();
}

// ---- Disassembly ----

char* dasm_line(int k) { return dasm_data + kDasmLine * k; }

// One "MD ...;DI" line into a line of buf: the address token, then the
// instruction text from its column behind it, a tab as two blanks,
// padded with blanks.
void read_dasm_line(char* buf, const char* l, int token) {
  std::memcpy(buf, l, std::size_t(token));
  char* text = buf + kDasmText;
  int n = 0;
  const std::size_t len = std::strlen(l);
  for (std::size_t i = std::size_t(token) + mon::kDisasmTextColumn; i < len && l[i] != '\n' && n < kDasmTextLen; ++i) {
    if (l[i] == '\t') {
      text[n++] = ' ';
      if (n < kDasmTextLen) text[n++] = ' ';
    } else {
      text[n++] = l[i];
    }
  }
  std::memset(text + n, ' ', std::size_t(kDasmTextLen - n));
  text[kDasmTextLen] = 0;
}

// The monitor's reason for a refused instruction: the reply's second line,
// or its third when the second is a marker line.
const char* asm_reason() {
  const char* second = reply_line(1);
  if (second && second[0] == '-' && reply_line(2)) return reply_line(2);
  return second ? second : "";
}

}  // namespace


void reset_mem_state() {
  for (auto& slot : win::structs)
    if (slot == &dump_struct || slot == &dasm_struct) slot = nullptr;
  mem_state = MemState{};
  init_dump_fields(dump_fields);
  init_dasm_fields(dasm_fields);
  dump_struct = win::STRUCT_DESC{" MEMORY DUMP ", treat_dump, dump_fields, 2, 3, 71, 9, dump_data};
  dasm_struct = win::STRUCT_DESC{" MEMORY DISASSEMBLY ", treat_dasm, dasm_fields, 2, 10, 71, 20, dasm_data};
  for (int r = 0; r < kDumpLines; ++r) set_dump_line_kind(r, false);
}

namespace {
struct MemInit {
  MemInit() { reset_mem_state(); }
} mem_init;
}  // namespace

bool ranges_overlap(std::uint32_t a, std::uint32_t len1, std::uint32_t b, std::uint32_t len2) {
  // Distances modulo 2^32: a range that passes FFFFFFFF goes on at 0.
  return std::uint32_t(b - a) <= len1 || std::uint32_t(a - b) <= len2;
}

int address_overlap(const char* adr1, std::uint32_t len1, const char* adr2, std::uint32_t len2) {
  if (!adr1 || !adr2) return 0;
  char a1[9], a2[9];
  compute_address(adr1, a1);
  compute_address(adr2, a2);
  std::uint32_t v1, v2;
  if (!parse_address(a1, v1) || !parse_address(a2, v2)) return 0;
  return ranges_overlap(v1, len1, v2, len2) ? 1 : 0;
}

// ---- Dump window ----

int get_dump_data(const char* adr) {
  char cmd[48];
  std::snprintf(cmd, sizeof cmd, "MD %.20s+r7:&32", adr);
  send_silent_cmd(cmd);
  const int ok = dump_read_lines();
  if (!ok) win::error_msg("%s", kNoAddress);
  break_repetitive();
  return ok;
}

int dump_read_lines() {
  // The first two lines decide; a later line the monitor could not show
  // (the end of memory) stays empty.
  if (!dump_words_of(reply_line(0)) || !dump_words_of(reply_line(1))) return 0;
  for (int r = 0; r < kDumpLines; ++r) read_dump_line(r, reply_line(r));
  dump_data_changed = 0;
  std::memcpy(dump_prev_data, dump_data, sizeof dump_data);
  return 1;
}

void put_dump_data() {
  for (int r = 0; r < kDumpLines; ++r) {
    if (!dump_line_shown[r]) continue;
    char cmd[96];
    int n = std::snprintf(cmd, sizeof cmd, "MS %.8s+%x+r7 ", dump_data, unsigned(16 * r));
    for (int w = 0; w < 8; ++w) n += std::snprintf(cmd + n, sizeof cmd - std::size_t(n), "%.4s", dump_word(r, w));
    send_silent_cmd(cmd);
  }
  if (form_open_id(dasm_struct, dasm_struct_id) && address_overlap(dasm_data, kDasmBytes, dump_data, kDumpBytes))
    refresh_dasm();
  if (address_overlap(pc_str, kProgBytes, dump_data, kDumpBytes)) refresh_prog();
  break_repetitive();
}

void refresh_dump() {
  if (!form_open_id(dump_struct, dump_struct_id)) return;
  char adr[9];
  std::snprintf(adr, sizeof adr, "%.8s", dump_data);
  if (get_dump_data(adr)) win::wstruct_update(dump_struct_id);
}

int treat_dump(int act, int item) {
  if (item < 0 || item > kDumpPrev) return 0;
  if (item < kDumpQuit) {
    // An edit is checked however it ends (Enter, Esc, a press elsewhere),
    // so that nothing unchecked is written.
    if (act != win::kActChosen && act != win::kActLeft) return 0;
    const int r = item / 10, c = item % 10;
    if (c == 0 || !dump_line_shown[r]) return 0;
    if (c <= 8) {
      char* w = dump_word(r, c - 1);
      const char* prev = dump_prev_data + (w - dump_data);
      check_x_val(w, prev, 4);
      if (std::strncmp(w, prev, 4) != 0) dump_data_changed = 1;
      show_word_chars(r, c - 1);
    } else {
      chars_to_words(r);
      if (dump_words_differ(r)) dump_data_changed = 1;
    }
    std::memcpy(dump_prev_data + kDumpLine * r, dump_line(r), kDumpLine);
    if (form_open_id(dump_struct, dump_struct_id)) win::wstruct_update(dump_struct_id);
    return 0;
  }
  if (act != win::kActChosen) return 0;
  k9_print_status(0);
  switch (item) {
    case kDumpQuit:
      ask_write_dump(" memory display changed:\n type 'y' or left mouse button to write, other to cancel ");
      close_form(dump_struct, dump_struct_id);
      break;
    case kDumpWrite:
      dump_data_changed = 0;
      put_dump_data();
      break;
    case kDumpCancel: refresh_dump(); break;
    case kDumpNext:
    case kDumpPrev: {
      ask_write_dump(" memory display changed:\n type 'y' or left mouse button to write, other to cancel");
      char adr[16];
      std::snprintf(adr, sizeof adr, "%.8s%c40", dump_data, item == kDumpNext ? '+' : '-');
      if (get_dump_data(adr) && form_open_id(dump_struct, dump_struct_id)) win::wstruct_update(dump_struct_id);
      break;
    }
    default: break;
  }
  k9_print_status(1);
  return 0;
}

// ---- Disassembly window ----

int get_dasm_data(const char* adr) {
  char cmd[48];
  std::snprintf(cmd, sizeof cmd, "MD %.20s+r7:9;DI", adr);
  send_silent_cmd(cmd);
  const int ok = dasm_read_lines();
  break_repetitive();
  return ok;
}

int dasm_read_lines() {
  char buf[kDasmData] = {};
  for (int k = 0; k < kDasmLines; ++k) {
    const char* l = reply_line(k);
    const int token = address_token(l);
    if (!token) return 0;
    read_dasm_line(buf + kDasmLine * k, l, token);
  }
  std::memcpy(dasm_data, buf, sizeof buf);
  std::memcpy(dasm_old_data, buf, kDasmLine * kDasmShown);
  return 1;
}

void put_dasm_data() {
  char adr[9], first[9];
  std::snprintf(adr, sizeof adr, "%.8s", dasm_data);
  std::memcpy(first, adr, sizeof first);
  for (int k = 0; k < kDasmShown; ++k) {
    // Each instruction lands behind the one written before it, whatever
    // their lengths: the line takes the address the monitor reports.
    char* line = dasm_line(k);
    std::memcpy(line, adr, sizeof adr);
    std::memcpy(dasm_old_data + kDasmLine * k, adr, sizeof adr);
    char* text = line + kDasmText;
    char cmd[80];
    if (!field_not_empty(text, kDasmTextLen)) {
      win::error_msg("line %d: empty instruction - not writen", k + 1);
    } else {
      std::snprintf(cmd, sizeof cmd, "MM %s+r7;DI", adr);
      send_silent_cmd(cmd);
      if (k9_ready) {
        // The monitor stayed at its prompt: no line assembler to take the
        // text, which must not run as a command.
        const char* why = reply_line(0);
        win::error_msg("line %d: assembler error, instruction not written\n%s", k + 1, why ? why : "");
      } else {
        char insn[kDasmTextLen + 1];
        std::snprintf(insn, sizeof insn, "%s", text);
        for (int n = int(std::strlen(insn)); n > 0 && (insn[n - 1] == ' ' || insn[n - 1] == '\t'); --n)
          insn[n - 1] = 0;
        send_silent_cmd(insn);
        const char* reply = reply_line(0);
        if (reply && std::strcmp(reply, "Not Matched") == 0)
          win::error_msg("line %d: assembler error, instruction not written\n%s", k + 1, asm_reason());
        else
          std::memcpy(dasm_old_data + kDasmLine * k + kDasmText, text, kDasmTextLen + 1);
        if (!k9_ready) send_silent_cmd(".");  // ends the assembler
      }
    }
    std::snprintf(cmd, sizeof cmd, "MD %s+r7:2;DI", adr);
    send_silent_cmd(cmd);
    const char* next = reply_line(1);
    if (address_token(next) == 0) {
      // No instruction behind this one (the end of memory): the lines
      // below cannot be placed.
      if (k + 1 < kDasmShown)
        win::error_msg("line %d: assembler error, instruction not written\n%s", k + 2,
                       reply_line(0) ? reply_line(0) : "");
      break;
    }
    std::snprintf(adr, sizeof adr, "%.*s", address_token(next), next);
  }
  std::memcpy(dasm_line(kDasmShown), adr, sizeof adr);
  if (form_open_id(dasm_struct, dasm_struct_id)) win::wstruct_update(dasm_struct_id);
  if (form_open_id(dump_struct, dump_struct_id) && address_overlap(dump_data, kDumpBytes, first, kDasmBytes))
    refresh_dump();
  if (address_overlap(pc_str, kProgBytes, first, kDasmBytes)) refresh_prog();
  break_repetitive();
}

void refresh_dasm() {
  if (!form_open_id(dasm_struct, dasm_struct_id)) return;
  char adr[9];
  std::snprintf(adr, sizeof adr, "%.8s", dasm_data);
  if (get_dasm_data(adr)) win::wstruct_update(dasm_struct_id);
}

void dasm_quit_check() {
  if (!form_open_id(dasm_struct, dasm_struct_id)) return;
  if (win::wstruct_compare(dasm_struct_id, dasm_data, dasm_old_data) &&
      win::popup_msg(0, " data changed:\n type 'y' or left mouse button to write, other to cancel "))
    put_dasm_data();
}

int treat_dasm(int act, int item) {
  if (act != win::kActChosen || item < kDasmQuit || item > kDasmNext) return 0;
  k9_print_status(0);
  switch (item) {
    case kDasmQuit:
      dasm_quit_check();
      close_form(dasm_struct, dasm_struct_id);
      break;
    case kDasmWrite: put_dasm_data(); break;
    case kDasmCancel: refresh_dasm(); break;
    case kDasmNext: {
      dasm_quit_check();
      char adr[9];
      std::snprintf(adr, sizeof adr, "%.8s", dasm_line(kDasmShown));
      if (!get_dasm_data(adr))
        win::error_msg("%s", kNoAddress);
      else if (form_open_id(dasm_struct, dasm_struct_id))
        win::wstruct_update(dasm_struct_id);
      break;
    }
    default: break;
  }
  k9_print_status(1);
  return 0;
}

// ---- Menu entries ----

namespace {

// Asks for the address and opens (or updates and activates) the window.
int open_memory_window(bool dump) {
  char adr[18] = {};
  if (win::wprompt_str("ENTER MEMORY ADDRESS:", adr, 17, 1) == 27 || !field_not_empty(adr, 17)) return 0;
  const char* a = adr;
  while (*a == ' ') ++a;
  for (int n = int(std::strlen(adr)); n > 0 && adr[n - 1] == ' '; --n) adr[n - 1] = 0;
  k9_print_status(0);
  if (dump) {
    if (get_dump_data(a)) show_form(dump_struct, dump_struct_id);
  } else if (get_dasm_data(a)) {
    show_form(dasm_struct, dasm_struct_id);
  } else {
    win::error_msg("%s", kNoAddress);
  }
  k9_print_status(1);
  return 0;
}

}  // namespace

int dump_fnc(std::int16_t) { return open_memory_window(true); }
int dasm_fnc(std::int16_t) { return open_memory_window(false); }

}  // namespace dbg
