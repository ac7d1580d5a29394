// Macro window. The names come from the monitor's "MA" listing, read over
// all its pages: a header line "MACRO name" starts each macro, its body
// lines follow as "M=  text". A definition is written as "NOMA name",
// "MA name", one body line per "M=" sub-prompt and an empty line that ends
// it; the monitor's complaint about a line is shown and ends the definition.
#include "debugger/macro.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/ui.h"
#include "debugger/windows.h"
#include "lib/win.h"

namespace dbg {

MacroState macro_state;

namespace {

constexpr int kNames = 8;  // items 0-7: the macro names
enum : int { kEditName = 8, kEditBody = 9, kQuit = 17, kWrite = 18, kDelete = 19, kListing = 20, kEnd = 21 };
constexpr std::int16_t kShown = win::kItemField | win::kItemReadOnly;
constexpr int kBodyLen = kMacroLine - 1;
constexpr char kMorePrompt[] = "Press \"RETURN\" to";

// The name items' own titles: the name right-aligned in 8 columns.
auto& name_titles = macro_state.name_titles;
static_assert(std::size(MacroState{}.name_titles) == kNames);

bool begins(const char* s, const char* with) { return s && std::strncmp(s, with, std::strlen(with)) == 0; }
const char* first_line() { return lines[0] ? lines[0] : ""; }
char* body_line(int k) { return macro_e_data + kMacroLine * k; }

// The reply lines of the last command without the final empty entry.
std::vector<std::string> reply_lines() {
  std::vector<std::string> out;
  for (int i = 0; i < kMaxLines && lines[i] && lines[i + 1]; ++i) out.emplace_back(lines[i]);
  return out;
}

// The reply in `lines` and the pages that follow it: a page that ends at
// the monitor's paging sub-prompt is answered with an empty line, so that
// the monitor is back at its prompt when this returns.
std::vector<std::string> all_pages() {
  std::vector<std::string> all;
  for (;;) {
    std::vector<std::string> page = reply_lines();
    if (page.empty()) return all;
    const bool more = begins(page.back().c_str(), kMorePrompt);
    if (more) page.pop_back();
    all.insert(all.end(), page.begin(), page.end());
    if (!more) return all;
    send_silent_cmd("");
  }
}

void empty_body() {
  for (int k = 0; k < kMacroLines; ++k) std::memset(body_line(k), 0, kMacroLine);
}

void show_window() {
  macro_struct_id = std::int16_t(win::wstruct_id(&macro_struct));
  if (!macro_struct_id) return;
  win::wstruct_clear(macro_struct_id);
  win::wstruct_update(macro_struct_id);
}

// A name button: the macro's body into the edit lines.
void load_macro(int k) {
  char cmd[16];
  std::snprintf(cmd, sizeof cmd, "MA %s", name_titles[k]);
  send_silent_cmd(cmd);
  if (begins(first_line(), "M=")) {
    // The macro went since the list was read, and the monitor began a new
    // definition of that name: an empty line ends it with nothing defined.
    send_silent_cmd("");
    get_macro_data();
    show_window();
    return;
  }
  macro_read_body(all_pages());
  const char* name = name_titles[k];
  while (*name == ' ') ++name;
  std::snprintf(macro_data + kMacroName, 9, "%s", name);
  show_window();
}

// Sends one line of a definition; false (after showing the monitor's
// reply) when the monitor did not ask for the next line.
bool define_line(const char* line) {
  send_silent_cmd(line);
  if (begins(first_line(), "M=")) return true;
  win::error_msg("%s", first_line());
  return false;
}

// Drops the macro of the name field; false when the name is refused and
// nothing was sent.
bool delete_macro() {
  const char* name = macro_data + kMacroName;
  if (macro_check_name(name)) return false;
  char cmd[16];
  std::snprintf(cmd, sizeof cmd, "NOMA %s", name);
  send_silent_cmd(cmd);
  return true;
}

// The old definition goes first, then the new one is sent line by line.
bool write_macro() {
  if (!delete_macro()) return false;
  char cmd[16];
  std::snprintf(cmd, sizeof cmd, "MA %s", macro_data + kMacroName);
  if (define_line(cmd)) {
    // A line of blanks counts as empty: sent, it would end the definition
    // and the lines behind it would run as commands.
    for (int k = 0; k < kMacroLines; ++k)
      if (field_not_empty(body_line(k), kBodyLen) && !define_line(body_line(k))) break;
    send_silent_cmd("");
  }
  return true;
}

win::STRUCT_ITEM item(std::int16_t type, const char* title, int ofs, int row, int col, int len) {
  return win::STRUCT_ITEM{type, title, std::int16_t(ofs), std::uint8_t(row), std::uint8_t(col), std::uint8_t(len)};
}

void init_items() {
  for (int k = 0; k < kNames; ++k) {
    std::snprintf(name_titles[k], sizeof name_titles[k], "%8s", "");
    macro_items[k] = item(kShown, name_titles[k], -1, 1, 1 + 9 * k, 0);
  }
  macro_items[kEditName] = item(win::kItemField, "MACRO-NAME: ", kMacroName, 3, 1, 8);
  for (int k = 0; k < kMacroLines; ++k)
    macro_items[kEditBody + k] = item(win::kItemField, "M= ", kMacroBody + kMacroLine * k, 4 + k, 1, kBodyLen);
  macro_items[kQuit] = item(win::kItemButton, "  quit  ", 2, 13, 2, 0);
  macro_items[kWrite] = item(win::kItemButton, " write ", 1, 13, 13, 0);
  macro_items[kDelete] = item(win::kItemButton, " delete ", 1, 13, 23, 0);
  macro_items[kListing] = item(win::kItemToggle, "expansion listing:", kMacroListing, 13, 40, 1);
  for (int i = kEnd; i < int(std::size(macro_items)); ++i) macro_items[i] = win::STRUCT_ITEM{};
}

}  // namespace

char* macro_e_data = macro_state.macro_data + kMacroBody;

void reset_macro_state() {
  for (auto& slot : win::structs)
    if (slot == &macro_struct) slot = nullptr;
  macro_state = MacroState{};
  macro_struct = win::STRUCT_DESC{" MACRO DEFINITIONS ", treat_macro, macro_items, 3, 4, 77, 18, macro_data};
  init_items();
}

namespace {
struct MacroInit {
  MacroInit() { reset_macro_state(); }
} macro_init;
}  // namespace

void macro_struct_init() {
  // Built once: a window opened again keeps what the user was editing.
  if (macro_init_done++) return;
  init_items();
  macro_data[kMacroName] = 0;
  empty_body();
}

void get_macro_data() {
  send_silent_cmd("MALS");
  const char* l = first_line();
  macro_data[kMacroListing] = l[0] && l[1] == 'N' ? '1' : '0';
  macro_data[kMacroListing + 1] = 0;
  send_silent_cmd("MA");
  macro_read_names(begins(first_line(), "NO") ? std::vector<std::string>{} : all_pages());
}

void macro_read_names(const std::vector<std::string>& list) {
  for (int k = 0; k < kNames; ++k) {
    std::snprintf(name_titles[k], sizeof name_titles[k], "%8s", "");
    macro_items[k].type = kShown;
  }
  int n = 0;
  for (std::size_t i = 0; i < list.size() && n < kNames; ++i) {
    if (i > 0 && !begins(list[i].c_str(), "MACRO")) continue;  // a body line
    const char* name = list[i].size() > std::size_t(kMacroNameCol) ? list[i].c_str() + kMacroNameCol : "";
    // No name to ask for: blanks to the end or over the whole title width.
    const std::size_t blanks = std::strspn(name, " ");
    if (name[blanks] == 0 || blanks >= 8) continue;
    std::snprintf(name_titles[n], sizeof name_titles[n], "%8.8s", name);
    macro_items[n++].type = win::kItemButton;
  }
}

void macro_read_body(const std::vector<std::string>& reply) {
  empty_body();
  if (reply.size() > std::size_t(kMacroLines) + 1)
    win::error_msg(" macro contains more then the 8 lines displayed\n  those lines may be lost");
  for (int i = 1; i <= kMacroLines && std::size_t(i) < reply.size() && !reply[std::size_t(i)].empty(); ++i) {
    const std::string& l = reply[std::size_t(i)];
    std::string rest = l.size() > 4 ? l.substr(4) : std::string();
    if (rest.size() >= std::size_t(kMacroLine)) {
      rest.resize(kBodyLen);
      win::error_msg("macro line %d was truncated", i);
    }
    std::memcpy(body_line(i - 1), rest.c_str(), rest.size() + 1);
  }
}

std::int16_t macro_check_name(const char* str) {
  while (*str == ' ') ++str;
  if (!*str) {
    win::error_msg("MISSING MACRO NAME");
    return 1;
  }
  for (; *str; ++str)
    if (!std::isalnum(static_cast<unsigned char>(*str))) {
      win::error_msg("INVALID MACRO NAME");
      return 1;
    }
  return 0;
}

int treat_macro(int act, int item) {
  if (act != win::kActChosen || item < 0 || item >= kEnd) return 0;
  if (item == kQuit) {
    macro_struct_id = std::int16_t(win::wstruct_id(&macro_struct));
    if (macro_struct_id) win::wstruct_close(macro_struct_id);
    macro_struct_id = 0;
    return 0;
  }
  if (item >= kEditName && item < kQuit) return 0;  // an edit: nothing to send yet
  if (item < kNames && !(macro_items[item].type & win::kItemButton)) return 0;
  k9_print_status(0);
  if (item < kNames) {
    load_macro(item);
  } else if (item == kListing) {
    send_silent_cmd(macro_data[kMacroListing] == '1' ? "MAL" : "NOMAL");
  } else if (item == kWrite ? write_macro() : delete_macro()) {
    get_macro_data();
    show_window();
  }
  k9_print_status(1);
  return 0;
}

void refresh_macro() {
  if (!win::wstruct_id(&macro_struct)) return;
  get_macro_data();
  macro_struct_id = std::int16_t(win::wstruct_id(&macro_struct));
  win::wstruct_update(macro_struct_id);
}

int macro_fnc(std::int16_t) {
  k9_print_status(0);
  macro_struct_init();
  get_macro_data();
  macro_struct_id = std::int16_t(win::wstruct_id(&macro_struct));
  if (macro_struct_id) {
    win::wstruct_update(macro_struct_id);
    win::wactive(win::wstruct_wind(macro_struct_id));
  } else {
    macro_struct_id = std::int16_t(win::wstruct_open(&macro_struct));
  }
  k9_print_status(1);
  return 0;
}

}  // namespace dbg
