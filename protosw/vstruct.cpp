// Structure records and their forms. A record's bytes are the field values
// packed in table order (numbers of 1-8 bytes, texts of 9 or more), then one
// (bit table, group count) pair per alternate-table field. The form of an id
// is built once from its descriptor, with the instance line (the answers
// that chose the instance), the field items, their bit groups and the
// buttons, and lives until its window closes; later records refresh it.
//
// Every reply leaves at the board's next console poll, and the passes that
// wait for it may bring further records: a record's bytes are taken out of
// the console's buffer before anything is replied.
#include "protosw/vstruct.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/win.h"
#include "platform/clock.h"
#include "protosw/menu.h"
#include "protosw/tables/tables.h"
#include "protosw/vdifs.h"
#include "protosw/vhistory.h"
#include "session/session.h"

namespace protosw {

// The form items point straight at the descriptor tables' groups and names.
static_assert(sizeof(tables::BIT) == sizeof(win::BIT) && offsetof(tables::BIT, mask) == offsetof(win::BIT, mask) &&
              offsetof(tables::BIT, help) == offsetof(win::BIT, help));
static_assert(sizeof(tables::TRANSLATION) == sizeof(win::TRANSLATION) &&
              offsetof(tables::TRANSLATION, str) == offsetof(win::TRANSLATION, str));

VstructState vstruct_state;
const char scan_question[] = "enter 'n' (dec) to advance n frames : (1)";

namespace {

using win::STRUCT_DESC;
using win::STRUCT_ITEM;

constexpr std::int16_t kInstanceType = win::kItemField | win::kItemReadOnly;  // 0x42
constexpr std::int16_t kGroupType = win::kItemField | win::kItemBitGroup;     // 0x0A
constexpr char kInstanceTitle[] = "instance id: ";
constexpr int kQuitCol = 2, kReadCol = 8, kWriteCol = 14;
constexpr int kScanAnswer = 5;
constexpr int kLastFrame = 999;
constexpr int kSettleMs = 300;  // how long the board is given to take each ESC of a stop
constexpr std::uint8_t kEsc = 0x1B;

// Everything built for one structure id: the descriptor the window shows,
// its items, the texts they point at and the values' buffer.
struct Form {
  STRUCT_DESC desc;
  std::vector<STRUCT_ITEM> items;
  std::deque<std::string> titles;  // stable: items point into them
  std::string name;
  std::string instance;            // the instance line's text
  std::vector<char> data;
  std::vector<char> recorded;      // the values as a history being recorded knows them
  bool has_instance = false;
};
std::unique_ptr<Form> forms[kStructSlots];
std::unique_ptr<char[]> sequences[kStructSlots];

std::int16_t& instance_exist = vstruct_state.instance_exist;
std::int16_t& max_row = vstruct_state.max_row;
std::int16_t& max_col = vstruct_state.max_col;
bool& zoom_frozen = vstruct_state.zoom_frozen;
win::UsrFn& zoom_kept_fnc = vstruct_state.zoom_kept_fnc;

bool slot_ok(int id) { return id >= 0 && id < kStructSlots; }

std::string blanked(const char* s) {
  std::string t = s ? s : "";
  std::replace(t.begin(), t.end(), '\t', ' ');
  return t;
}

int title_len(const STRUCT_ITEM& it) { return it.title ? int(std::strlen(it.title)) : 0; }

int first_button(const STRUCT_DESC* d) {
  for (int i = 0; d->items[i].type; ++i)
    if (d->items[i].type & win::kItemButton) return i;
  return -1;
}

bool is_zoom_form(const STRUCT_DESC* d) {
  const int b = first_button(d);
  return b >= 0 && std::strcmp(d->items[b].title, "stop") == 0;
}

// Skips the instance line at the top of a form.
int first_value_item(const STRUCT_DESC* d) {
  const STRUCT_ITEM& it = d->items[0];
  return (it.type & win::kItemReadOnly) && it.title && std::strncmp(it.title, "insta", 5) == 0 ? 1 : 0;
}

bool value_item(const STRUCT_ITEM& it) { return (it.type & win::kItemField) && !(it.type & win::kItemBitGroup); }

// The instance line from the stored dialogue of id: every answer without
// its carriage return ("dflt" for a bare one), two blanks after each.
// False (reported) when it would be longer than the line holds.
bool instance_text(int id, std::string& out, bool& has) {
  out = kInstanceTitle;
  has = false;
  const char* s = vstruct_sequence[id];
  if (!s) return true;
  for (s += std::strlen(s) + 1; *s; s += std::strlen(s) + 1) {
    std::string a(s, std::strlen(s) - 1);
    if (a.empty()) a = "dflt";
    if (out.size() + a.size() + 2 > std::size_t(kMaxInstanceTitle)) {
      win::error_msg("input sequence too long");
      return false;
    }
    out += a + "  ";
    has = true;
  }
  return true;
}

STRUCT_ITEM button(const char* title, int row, int col) {
  STRUCT_ITEM it;
  it.type = win::kItemButton;
  it.title = title;
  it.ofs = 0;
  it.row = std::uint8_t(row);
  it.col = std::uint8_t(col);
  return it;
}

// The groups of field item fi, flowing right of its value: a named group
// that starts on a hexadecimal digit opens a new line, and so does the
// group after an unnamed one that ends a byte; past column 79 a group wraps.
void add_groups(Form& f, int fi, const tables::BIT* bits, int n, int row, int end) {
  int r = row, c = end;
  for (int j = 0; j < n; ++j) {
    const tables::BIT& b = bits[j];
    STRUCT_ITEM g;
    g.type = kGroupType;
    g.mask = b.mask;
    g.ofs = std::int16_t(fi);
    g.len = std::uint8_t((std::popcount(b.mask) - 1) / 4 + 1);
    if (j > 0) {
      const STRUCT_ITEM& p = f.items.back();
      if (p.row == r) c = p.col + title_len(p) + p.len + 2 + (title_len(p) == 0 ? 1 : 0);
    }
    if (b.name) {
      g.title = f.titles.emplace_back(blanked(b.name) + " ").c_str();
      const int top = 31 - std::countl_zero(b.mask);
      if (j > 0 && top % 4 == 3) r += 1, c = end;
    } else {
      g.title = "";
    }
    g.row = std::uint8_t(r);
    g.col = std::uint8_t(c);
    const int low = std::countr_zero(b.mask);
    if (!b.name && (low == 8 || low == 16 || low == 24)) r += 1, c = end;
    if (g.row == r) c += title_len(g) + g.len + 1;
    if (c - 1 > 78) {
      g.row = std::uint8_t(r + 1);
      g.col = std::uint8_t(end);
      r += 1;
      c = end + title_len(g) + g.len + 1;
    }
    max_row = std::max<std::int16_t>(max_row, std::int16_t(r));
    max_col = std::max<std::int16_t>(max_col, std::int16_t(c - 2));
    f.items.push_back(g);
  }
}

// Builds the form of structure id; false (reported) when its instance line
// does not fit.
bool struct_old_to_new(int id) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  auto f = std::make_unique<Form>();
  f->name = st->name;
  max_col = 19;
  max_row = 0;
  bool has = false;
  if (!instance_text(id, f->instance, has)) return false;
  instance_exist = has;
  f->has_instance = has;
  if (has) {
    STRUCT_ITEM it;
    it.type = kInstanceType;
    it.title = f->instance.c_str();
    it.row = 1;
    it.col = 1;
    f->items.push_back(it);
    // The instance line is shown whole.
    max_col = std::max<std::int16_t>(max_col, std::int16_t(f->instance.size()));
  }
  int size = 0;
  for (const tables::FIELD& fd : tables::struct_fields(*st)) {
    STRUCT_ITEM it;
    it.type = win::kItemField;
    it.title = f->titles.emplace_back(blanked(fd.name) + " ").c_str();
    it.row = std::uint8_t(fd.row + instance_exist - 1);
    it.col = std::uint8_t(fd.col + 1);
    it.ofs = std::int16_t(size);
    it.len = std::uint8_t(tables::field_is_number(fd) ? 2 * fd.length : fd.length);
    size += it.len + 1;
    it.num_bits = std::uint8_t(fd.num_bits & 0xFF);
    it.bits = tables::field_has_translation(fd) ? static_cast<const void*>(fd.translations) : fd.bits;
    if (fd.num_bits == 0 && fd.bits) it.type |= win::kItemReadOnly;
    const int end = it.col + title_len(it) + it.len + 3;
    max_row = std::max<std::int16_t>(max_row, it.row);
    max_col = std::max<std::int16_t>(max_col, std::int16_t(end - 3));
    const int fi = int(f->items.size());
    if (fd.num_bits & tables::kTranslation) {
      it.type |= win::kItemTranslation;
      // The value's name follows it; the window is made wide enough for it.
      const auto names = tables::field_translations(fd);
      if (!names.empty() && names[0].str)
        max_col = std::max<std::int16_t>(max_col, std::int16_t(end - 2 + std::strlen(names[0].str)));
      f->items.push_back(it);
    } else if (fd.num_bits & tables::kHushBits) {
      win::error_msg("HUSH bits not treated yet");
      f->items.push_back(it);
    } else {
      const int n = fd.bits && fd.num_bits ? fd.num_bits & tables::kCountMask : 0;
      if (n > 0) it.type |= win::kItemHasGroups;
      f->items.push_back(it);
      if (n > 0) add_groups(*f, fi, fd.bits, n, it.row, end);
    }
  }
  const int brow = max_row + 1;
  if (zoom_menu_option) {
    f->items.push_back(button("stop", brow, kQuitCol));
    if (zoom_menu_option == 1) zoom_menu_option = 2;
    // A zoom form only shows.
    for (STRUCT_ITEM& it : f->items) {
      if (!(it.type & win::kItemField)) break;
      it.type |= win::kItemReadOnly;
    }
  } else {
    f->items.push_back(button("quit", brow, kQuitCol));
    f->items.push_back(button(scan_menu_option ? "scan" : "read", brow, kReadCol));
    f->items.push_back(button("write", brow, kWriteCol));
  }
  f->items.push_back(STRUCT_ITEM{});
  f->data.assign(std::size_t(size) + 1, 0);

  STRUCT_DESC& d = f->desc;
  d.name = f->name.c_str();
  d.fnc = vexil_struct_fnc;
  d.items = f->items.data();
  d.data = f->data.data();
  max_col = std::max<std::int16_t>(max_col, std::int16_t(f->name.size() + 2));
  d.x = 1;
  d.y = 2;
  // Kept on the screen between the bar and the key line.
  d.x1 = std::int16_t(std::min(d.x + max_col + 1, 80));
  d.y1 = std::int16_t(std::min(d.y + max_row + 2, 24));
  instance_exist = 0;
  vstructs[id] = &d;
  forms[id] = std::move(f);
  return true;
}

// Rewrites the instance line of an existing form from the newest dialogue.
// A form built without one keeps its layout (no field is written over).
bool refresh_instance(int id) {
  Form& f = *forms[id];
  std::string text;
  bool has = false;
  if (!instance_text(id, text, has)) return false;
  if (!f.has_instance) return true;
  f.instance = text;
  f.items[0].title = f.instance.c_str();
  return true;
}

void free_form(int id) {
  vstructs[id] = nullptr;
  forms[id].reset();
  vstruct_id[id] = 0;
}

void set_sequence(int id, const char* bytes, std::size_t n) {
  sequences[id].reset();
  vstruct_sequence[id] = nullptr;
  if (!bytes) return;
  sequences[id] = std::make_unique<char[]>(n + 1);
  std::memcpy(sequences[id].get(), bytes, n);
  sequences[id][n] = 0;
  vstruct_sequence[id] = sequences[id].get();
}

// The board's choice of alternate bit tables, kept inside the tables: a pair
// naming no table or more groups than its table holds selects no groups.
void atach_alt_bits(int id, const std::uint8_t* bytes) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  const int n = tables::struct_alt_fields(*st);
  if (n == 0) return;
  std::vector<std::uint8_t> trailer(bytes + tables::struct_data_bytes(*st),
                                    bytes + tables::struct_data_bytes(*st) + 2 * n);
  for (int k = 0; k < n; ++k) {
    const tables::BIT* bits = tables::find_bit_adr(trailer[2 * k]);
    if (!bits || trailer[2 * k + 1] > tables::bit_table_count(bits)) {
      trailer[2 * k] = 0xFF;
      trailer[2 * k + 1] = 0;
    }
  }
  tables::attach_alt_bits(id, trailer);
}

// Whether a record is shown: records that a replay skips, writes back or
// turns into a frame request are not.
bool check_right_struct(int id) {
  // A record that comes while a zoom stops is answered by the ESC on its
  // way: an "r\r" would only ask for the next, and a board that refreshes
  // at once would never see the stop.
  if (zoom_menu_option == 4) return false;
  ++num_structs_read;
  if ((struct_in_read == 1 || struct_in_write) && num_structs_read != expected_struct_num) {
    send_reply("r\r");
    return false;
  }
  if (struct_in_write) {
    vstruct_write(id);
    return false;
  }
  if (struct_in_read == 2) {
    struct_in_read = 0;
    --num_structs_read;
    send_frame_number(id);
    return false;
  }
  send_reply("r\r");
  return true;
}

// A zoom starts with a fresh form: a form of the id that is not a zoom form
// goes, and the zoom's dialogue is stored again for the new one.
void close_display_if_zoom(int id) {
  if (zoom_menu_option == 0 || zoom_menu_option == 4 || !vstruct_id[id] || !vstructs[id]) return;
  if (is_zoom_form(vstructs[id])) return;
  close_vexil_struct(vstruct_id[id]);
  struct_sequence(2, id);
}

int open_windows() {
  int n = 0;
  for (std::int16_t w : menu_struct_ids) n += w != 0;
  for (std::int16_t w : vstruct_id) n += w != 0;
  return n;
}

// A pass of the board bounded in time, keys for the control menu read.
void pass_for(int ms) {
  if (session::vexil_sw_run && ms > 0)
    session::wait_until({.done = [] { return ready_for_option != 0; }, .sw = true, .max_ms = ms});
}

void zoom_complaint() { win::error_msg(" ACTION FORBIDEN \n  you must press stop button "); }

void zoom_unfreeze() {
  if (!zoom_frozen) return;
  zoom_frozen = false;
  win::win_lib_unfreeze();
  win::usr_fnc = zoom_kept_fnc ? zoom_kept_fnc : control_poll;
  zoom_kept_fnc = nullptr;
}

void item_chosen(int wid, STRUCT_DESC* d, int val);

void button_press(int wid, const STRUCT_DESC* d, int val) {
  const STRUCT_ITEM& it = d->items[val];
  expected_struct_num = std::int16_t(d->user_data);
  switch (it.col) {
    case kQuitCol:
      if (std::strcmp(it.title, "stop") == 0) stop_zoom();
      close_vexil_struct(wid);
      return;
    case kReadCol:
      struct_in_read = std::strcmp(it.title, "read") == 0 ? 1 : 2;
      struct_sequence(3, wid);
      return;
    case kWriteCol:
      struct_in_write = 1;
      struct_sequence(3, wid);
      return;
    default: return;
  }
}

// Sends the stored dialogue of the form in window wid again; the board's
// questions are answered by it (ignore_prompts) and its records are sorted
// out by check_right_struct.
void replay(int wid) {
  const int id = vstruct_of_window(wid);
  const char* s = id >= 0 ? vstruct_sequence[id] : nullptr;
  if (!s) {
    // A record that came while no option was being followed: nothing to send.
    win::error_msg("no input sequence for this structure");
    struct_in_write = struct_in_read = 0;
    return;
  }
  // A copy: a record arriving during the replay stores its dialogue anew.
  std::vector<char> seq;
  for (const char* p = s;; p += std::strlen(p) + 1) {
    seq.insert(seq.end(), p, p + std::strlen(p) + 1);
    if (!*p) break;
  }
  for (const char* p = seq.data(); *p && session::vexil_sw_run; p += std::strlen(p) + 1) {
    ready_for_option = 0;
    prompt_asked = 0;
    struct_received = -1;
    ++ignore_prompts;
    if (!send_reply(p)) break;
    // The board may also end the option early (an error and its menu).
    const auto answered = [] { return prompt_asked || struct_received != -1 || ready_for_option; };
    if (session::wait_until({.done = answered, .sw = true}) != session::Ended::Done) break;
  }
  if (ignore_prompts > 0) --ignore_prompts;
  // A scan under a played history waits for the player's frame number.
  if (session::vexil_sw_run)
    session::wait_until({.done = [] { return ready_for_option || frame_number_wanted; }, .sw = true});
  struct_in_write = struct_in_read = 0;
}

}  // namespace

int vstruct_id_ok(int id) { return tables::find_structure(id) != nullptr; }

int vstruct_receive_len(int id) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  if (!st) {
    session::board_fault("unknown structure received from board (fatal error)");
    return 1;
  }
  return tables::struct_data_bytes(*st) + 2 * tables::struct_alt_fields(*st);
}

int vstruct_send_len(int id) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  return st ? tables::struct_data_bytes(*st) : 0;
}

namespace {
// Calls fn(field, item, position in the record) for every value of the form,
// in the record's order: the field items, not their groups nor the instance
// line.
template <class Fn>
void for_each_value(const tables::STRUCTURE& st, const STRUCT_DESC* dsc, Fn fn) {
  const auto fields = tables::struct_fields(st);
  std::size_t k = 0;
  int pos = 0;
  for (int i = first_value_item(dsc); dsc->items[i].type && k < fields.size(); ++i) {
    const STRUCT_ITEM& it = dsc->items[i];
    if (!value_item(it)) continue;
    const tables::FIELD& f = fields[k++];
    fn(f, it, pos);
    pos += f.length;
  }
}
}  // namespace

void data_old_to_new(int id, STRUCT_DESC* dsc, const std::uint8_t* bytes) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  if (!st || !dsc) return;
  std::FILE* out = record_displays_file;
  if (out) std::fprintf(out, "read structure: %s\n", st->name);
  for_each_value(*st, dsc, [&](const tables::FIELD& f, const STRUCT_ITEM& it, int pos) {
    char* v = dsc->data + it.ofs;
    if (tables::field_is_number(f)) {
      for (int b = 0; b < f.length; ++b) std::snprintf(v + 2 * b, 3, "%2.2x", bytes[pos + b]);
      if (out) std::fprintf(out, "\t%s\t %s\n", it.title, v);
    } else {
      std::memcpy(v, bytes + pos, f.length);
      v[f.length] = 0;
    }
  });
  if (out) std::fflush(out);
}

int data_new_to_old(int id, const STRUCT_DESC* dsc, std::uint8_t* out) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  if (!st || !dsc) return 0;
  // A digit past the end of a shorter text counts as 0.
  auto nibble = [](char c) {
    if (c == 0) return 0;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 87;
  };
  int size = 0;
  for_each_value(*st, dsc, [&](const tables::FIELD& f, const STRUCT_ITEM& it, int pos) {
    const char* v = dsc->data + it.ofs;
    if (tables::field_is_number(f)) {
      bool ended = false;
      for (int b = 0; b < f.length; ++b) {
        int hi = 0, lo = 0;
        if (!ended && v[2 * b]) hi = nibble(v[2 * b]); else ended = true;
        if (!ended && v[2 * b + 1]) lo = nibble(v[2 * b + 1]); else ended = true;
        out[pos + b] = std::uint8_t(hi * 16 + lo);
      }
    } else {
      // A text goes back laid out as the board lays it: blanks behind its
      // end, never what an older, longer text left in the field.
      const std::size_t n = strnlen(v, std::size_t(f.length));
      std::memcpy(out + pos, v, n);
      std::memset(out + pos + n, ' ', std::size_t(f.length) - n);
    }
    size = pos + f.length;
  });
  return size;
}

void vstruct_display(int id, const std::uint8_t* data) {
  if (!vstruct_id_ok(id)) {
    send_reply("r\r");  // reported when its header came
    return;
  }
  // The replies below run passes that reuse the console's buffer.
  std::vector<std::uint8_t> bytes(data, data + vstruct_receive_len(id));
  if (!check_right_struct(id)) return;
  // A form already open is refreshed whatever the count; a new one needs room.
  if (!vstruct_id[id] && check_open_vexil_windows()) return;
  close_display_if_zoom(id);
  atach_alt_bits(id, bytes.data());
  if (!vstructs[id]) {
    if (!struct_old_to_new(id)) return;
  } else if (!refresh_instance(id)) {
    return;
  }
  STRUCT_DESC* d = vstructs[id];
  d->user_data = num_structs_read;
  data_old_to_new(id, d, bytes.data());
  forms[id]->recorded = forms[id]->data;
  if (!vstruct_id[id]) {
    vstruct_id[id] = std::int16_t(win::wstruct_open(d));
    if (!vstruct_id[id]) free_form(id);  // no window could be opened: nothing kept
  } else {
    win::wstruct_update(vstruct_id[id]);
    win::wactive(d->wind);
  }
}

int vstruct_of_window(int win_id) {
  if (win_id <= 0) return -1;
  for (int id = 0; id < kStructSlots; ++id)
    if (vstruct_id[id] == win_id) return id;
  return -1;
}

int vexil_struct_fnc(int act, int val) {
  if (act != win::kActChosen) return 0;
  vstruct_medium_reset();
  STRUCT_DESC* d = win::active ? static_cast<STRUCT_DESC*>(win::active->strct) : nullptr;
  const int wid = win::wstruct_id(d);
  const int id = vstruct_of_window(wid);
  if (!wid || id < 0 || vstructs[id] != d) {
    win::error_msg(" fatal error - action on nonexistent vexil structure");
    return 0;
  }
  // Values changed where the form is not told (the flags window, the
  // translation pick list) are recorded before the button that uses them.
  Form& f = *forms[id];
  if (vhistory_recording && (d->items[val].type & win::kItemButton)) {
    for (int i = 0; d->items[i].type; ++i) {
      const STRUCT_ITEM& it = d->items[i];
      if (!value_item(it) || (it.type & win::kItemReadOnly) || i == val) continue;
      if (std::strncmp(d->data + it.ofs, f.recorded.data() + it.ofs, it.len) != 0) vhistory_record_structure(d, i);
    }
  }
  // A button is recorded before it acts (it may close the form); a value
  // once it is checked and normalised, as the board will get it.
  const bool button = d->items[val].type & win::kItemButton;
  if (button) vhistory_record_structure(d, val);
  item_chosen(wid, d, val);
  // The form may be gone (quit, stop).
  const bool open = forms[id] && &forms[id]->desc == d;
  if (!button && open) vhistory_record_structure(d, val);
  if (open) forms[id]->recorded = forms[id]->data;
  return 0;
}

void vstruct_press(int id, int item) {
  STRUCT_DESC* d = slot_ok(id) ? vstructs[id] : nullptr;
  if (!d || !vstruct_id[id]) return;
  vstruct_medium_reset();
  button_press(vstruct_id[id], d, item);
}

namespace {
void item_chosen(int wid, STRUCT_DESC* d, int val) {
  const STRUCT_ITEM& it = d->items[val];
  if (it.type & win::kItemButton) {
    button_press(wid, d, val);
  } else if (value_item(it) && it.len <= 8 && !(it.type & win::kItemReadOnly)) {
    // Typed values are kept as upper-case digits; the board sees them only by "write".
    session::check_x_val(d->data + it.ofs, win::wstruct_last_field_val, it.len);
    win::wstruct_print_item(wid, val);
  }
}
}  // namespace

void vstruct_write(int id) {
  std::uint8_t rec[sizeof(STRUCT_HDR) + kDataBuf] = {};
  const STRUCT_DESC* d = slot_ok(id) ? vstructs[id] : nullptr;
  if (!d) {
    send_reply("r\r");  // nothing to write from: the board still waits for its reply
    return;
  }
  const int n = data_new_to_old(id, d, rec + sizeof(STRUCT_HDR));
  STRUCT_HDR h{kGuiRecord, std::uint8_t(id), std::uint16_t(sizeof(STRUCT_HDR) + n)};
  std::memcpy(rec, &h, sizeof h);
  send_reply(reinterpret_cast<const char*>(rec));
}

void send_frame_number(int id) {
  prompt_asked = 1;
  if (vhistory_playing) {
    frame_number_wanted = 1;
    return;
  }
  char answer[kScanAnswer + 4] = {};
  long n = 1;
  const int ended = sw_prompt(scan_question, answer, kScanAnswer, 1);
  if (ended < 0) return;  // the software stopped: nothing goes to the board
  if (ended == 27)
    n = 0;
  else if (answer[0])
    n = std::atol(answer);
  long frame = 0;
  const STRUCT_DESC* d = slot_ok(id) ? vstructs[id] : nullptr;
  const int b = d ? first_button(d) : -1;
  if (b > 0 && d->items[b - 1].type == kInstanceType)
    frame = std::atol(d->data + d->items[b - 1].ofs);
  else
    win::error_msg("frame number field not found in structure");
  const long target = std::clamp(frame + n, 0L, long(kLastFrame));
  char reply[16];
  std::snprintf(reply, sizeof reply, "%c%ld\r", char(kGuiQuestion), target);
  vhistory_record_number(scan_question, int(target));
  send_reply(reply);
}

void struct_sequence(int action, const char* text, const char* question) {
  if ((struct_in_read || struct_in_write) && action != 3) return;
  switch (action) {
    case 0:
      save_i = 0;
      sequence_record = 1;
      vstruct_small_reset();
      [[fallthrough]];
    case 1: {
      if (!sequence_record || !text) return;
      std::string t = text;
      // A bare carriage return stands for the default the question names.
      if (t == "\r" && question) {
        const char* p = std::strchr(question, '(');
        if (p) {
          std::string digits;
          for (++p; *p >= '0' && *p <= '9'; ++p) digits += *p;
          if (!digits.empty()) t = digits + "\r";
        }
      }
      if (save_i + int(t.size()) >= kSaves - 1) {
        win::error_msg("no memory for message");
        return;
      }
      std::memcpy(saves + save_i, t.c_str(), t.size() + 1);
      save_i = std::int16_t(save_i + t.size() + 1);
      return;
    }
    case 4:
      save_i = 0;
      sequence_record = 0;
      return;
    default: return;
  }
}

void struct_sequence(int action, int id) {
  if ((struct_in_read || struct_in_write) && action != 3) return;
  if (action == 2) {
    if (sequence_record && slot_ok(id)) {
      // The stored strings and the empty one that ends them.
      set_sequence(id, saves, std::size_t(save_i));
    }
    return;
  }
  if (action == 3) replay(id);
}

void zoom_freeze() {
  if (zoom_menu_option != 2) return;
  zoom_menu_option = 3;
  for (int id = 0; id < kStructSlots; ++id)
    if (vstruct_id[id] && vstructs[id] && is_zoom_form(vstructs[id])) win::wactive(vstructs[id]->wind);
  if (!zoom_frozen) {
    win::win_lib_freeze(zoom_complaint);
    // Leaving stays possible: both stop the zoom on their way out.
    win::assign_kbrd_cmd(win::kCmdExt, 0x3C, "EXIT-470SW", 2, exit_fnc, nullptr);
    win::assign_kbrd_cmd(win::kCmdExt, 0x3F, "QUIT", 2, quit_fnc, nullptr);
    win::assign_kbrd_cmd(win::kCmdAlt, 'x', "QUIT", 2, quit_fnc, nullptr);
    zoom_kept_fnc = win::usr_fnc;
    win::usr_fnc = session::null_fnc;
    zoom_frozen = true;
  }
}

void stop_zoom() {
  zoom_menu_option = 4;
  // The first ESC may cross a refresh already on its way: a second follows.
  const char esc[2] = {char(kEsc), 0};
  for (int k = 0; k < 2 && session::vexil_sw_run; ++k) {
    send_reply(esc);
    pass_for(kSettleMs);
  }
  zoom_unfreeze();
  zoom_menu_option = 0;
}

void leave_zoom() {
  if (zoom_menu_option != 2 && zoom_menu_option != 3) return;
  int wid = 0;
  for (int id = 0; id < kStructSlots; ++id)
    if (vstruct_id[id] && vstructs[id] && is_zoom_form(vstructs[id])) wid = vstruct_id[id];
  stop_zoom();
  if (wid) close_vexil_struct(wid);
}

int check_open_vexil_windows() {
  if (open_windows() <= kMaxVexilWindows) return 0;
  win::error_msg("can't open window - too many windows are open");
  return 1;
}

void close_vexil_struct(int win_id) {
  const int id = vstruct_of_window(win_id);
  win::wstruct_close(win_id);
  if (id < 0) return;
  set_sequence(id, nullptr, 0);
  free_form(id);
}

void vstruct_small_reset() {
  ignore_prompts = struct_in_write = struct_in_read = num_structs_read = frame_number_wanted = 0;
  prompt_asked = 0;
  struct_received = -1;
  ready_for_option = 0;
}

void vstruct_medium_reset() {
  vstruct_small_reset();
  // A reset never leaves the screen frozen behind a zoom that is over.
  zoom_unfreeze();
  zoom_menu_option = scan_menu_option = 0;
  struct_sequence(4);
}

void vstruct_reset() {
  vstruct_medium_reset();
  vhistory_stop();
}

void reset_vstruct_state() {
  zoom_unfreeze();
  for (int id = 0; id < kStructSlots; ++id) {
    if (vstruct_id[id]) win::wstruct_close(vstruct_id[id]);
    set_sequence(id, nullptr, 0);
    free_form(id);
  }
  tables::reset_alt_bits();
  vstruct_state = VstructState{};
}

}  // namespace protosw
