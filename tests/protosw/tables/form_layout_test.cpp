// The forms the host builds from these tables must fit the 80 x 25 screen
// and keep every field, group and value name clear of the others. The
// placement below is the host's form builder: a label and its value, the
// value's name for translated fields, then the groups flowing right of the
// value, a new line at each named group that starts on a hexadecimal digit
// and after each unnamed group that ends a byte, wrapping at column 79.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "protosw/tables/tables.h"

namespace {

using tables::FIELD;

struct Span {
  int row, first, last;  // window-relative, inclusive
};

struct Placed {
  std::vector<Span> spans;
  int max_row = 0;
  int max_col = 0;
};

int label_length(const char *name) { return static_cast<int>(std::string(name).size()) + 1; }

int value_length(const FIELD &f) { return tables::field_is_number(f) ? 2 * f.length : f.length; }

// One field of a form with an instance line (field rows as in the table).
Placed place(const FIELD &f) {
  Placed p;
  const int row = f.row, col = f.col + 1;
  const int title = label_length(f.name), len = value_length(f);
  const int end = col + title + len + 3;
  p.spans.push_back({row, col, col + title + len - 1});
  p.max_row = row;
  p.max_col = end - 3;
  if (tables::field_has_translation(f)) {
    int width = static_cast<int>(std::string(tables::field_translations(f)[0].str).size());
    p.spans.push_back({row, col + title + len + 1, col + title + len + width});
  }
  int r = row, c = end;
  struct Item {
    int row, col, title, len;
  } prev{};
  bool first = true;
  for (const tables::BIT &b : tables::field_bits(f)) {
    const int gt = b.name ? label_length(b.name) : 0;
    const int glen = (std::popcount(b.mask) - 1) / 4 + 1;
    if (!first && prev.row == r) c = prev.col + prev.title + prev.len + 2 + (prev.title == 0 ? 1 : 0);
    const int top = 31 - std::countl_zero(b.mask), low = std::countr_zero(b.mask);
    if (b.name && !first && top % 4 == 3) r += 1, c = end;
    Item it{r, c, gt, glen};
    if (!b.name && (low == 8 || low == 16 || low == 24)) r += 1, c = end;
    if (it.row == r) c += gt + glen + 1;
    if (c - 1 > 78) {
      it = {r + 1, end, gt, glen};
      r += 1;
      c = end + gt + glen + 1;
    }
    p.max_row = std::max(p.max_row, r);
    p.max_col = std::max(p.max_col, c - 2);
    p.spans.push_back({it.row, it.col, it.col + gt + glen - 1});
    prev = it;
    first = false;
  }
  return p;
}

TEST(FormLayout, EveryStructureFitsTheScreenWithoutOverlaps) {
  for (int id = 0; id < tables::num_structs(); ++id) {
    const tables::STRUCTURE &st = *tables::struct_adr[id];
    SCOPED_TRACE("id " + std::to_string(id) + " \"" + st.name + '"');
    std::map<std::pair<int, int>, int> owner;  // (row, col) -> field
    int max_row = 0, max_col = 19;
    std::vector<Placed> placed;
    auto fields = tables::struct_fields(st);
    for (std::size_t k = 0; k < fields.size(); ++k) {
      Placed p = place(fields[k]);
      EXPECT_GE(fields[k].row, 2) << fields[k].name << ": row 1 holds the instance line";
      max_row = std::max(max_row, p.max_row);
      max_col = std::max(max_col, p.max_col);
      for (const Span &s : p.spans) {
        // One blank must separate neighbours on a line.
        for (int c = s.first - 1; c <= s.last + 1; ++c) {
          auto hit = owner.find({s.row, c});
          if (hit != owner.end() && hit->second != static_cast<int>(k)) {
            ADD_FAILURE() << '"' << fields[k].name << "\" (field " << k << ") meets field " << hit->second
                          << " on row " << s.row << " col " << c;
            break;
          }
        }
        for (int c = s.first; c <= s.last; ++c) owner[{s.row, c}] = static_cast<int>(k);
      }
      placed.push_back(std::move(p));
    }
    max_col = std::max(max_col, static_cast<int>(std::string(st.name).size()) + 2);
    // Frame from column 1 to 1 + max_col + 1, rows 2 to 2 + max_row + 2,
    // buttons below the last row, legend on row 25.
    EXPECT_LE(1 + max_col + 1, 80);
    EXPECT_LE(2 + max_row + 2, 24);
    // Value names are drawn after the width is fixed: they must lie inside it.
    for (const Placed &p : placed)
      for (const Span &s : p.spans) EXPECT_LE(s.last, max_col) << "row " << s.row;
  }
}

}  // namespace
