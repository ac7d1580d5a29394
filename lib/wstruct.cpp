// Form windows, their translation pick list and the modal flags window.
// A form keeps no state of its own beyond the marked item: what it shows is
// drawn from the owner's descriptor and data buffer every time, so the owner
// may change either between calls and redraw.
#include "lib/wstruct.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib/wedit.h"
#include "lib/wframe.h"
#include "lib/winit.h"
#include "lib/wkbrd.h"
#include "lib/wmenu.h"
#include "lib/wmouse.h"
#include "lib/wwind.h"

namespace win {

FormState forms;

void form_state_reset() { forms = FormState{}; }

ColourPair field_color{0x101E, 0x1007};

namespace {

using Colour = ColourPair;
constexpr Colour field_t_color{0x101A, 0x1002}, field_t_s_color{0x100A, 0x1006},
    read_only_color{0x101F, 0x100F}, button_color{0x1070, 0x1070}, button_s_color{0x102F, 0x102F},
    button_c_color{0x1074, 0x107F}, button_c_s_color{0x1024, 0x1020}, subfld_color{0x1017, 0x1007},
    toggle_color{0x101B, 0x1007}, toggle_s_color{0x100B, 0x107F};
constexpr std::uint8_t kEditAttr = 0x0F;  // colour code 0x100F
constexpr char kCheckMark = char(0xFB);
constexpr std::int16_t kScanIns = 82, kScanAltH = 0x23;
constexpr int kEnter = 13, kEsc = 27, kTab = 9;

std::int16_t clr(const Colour& c) { return MONO_CARD ? c.mono : c.colour; }

// What an empty field shows, cut to the field's width.
constexpr auto empty_data = [] {
  std::array<char, 80> a{};
  for (int i = 0; i < 79; ++i) a[std::size_t(i)] = '_';
  return a;
}();

// The flags window: one static form, rebuilt each time it opens.
constexpr int kBitCopy = 42, kMaxGroups = 19;
constexpr int kWorkChars = 79;                 // the working copy of the field, from bit_data[0]
constexpr int kHelpBase = 80, kHelpSlot = 60;  // one help line per group after it
constexpr int kTitleSlot = 21;                 // one label per group in bit_titles
STRUCT_DESC& bit_struct = forms.bit_struct;
STRUCT_ITEM (&bit_item)[kBitItems] = forms.bit_item;
char (&bit_data)[1240] = forms.bit_data;
char (&bit_titles)[400] = forms.bit_titles;
char (&help_name)[40] = forms.help_name;
STRUCT_DESC*& bit_o_struct = forms.bit_o_struct;
int& bit_o_item = forms.bit_o_item;
const BIT*& bit_list = forms.bit_list;
int& bit_num = forms.bit_num;
UsrFn& keep_fnc = forms.keep_fnc;
bool& bit_froze = forms.bit_froze;
static_assert(kHelpBase + kMaxGroups * kHelpSlot <= int(sizeof bit_data));
static_assert(kMaxGroups * kTitleSlot <= int(sizeof bit_titles));
static_assert(2 * kMaxGroups + 2 < kBitCopy);

// The idle function while the flags window is open: the board is not served
// from inside its waits.
int null_fnc(std::int16_t) { return 0; }

int item_count(const STRUCT_DESC* d) {
  int n = 0;
  if (d && d->items)
    while (d->items[n].type != 0) ++n;
  return n;
}

int title_len(const STRUCT_ITEM& it) { return it.title ? int(std::strlen(it.title)) : 0; }

STRUCT_DESC* desc_of(int id) { return id >= 1 && id <= kStructWindows ? structs[id - 1] : nullptr; }

bool still_open(const STRUCT_DESC* d, const WIND* w) { return wstruct_id(d) != 0 && d->wind == w; }

void call(const STRUCT_DESC* d, int act, int val) {
  if (d->fnc) d->fnc(act, val);
}

char* value_of(const STRUCT_DESC* d, const STRUCT_ITEM& it) {
  static char none[1];
  none[0] = 0;
  return d->data && it.ofs >= 0 ? d->data + it.ofs : none;
}

// n characters of text at (col, row), cut at the window's right edge so that
// nothing runs on into the next row.
void put(WIND* w, int col, int row, std::int16_t colour, const char* text, int n) {
  if (!w || col < 1 || col > w->l_len || n <= 0) return;
  n = std::min(n, w->l_len - col + 1);
  wxyprintf(w, std::int16_t(col), std::int16_t(row), colour, "%.*s", n, text);
}

// A hexadecimal number from the first n characters (leading blanks skipped);
// false when no digit can be read.
bool read_hex(const char* s, int n, std::uint32_t* out) {
  int i = 0;
  while (i < n && s[i] == ' ') ++i;
  std::uint64_t v = 0;
  int digits = 0;
  for (; i < n && std::isxdigit(std::uint8_t(s[i])); ++i, ++digits) {
    int c = std::tolower(std::uint8_t(s[i]));
    v = (v << 4 | std::uint64_t(c <= '9' ? c - '0' : c - 'a' + 10)) & 0xFFFFFFFFu;
  }
  *out = std::uint32_t(v);
  return digits > 0;
}

// Digits of a parent's value that its groups see: an 8-byte value (16
// characters) only by its first 4.
int parent_width(const STRUCT_ITEM& p) { return p.len == 16 ? 4 : std::min<int>(p.len, 8); }

int trailing_zeros(std::uint32_t mask) { return std::countr_zero(mask); }

const STRUCT_ITEM* parent_of(const STRUCT_DESC* d, const STRUCT_ITEM& g) {
  // The parent may lie after the end of the list (the flags window's copy).
  if (g.ofs < 0 || !d->items) return nullptr;
  return &d->items[g.ofs];
}

std::uint32_t parent_number(const STRUCT_DESC* d, const STRUCT_ITEM& p) {
  const char* v = value_of(d, p);
  int w = parent_width(p);
  std::uint32_t n = 0;
  if (!read_hex(v, int(strnlen(v, std::size_t(w))), &n)) n = 0;  // empty counts as 0
  return n;
}

void format_group(const STRUCT_DESC* d, int inum, char* out, std::size_t size) {
  const STRUCT_ITEM& g = d->items[inum];
  std::snprintf(out, size, "%0*lx", int(g.len), static_cast<unsigned long>(wstruct_group_value(d, inum)));
}

// A group's edited text into its parent's value; -1 (and the error popup)
// when it is not a number or does not fit the group.
int merge_group(STRUCT_DESC* d, int inum, const char* text) {
  const STRUCT_ITEM& g = d->items[inum];
  const STRUCT_ITEM* p = parent_of(d, g);
  if (!p) return -1;
  std::uint32_t v;
  if (!read_hex(text, int(std::strlen(text)), &v)) {
    error_msg("invalid flag value");
    return -1;
  }
  int tz = trailing_zeros(g.mask);
  std::uint64_t shifted = tz >= 32 ? 0 : std::uint64_t(v) << tz;
  const int w = parent_width(*p);
  std::uint32_t num = (parent_number(d, *p) & ~g.mask) | std::uint32_t(shifted);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%0*lx", w, static_cast<unsigned long>(num));
  // A group that reaches past the parent's digits cannot be written back whole.
  if ((shifted & ~std::uint64_t(g.mask)) || int(std::strlen(digits)) > w) {
    error_msg("flag value out of range");
    return -1;
  }
  char* pv = value_of(d, *p);
  std::size_t old = strnlen(pv, std::size_t(w));
  std::memcpy(pv, digits, std::size_t(w));
  if (old < std::size_t(w)) pv[w] = 0;  // a shorter text ended inside the digits written
  return 0;
}

// Writes v as width hexadecimal digits with leading zeros into a field.
void write_hex(char* dst, int width, std::uint32_t v) {
  char digits[24];
  int n = std::snprintf(digits, sizeof digits, "%0*lx", width, static_cast<unsigned long>(v));
  int from = std::max(n - width, 0);  // the low digits when the number is wider than the field
  std::memcpy(dst, digits + from, std::size_t(width));
  dst[width] = 0;
}

void draw_translation(const STRUCT_DESC* d, STRUCT_ITEM& it, int col, const char* v) {
  std::uint32_t num;
  int n = it.len ? int(strnlen(v, it.len)) : int(std::strlen(v));
  if (!read_hex(v, n, &num)) return;
  const auto* tab = static_cast<const TRANSLATION*>(it.bits);
  for (int k = 0; tab && k < it.num_bits; ++k) {
    const TRANSLATION& t = tab[k];
    if (num == std::uint32_t(std::uint16_t(t.value)) || std::int64_t(num) == t.value) {
      const char* name = t.str ? t.str : "";
      int len = int(std::strlen(name));
      put(d->wind, col, it.row, clr(read_only_color), name, len);
      it.mask = std::uint32_t(len + 256);
      return;
    }
  }
  // No name: blank out the one shown before.
  int width = 3;
  if (it.mask >= 256 && it.mask <= 296) {
    width = std::max(int(it.mask) - 256, 3);
    it.mask -= 256;
  }
  char dashes[48];
  std::snprintf(dashes, sizeof dashes, "%-*s", width, "---");
  put(d->wind, col, it.row, clr(read_only_color), dashes, width);
}

void print_item(STRUCT_DESC* d, int i, bool marked) {
  WIND* w = d->wind;
  if (!w) return;
  STRUCT_ITEM& it = d->items[i];
  const char* title = it.title ? it.title : "";
  const int tl = title_len(it);
  if (it.type & kItemButton) {
    put(w, it.col, it.row, clr(marked ? button_s_color : button_color), title, tl);
    if (it.ofs >= 0 && it.ofs < tl)
      put(w, it.col + it.ofs, it.row, clr(marked ? button_c_s_color : button_c_color), title + it.ofs, 1);
    return;
  }
  if (it.type & kItemToggle) {
    char text[kLineMax];
    int n = std::snprintf(text, sizeof text, "%s %c", title, value_of(d, it)[0] == '0' ? '-' : kCheckMark);
    put(w, it.col, it.row, clr(marked ? toggle_s_color : toggle_color), text, std::min(n, kLineMax - 1));
    return;
  }
  if (!(it.type & kItemField)) return;
  put(w, it.col, it.row, clr(marked ? field_t_s_color : field_t_color), title, tl);
  const int vc = it.col + tl;
  if (it.type & kItemBitGroup) {
    if (!parent_of(d, it)) return;
    char text[24];
    format_group(d, i, text, sizeof text);
    put(w, vc, it.row, clr(subfld_color), text, it.len);
    return;
  }
  const char* v = value_of(d, it);
  if (it.len > 0) {
    char text[300];
    int n = int(strnlen(v, it.len));
    const char* shown = n ? v : empty_data.data();
    std::snprintf(text, sizeof text, "%-*.*s", int(it.len), n ? n : int(it.len), shown);
    put(w, vc, it.row, clr((it.type & kItemReadOnly) ? read_only_color : field_color), text, it.len);
  }
  if (it.type & kItemTranslation) draw_translation(d, it, vc + it.len + 1, v);
}

void print_struct(STRUCT_DESC* d) {
  const int n = item_count(d);
  for (int i = 0; i < n; ++i) print_item(d, i, false);
  if (d->current >= 0 && d->current < n) print_item(d, d->current, true);
}

void switch_mark(STRUCT_DESC* d, int inum) {
  const int n = item_count(d);
  if (d->current >= 0 && d->current < n) print_item(d, d->current, false);
  if (inum >= 0 && inum < n) print_item(d, inum, true);
  d->current = std::int16_t(inum);
}

// Cells of an item that a press hits, from its column on.
int item_width(const STRUCT_ITEM& it) {
  int w = title_len(it);
  if (it.type & kItemButton) return w;
  if (it.type & kItemToggle) return w + 2;
  return w + it.len;
}

// The item to go to from inum by an arrow key (scan code), or by a press at
// window-relative (mx, my) when scan is 0; -1 when there is none. Read-only
// items are never chosen.
int compute_item(const STRUCT_DESC* d, int inum, int scan, int mx, int my) {
  const int n = item_count(d);
  const STRUCT_ITEM* it = d->items;
  auto ro = [&](int i) { return (it[i].type & kItemReadOnly) != 0; };
  if (scan == 0) {
    for (int i = 0; i < n; ++i)
      if (!ro(i) && it[i].row == my && mx >= it[i].col && mx <= it[i].col + item_width(it[i]) - 1) return i;
    return -1;
  }
  if (inum < 0 || inum >= n) return -1;
  const int step = (scan == kScanRight || scan == kScanDown) ? 1 : -1;
  if (scan == kScanRight || scan == kScanLeft) {
    for (int k = 1; k <= n; ++k) {
      int i = ((inum + step * k) % n + n) % n;
      if (!ro(i)) return i;
    }
    return -1;
  }
  if (scan != kScanDown && scan != kScanUp) return -1;
  // The first item on another row in the direction of the key, wrapping to
  // the first (last) item.
  const int row = it[inum].row, col = it[inum].col;
  int i = inum + step;
  while (i >= 0 && i < n && (step > 0 ? it[i].row <= row : it[i].row >= row)) i += step;
  if (i < 0 || i >= n) i = step > 0 ? 0 : n - 1;
  for (int k = 0; ro(i); ++k) {
    if (k == n) return -1;
    i = (i + step + n) % n;
  }
  // On that row, the item nearest to the column we came from.
  const int target = it[i].row;
  int best = i, dist = std::abs(it[i].col - col);
  for (int j = i + step; j >= 0 && j < n; j += step) {
    if (ro(j) || it[j].row != target) continue;
    if (std::abs(it[j].col - col) < dist) {
      best = j;
      dist = std::abs(it[j].col - col);
    }
  }
  return best;
}

void flip_toggle(STRUCT_DESC* d, const STRUCT_ITEM& it) {
  char* v = value_of(d, it);
  if (d->data) v[0] = v[0] == '0' ? '1' : '0';
}

// Chooses an item: a field is edited (and the user may go on from field to
// field), a button reports, a toggle flips when pressed. The callback may
// close the form, after which nothing more is done with it.
void select_item(STRUCT_DESC* d, int inum, bool pressed) {
  WIND* const w = d->wind;
  for (;;) {
    if (inum < 0 || inum >= item_count(d)) return;
    STRUCT_ITEM& it = d->items[inum];
    if (it.type & kItemButton) {
      switch_mark(d, inum);
      if (pressed) call(d, kActChosen, inum);
      return;
    }
    if (it.type & kItemToggle) {
      if (pressed) flip_toggle(d, it);
      switch_mark(d, inum);
      if (pressed) call(d, kActChosen, inum);
      return;
    }
    if (!(it.type & kItemField)) return;

    // The text to edit, and what it was before.
    char text[kLineMax + 1] = {};
    const bool group = (it.type & kItemBitGroup) != 0;
    char* v = value_of(d, it);
    const int n = std::min<int>(it.len, kLineMax - 1);
    if (group)
      format_group(d, inum, text, sizeof text);
    else
      std::memcpy(text, v, strnlen(v, std::size_t(n)));
    std::snprintf(wstruct_last_field_val, sizeof wstruct_last_field_val, "%.*s", kLastFieldVal - 1, text);
    char before[kLineMax + 1];
    std::memcpy(before, text, sizeof before);

    std::int16_t rcx = 0, rcy = 0, rct = 0;
    ArgEdit(w, std::int16_t(it.col + title_len(it)), it.row, kEditAttr, text, 0, std::int16_t(it.len + 2), 1, &rcx,
            &rcy, &rct);
    if (!still_open(d, w)) return;  // the idle hook closed the form
    if (std::strcmp(text, before) != 0) {
      if (group) {
        merge_group(d, inum, text);
      } else {
        std::size_t m = std::strlen(text);  // at most len characters
        std::memcpy(v, text, m);
        v[m] = 0;
      }
    }
    print_struct(d);

    const bool key_end = rct == 2;
    const bool press_inside = rct == 3 && rcx >= 1 && rcx <= w->l_len && rcy >= 1 && rcy <= w->n_lines;
    if (!key_end && !press_inside) {
      switch_mark(d, -1);
      call(d, kActLeft, inum);
      return;
    }
    int next;
    if (key_end) {
      if (rcx == kEnter || rcx == kEsc) {
        switch_mark(d, -1);
        call(d, rcx == kEnter ? kActChosen : kActLeft, inum);
        return;
      }
      if (rcx == 0 && rcy == kScanAltH) {
        switch_mark(d, -1);
        wstruct_field_help(d, inum);
        return;
      }
      next = compute_item(d, inum, rcx == kTab ? kScanRight : rcy, 0, 0);
      pressed = false;
    } else {
      next = compute_item(d, inum, 0, rcx, rcy);
      pressed = true;
    }
    switch_mark(d, next);
    call(d, kActChosen, inum);
    if (next < 0 || !still_open(d, w)) return;
    inum = next;
  }
}

void flags_complaint() { error_msg("action forbidden: you must first leave flags window"); }

// Closes the flags window's modal state; close: also its window.
void end_flags_window(bool close) {
  const int id = bit_struct_id;
  bit_struct_id = 0;
  if (bit_froze) win_lib_unfreeze();
  bit_froze = false;
  if (close && id) wstruct_close(id);
  usr_fnc = keep_fnc;
  keep_fnc = nullptr;
  bit_o_struct = nullptr;
}

int bit_func(int act, int val) {
  const int done = 2 * bit_num, cancel = done + 1;
  if (act != kActChosen || (val != done && val != cancel)) return 0;
  STRUCT_DESC* o = bit_o_struct;
  if (val == done && o && wstruct_id(o)) {
    const STRUCT_ITEM& f = o->items[bit_o_item];
    std::memcpy(value_of(o, f), bit_data, bit_item[kBitCopy].len);
    wstruct_update(wstruct_id(o));
  }
  end_flags_window(true);
  return 0;
}

void open_flags_window(STRUCT_DESC* d, int inum) {
  const STRUCT_ITEM& f = d->items[inum];
  std::snprintf(help_name, sizeof help_name, " %s flags ", f.title ? f.title : "");
  bit_list = static_cast<const BIT*>(f.bits);
  bit_num = std::min<int>(f.num_bits, kMaxGroups);
  std::memset(bit_data, 0, sizeof bit_data);
  std::memset(bit_titles, 0, sizeof bit_titles);
  std::fill(std::begin(bit_item), std::end(bit_item), STRUCT_ITEM{});

  // The groups edit a working copy of the field's value.
  STRUCT_ITEM& copy = bit_item[kBitCopy];
  copy = f;
  copy.ofs = 0;
  copy.len = std::uint8_t(std::min<int>(f.len, kWorkChars));
  const char* v = value_of(d, f);
  std::memcpy(bit_data, v, strnlen(v, copy.len));

  for (int j = 0; j < bit_num; ++j) {
    const BIT& b = bit_list[j];
    const char* name = b.name ? b.name : "";
    char* title = bit_titles + j * kTitleSlot;
    int tl = std::min(std::max(8, int(std::strlen(name)) + 1), kTitleSlot - 1);
    std::snprintf(title, kTitleSlot, "%-*.*s", tl, tl, name);
    const int width = std::max((std::popcount(b.mask) - 1) / 4 + 1, 1);
    bit_item[2 * j] = STRUCT_ITEM{std::int16_t(kItemField | kItemBitGroup), title, kBitCopy, std::uint8_t(j + 1), 2,
                                  std::uint8_t(width), b.mask, 0, nullptr};
    const char* help = b.help ? b.help : "";
    const int hc = std::max(20, width + tl + 4);
    const int hl = std::min({int(std::strlen(help)), kHelpSlot - 1, 79 - hc});
    char* slot = bit_data + kHelpBase + j * kHelpSlot;
    std::memcpy(slot, help, std::size_t(std::max(hl, 0)));
    bit_item[2 * j + 1] = STRUCT_ITEM{std::int16_t(kItemField | kItemReadOnly), nullptr,
                                      std::int16_t(kHelpBase + j * kHelpSlot), std::uint8_t(j + 1),
                                      std::uint8_t(hc), std::uint8_t(std::max(hl, 0)), 0, 0, nullptr};
  }
  bit_item[2 * bit_num] = STRUCT_ITEM{kItemButton, " done ", 1, 21, 10, 0, 0, 0, nullptr};
  bit_item[2 * bit_num + 1] = STRUCT_ITEM{kItemButton, "cancel", 0, 21, 20, 0, 0, 0, nullptr};
  bit_item[2 * bit_num + 2] = STRUCT_ITEM{};

  bit_struct = STRUCT_DESC{help_name, bit_func, bit_item, 1, 2, 80, 24, bit_data, nullptr, -1, 0};
  bit_o_struct = d;
  bit_o_item = inum;
  bit_struct_id = std::int16_t(wstruct_open(&bit_struct));
  if (!bit_struct_id) {
    bit_o_struct = nullptr;
    return;
  }
  // Freezes do not nest: under another freeze the screen is already held.
  bit_froze = !freeze_on;
  if (bit_froze) win_lib_freeze(flags_complaint);
  keep_fnc = usr_fnc;
  usr_fnc = null_fnc;
}

int tran_fnc(std::int16_t k) {
  STRUCT_DESC* d = bit_o_struct;
  if (!d || !wstruct_id(d) || bit_o_item < 0 || bit_o_item >= item_count(d)) return 0;
  const STRUCT_ITEM& it = d->items[bit_o_item];
  const auto* tab = static_cast<const TRANSLATION*>(it.bits);
  if (!tab || k < 0 || k >= it.num_bits || !d->data) return 0;
  write_hex(value_of(d, it), it.len, std::uint16_t(tab[k].value));
  return 0;
}

void pick_translation(STRUCT_DESC* d, int inum) {
  const STRUCT_ITEM& it = d->items[inum];
  const auto* tab = static_cast<const TRANSLATION*>(it.bits);
  const int n = std::min<int>(it.num_bits, kMenuEntries);
  static char titles[kMenuEntries][56];
  ENTRY ent[kMenuEntries] = {};
  for (int k = 0; k < n; ++k) {
    std::snprintf(titles[k], sizeof titles[k], "(%c) %4.4x %s", 'a' + k, unsigned(std::uint16_t(tab[k].value)),
                  tab[k].str ? tab[k].str : "");
    ent[k] = ENTRY{titles[k], char('a' + k), 0, 1, tran_fnc};
  }
  char name[64];
  std::snprintf(name, sizeof name, " %s translation ", it.title ? it.title : "");
  MENU* m = create_menu(nullptr, name, std::int16_t(n), std::int16_t(std::min(1, n - 1)), ent, 55);
  if (!m) return;
  bit_o_struct = d;
  bit_o_item = inum;
  do_menu(10, 3, m, 0);
  delete m;
  bit_o_struct = nullptr;
  wstruct_update(wstruct_id(d));
}

}  // namespace

std::uint32_t wstruct_group_value(const STRUCT_DESC* d, int inum) {
  const STRUCT_ITEM& g = d->items[inum];
  const STRUCT_ITEM* p = parent_of(d, g);
  if (!p || g.mask == 0) return 0;
  return (parent_number(d, *p) & g.mask) >> trailing_zeros(g.mask);
}

int wstruct_open(STRUCT_DESC* dsc) {
  if (!dsc) return 0;
  int slot = 0;
  while (slot < kStructWindows && structs[slot]) ++slot;
  if (slot == kStructWindows) return 0;
  WIND* w = wopen(1 | 0x10, nullptr, dsc->name, dsc->x, dsc->y, dsc->x1, dsc->y1);
  if (!w) return 0;
  w->strct = dsc;
  structs[slot] = dsc;
  // Presses anywhere on the form, right button too, go to the form.
  if (w->mc) delete_mouse_cmd(w->mc);
  w->mc = assign_mouse_cmd(dsc->x, dsc->y, dsc->x1, dsc->y1, 2, wstruct_mouse_press, w);
  if (w->mc) w->mc->button = 3;
  dsc->wind = w;
  dsc->current = -1;
  print_struct(dsc);
  wflush(w);
  return slot + 1;
}

int wstruct_close(int id) {
  STRUCT_DESC* d = desc_of(id);
  if (!d) return 0;
  if (id == bit_struct_id)
    end_flags_window(false);
  else if (bit_struct_id && d == bit_o_struct)
    bit_o_struct = nullptr;  // "done" has no field left to write to
  structs[id - 1] = nullptr;
  WIND* w = d->wind;
  d->wind = nullptr;
  if (w) {
    w->strct = nullptr;
    wclose(w);
  }
  return 0;
}

int wstruct_update(int id) {
  STRUCT_DESC* d = desc_of(id);
  if (!d || !d->wind) return 0;
  print_struct(d);
  wflush(d->wind);
  return 0;
}

int wstruct_print_item(int id, int inum) {
  STRUCT_DESC* d = desc_of(id);
  if (!d || !d->wind || inum < 0 || inum >= item_count(d)) return 0;
  print_item(d, inum, inum == d->current);
  wflush(d->wind);
  return 0;
}

int wstruct_clear(int id) {
  STRUCT_DESC* d = desc_of(id);
  if (d && d->wind) win_clear_buf(d->wind);
  return 0;
}

WIND* wstruct_wind(int id) {
  STRUCT_DESC* d = desc_of(id);
  return d ? d->wind : nullptr;
}

int wstruct_id(const STRUCT_DESC* dsc) {
  if (!dsc) return 0;
  for (int i = 0; i < kStructWindows; ++i)
    if (structs[i] == dsc) return i + 1;
  return 0;
}

int wstruct_compare(int id, const char* data1, const char* data2) {
  const STRUCT_DESC* d = desc_of(id);
  if (!d || !data1 || !data2) return 0;
  const int n = item_count(d);
  for (int i = 0; i < n; ++i) {
    const STRUCT_ITEM& it = d->items[i];
    // A bit group's ofs names its parent, which is compared itself.
    if ((it.type & (kItemButton | kItemReadOnly | kItemBitGroup)) || it.ofs < 0) continue;
    const std::size_t len = (it.type & kItemToggle) ? 1 : it.len;
    if (std::strncmp(data1 + it.ofs, data2 + it.ofs, len) != 0) return 1;
  }
  return 0;
}

int wstruct_cmd(WIND* w, CMD cmd) {
  if (!w || !w->strct) return 0;
  auto* d = static_cast<STRUCT_DESC*>(w->strct);
  const int n = item_count(d);
  const int c = d->current >= 0 && d->current < n ? d->current : -1;
  if (cmd.type == kCmdChar) {
    if (cmd.val == kEnter) {
      if (c < 0) {
        call(d, kActKey, kEnter);
      } else if (d->items[c].type & kItemButton) {
        call(d, kActChosen, c);
      } else if (d->items[c].type & kItemToggle) {
        flip_toggle(d, d->items[c]);
        print_struct(d);
        switch_mark(d, c);
        call(d, kActChosen, c);
      }
      return 0;
    }
    if (cmd.val == kEsc) {
      switch_mark(d, -1);
      call(d, kActKey, kEsc);
      return 0;
    }
    const int key = std::toupper(cmd.val & 0xFF);
    for (int i = 0; i < n; ++i) {
      const STRUCT_ITEM& it = d->items[i];
      if (it.type != kItemButton || it.ofs < 0 || it.ofs >= title_len(it)) continue;
      if (std::toupper(std::uint8_t(it.title[it.ofs])) == key) {
        switch_mark(d, i);
        call(d, kActChosen, i);
        return 0;
      }
    }
    return 0;
  }
  if (cmd.type == kCmdExt) {
    switch (cmd.val) {
      case kScanUp:
      case kScanDown:
      case kScanLeft:
      case kScanRight:
        if (c >= 0) {
          int next = compute_item(d, c, cmd.val, 0, 0);
          switch_mark(d, next);
          select_item(d, next, false);
        }
        return 0;
      case kScanIns: {
        // Ins edits: the first field or toggle, so that buttons in front of
        // the fields (a list of names to choose from) do not take the typing.
        // A form of buttons alone marks its first button.
        auto editable = [&](int i) { return !(d->items[i].type & kItemReadOnly); };
        int first = 0;
        while (first < n && !(editable(first) && (d->items[first].type & (kItemField | kItemToggle)))) ++first;
        if (first == n) {
          first = 0;
          while (first < n && !editable(first)) ++first;
        }
        if (first < n) {
          switch_mark(d, first);
          select_item(d, first, false);
        }
        return 0;
      }
      default: break;
    }
  }
  if (cmd.type == kCmdExt || cmd.type == kCmdAlt) call(d, kActKey, cmd.val);
  return 0;
}

int wstruct_mouse_press(std::int16_t x, std::int16_t y, WIND* w, std::int16_t right) {
  if (!w || !w->strct) return 0;
  auto* d = static_cast<STRUCT_DESC*>(w->strct);
  if (w != active) {
    if (!right) {
      wactive(w);
      if (w->mc) w->mc->button = 3;
    }
    return 0;
  }
  const int i = compute_item(d, -1, 0, x - w->x_base + 1, y - w->y_base + 1);
  if (right && i >= 0) {
    wstruct_field_help(d, i);
    return 0;
  }
  switch_mark(d, i);
  select_item(d, i, true);
  return 0;
}

int wstruct_field_help(STRUCT_DESC* dsc, int inum) {
  // The flags window is modal: no other help opens while it is there.
  if (!dsc || bit_struct_id || inum < 0 || inum >= item_count(dsc)) return 0;
  const STRUCT_ITEM& it = dsc->items[inum];
  if (!it.bits || it.num_bits == 0) return 0;
  if (it.type & kItemTranslation)
    pick_translation(dsc, inum);
  else if (it.type & kItemHasGroups)
    open_flags_window(dsc, inum);
  return 0;
}

}  // namespace win
