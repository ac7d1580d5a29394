// The indexes of the descriptor tables — structure ids and the board's
// alternate bit layouts — with the lookups every user goes through, and the
// one writer of the tables: the re-pointing of alternate-table fields.
#include <algorithm>
#include <iterator>

#include "protosw/tables/internal.h"

namespace tables {

// Holds the number-to-table indexes, answers questions about a structure's fields and swaps the
// bit tables of fields whose layout depends on the board. A caller goes from an id through
// find_structure to a STRUCTURE, then through struct_fields to its fields, where field_bits or
// field_translations gives the names for a value. attach_alt_bits turns the board's trailer bytes
// into pointers through bit_adr and caps their counts with all_bit_tables. It writes into the live
// arrays that alt_tables lists, so later lookups through the same STRUCTURE see the change until
// reset_alt_bits undoes it. The array below is a marker, compared by address.
constexpr BIT read_only[1] = {{nullptr, 0, nullptr}};

// find_translation searches this by value, not by position: 17 finds the fourth entry and 3 finds
// none. Names are padded to 14 characters.
constexpr TRANSLATION Tmodules[] = {
    {31, "User-Interface"},
    {0, "VX470 Driver  "},
    {1, "LAPB          "},
    {17, "LAPD          "},
    {2, "X.25 PLP      "},
    {6, "File Transfer "},
};

// The position is the structure id, so a new entry goes after the last one; inserting or removing
// one in the middle shifts the ids behind it. The first null ends the list for num_structs, which
// counts 112 entries here, ids 0 to 111.
const STRUCTURE *const struct_adr[kStructAdrEntries] = {
    &Sdriver_bss,           // 0
    &Sdriver_child,         // 1
    &Sbsc_child,            // 2
    &Stxframeg,             // 3
    &Srxframeg,             // 4
    &Stxframeg2,            // 5
    &Srxframeg2,            // 6
    &Sdma1_regs,            // 7
    &Sdma2_regs,            // 8
    &Smemc_regs1,           // 9
    &Smemc_regs2,           // 10
    &Smemc_regs3,           // 11
    &Spio_regs,             // 12
    &Sintr_regs1,           // 13
    &Sintr_regs2,           // 14
    &Stimer_regs1,          // 15
    &Stimer_regs2,          // 16
    &Sscc0_regs1,           // 17
    &Sscc0_regs2,           // 18
    &Sscc1_regs1,           // 19
    &Sscc1_regs2,           // 20
    &Sscc2_regs1,           // 21
    &Sscc2_regs2,           // 22
    &Sscc3_regs1,           // 23
    &Sscc3_regs2,           // 24
    &Shdlc,                 // 25
    &Suart,                 // 26
    &Sethernet1,            // 27
    &Sethernet2,            // 28
    &Smcu,                  // 29
    &Smcg,                  // 30
    &Smct,                  // 31
    &Sbisync,               // 32
    &Scp,                   // 33
    &Ssmc1,                 // 34
    &Ssmc2,                 // 35
    &Spip,                  // 36
    &Sspi,                  // 37
    &Sspiram,               // 38
    &Ssi1,                  // 39
    &Ssi2,                  // 40
    &Srefresh,              // 41
    &Ssim_regs1,            // 42
    &Ssim_regs2,            // 43
    &Ssdma_regs,            // 44
    &Sbrg_regs,             // 45
    &Ssiram11,              // 46
    &Ssiram12,              // 47
    &Ssiram13,              // 48
    &Ssiram14,              // 49
    &Ssiram15,              // 50
    &Ssiram16,              // 51
    &Ssiram17,              // 52
    &Ssiram18,              // 53
    &Ssiram21,              // 54
    &Ssiram22,              // 55
    &Ssiram23,              // 56
    &Ssiram24,              // 57
    &Ssiram25,              // 58
    &Ssiram26,              // 59
    &Ssiram27,              // 60
    &Ssiram28,              // 61
    &Ssiram31,              // 62
    &Ssiram32,              // 63
    &Ssiram33,              // 64
    &Ssiram34,              // 65
    &Ssiram35,              // 66
    &Ssiram36,              // 67
    &Ssiram37,              // 68
    &Ssiram38,              // 69
    &Ssiram41,              // 70
    &Ssiram42,              // 71
    &Ssiram43,              // 72
    &Ssiram44,              // 73
    &Ssiram45,              // 74
    &Ssiram46,              // 75
    &Ssiram47,              // 76
    &Ssiram48,              // 77
    &Sft_child,             // 78
    &Sft_chld_conf,         // 79
    &Sft_bss,               // 80
    &Sft_conf,              // 81
    &Sft_start,             // 82
    &Sft_start_transp,      // 83
    &Slapb_link,            // 84
    &Slapb_link_par,        // 85
    &Slapb_linkst,          // 86
    &Slapb_lconf,           // 87
    &Slapb_evmask,          // 88
    &Slapb_bss,             // 89
    &Slapb_conf,            // 90
    &Slapd_link,            // 91
    &Slapd_link_par,        // 92
    &Slapd_linkst,          // 93
    &Slapd_lconf,           // 94
    &Slapd_lpar,            // 95
    &Slapd_evmask,          // 96
    &Slapd_bss,             // 97
    &Slapd_conf,            // 98
    &Sx25_lchan,            // 99
    &Sx25_bss,              // 100
    &Sx25_lconf,            // 101
    &Sx25_intr,             // 102
    &Sx25_iconf,            // 103
    &Sx25_conf,             // 104
    &Sx25_callreq,          // 105
    &Sx25_clrreq,           // 106
    &Sx25_regreq,           // 107
    &Sft_status,            // 108
    &gui_Srbd,              // 109
    &gui_Stbd,              // 110
    &Sbsc_conf,             // 111
    nullptr,
};

// The position is the index byte in the board's trailer. Six tables appear twice, such as Bhintr
// at 1 and 26, so an index names one table but a table does not name one index.
const BIT *const bit_adr[kBitAdrEntries] = {
    Bhmode,                 // 0
    Bhintr,                 // 1
    Bumode,                 // 2
    Bemode,                 // 3
    Buintr,                 // 4
    Beintr,                 // 5
    Bdintr,                 // 6
    Bvintr,                 // 7
    Bbmode,                 // 8
    Bbintr,                 // 9
    Busmcr,                 // 10
    Bgsmcr,                 // 11
    Btsmcr,                 // 12
    Busmcev,                // 13
    Bgsmcev,                // 14
    Btsmcev,                // 15
    Bhtx,                   // 16
    Bhrx,                   // 17
    Betx,                   // 18
    Berx,                   // 19
    Butx,                   // 20
    Burx,                   // 21
    Bbtx,                   // 22
    Bbrx,                   // 23
    Buccr,                  // 24
    Buchar,                 // 25
    Bhintr,                 // 26
    Buintr,                 // 27
    Bbintr,                 // 28
    Beintr,                 // 29
    Bdintr,                 // 30
    Bvintr,                 // 31
    BsccsU,                 // 32
    BsccsH,                 // 33
    BsccsB,                 // 34
    BsccsE,                 // 35
    nullptr,
};

// Keeps the table's source name as text and takes its count with std::size, which needs the array
// itself with a known bound; a pointer would not compile.
#define TABLE(t) BIT_TABLE{#t, t, static_cast<std::uint16_t>(std::size(t))}
// bit_table_count searches this list by address. A table named in bit_adr must also stand here, or
// its count is 0 and attach_alt_bits leaves the field with no entries.
constexpr BIT_TABLE all_bit_tables[] = {
    TABLE(Btrace),
    TABLE(Bcimr1),
    TABLE(Bcimr2),
    TABLE(Bdr_flg),
    TABLE(Bhintr),
    TABLE(Bccr),
    TABLE(Bcmr),
    TABLE(Bdma_fc),
    TABLE(Bcsr),
    TABLE(Bmemc_gmr),
    TABLE(Bmemc_stat),
    TABLE(Bmemc_br),
    TABLE(Bmemc_or),
    TABLE(Bpcodr),
    TABLE(Bpcmr),
    TABLE(Bcicr),
    TABLE(Btgcr),
    TABLE(Btmr),
    TABLE(Bter),
    TABLE(Bgsmra),
    TABLE(Bgsmrb),
    TABLE(Bhmode),
    TABLE(BsccsH),
    TABLE(Bcr),
    TABLE(Brccr),
    TABLE(Busmcr),
    TABLE(Busmcev),
    TABLE(Bpipc),
    TABLE(Bptpr),
    TABLE(Bspimode),
    TABLE(Bspie),
    TABLE(Bspcom),
    TABLE(Bsmod1),
    TABLE(Bsmod2),
    TABLE(Bsigmr),
    TABLE(Bsistr),
    TABLE(Bsicmr),
    TABLE(Bsicr),
    TABLE(Bsirp),
    TABLE(Bsim_mcr),
    TABLE(Bsim_rsr),
    TABLE(Bsim_clkocr),
    TABLE(Bsim_pllcr),
    TABLE(Bsim_cdvcr),
    TABLE(Bsim_sypcr),
    TABLE(Bsim_picr),
    TABLE(Bsim_pitr),
    TABLE(Bsim_bkcr),
    TABLE(Bsdma_sdsr),
    TABLE(Bsdma_sdcr),
    TABLE(Bbrg),
    TABLE(Bsiram_entry),
    TABLE(Bft_child_flags),
    TABLE(Bft_conf_flags),
    TABLE(Bft_bss_flags),
    TABLE(Bft_start_flags),
    TABLE(Blapb_link_flags),
    TABLE(Blapb_lconf_flags),
    TABLE(Blapb_evmask),
    TABLE(Blapb_bss_flags),
    TABLE(Blapd_dlci),
    TABLE(Blapd_un),
    TABLE(Blapd_link_flags),
    TABLE(Blapd_lconf_flags),
    TABLE(Blapd_evmask),
    TABLE(Blapd_bss_flags),
    TABLE(Bx25_lchan_flags),
    TABLE(Bx25_bss_flags),
    TABLE(Bx25_ev_mask),
    TABLE(Bx25_lconf_flags),
    TABLE(Bx25_intr_flags),
    TABLE(Bx25_iconf_flags),
    TABLE(Bx25_callreq),
    TABLE(Bx25_clrreq),
    TABLE(Bx25_regreq3),
    TABLE(Bx25_regreq1),
    TABLE(Bx25_regreq2),
    TABLE(Bhrx),
    TABLE(Bhtx),
    TABLE(Bumode),
    TABLE(Bemode),
    TABLE(Buintr),
    TABLE(Beintr),
    TABLE(Bdintr),
    TABLE(Bvintr),
    TABLE(Bbmode),
    TABLE(Bbintr),
    TABLE(Bgsmcr),
    TABLE(Btsmcr),
    TABLE(Bgsmcev),
    TABLE(Btsmcev),
    TABLE(Betx),
    TABLE(Berx),
    TABLE(Butx),
    TABLE(Burx),
    TABLE(Bbtx),
    TABLE(Bbrx),
    TABLE(Buccr),
    TABLE(Buchar),
    TABLE(BsccsU),
    TABLE(BsccsB),
    TABLE(BsccsE),
};
#undef TABLE

#define NAMES(t) TRANSLATION_TABLE{#t, t, static_cast<std::uint16_t>(std::size(t))}
constexpr TRANSLATION_TABLE all_translation_tables[] = {
    NAMES(Tmodules),
    NAMES(Tdr_states),
    NAMES(Tlapb_states),
    NAMES(Tlapd_states),
    NAMES(Tft_states),
    NAMES(Tlchan_st),
    NAMES(Tst),
    NAMES(Tthroput),
    NAMES(Tpacktsz),
};
#undef NAMES

// The span views a static array, so the caller owns nothing and it stays valid.
std::span<const BIT_TABLE> bit_tables() { return all_bit_tables; }
std::span<const TRANSLATION_TABLE> translation_tables() { return all_translation_tables; }

// Compares addresses, not contents. Null and read_only are not in the list and give 0, which
// attach_alt_bits relies on for an index without a table.
int bit_table_count(const BIT *bits) {
  for (const BIT_TABLE &t : all_bit_tables)
    if (t.bits == bits) return t.count;
  return 0;
}

// Counts up to the first null on each call, so a null in the middle would hide the ids after it.
int num_structs() {
  int n = 0;
  while (n < kStructAdrEntries && struct_adr[n] != nullptr) ++n;
  return n;
}

// Null for a negative id or one at or past the first null, so ids from the board can be passed
// unchecked.
const STRUCTURE *find_structure(int id) {
  if (id < 0 || id >= num_structs()) return nullptr;
  return struct_adr[id];
}

// The last slot is kept out of range because it ends the array. An unused slot before it would
// also give null.
const BIT *find_bit_adr(int index) {
  if (index < 0 || index >= kBitAdrEntries - 1) return nullptr;
  return bit_adr[index];
}

// The mask drops the bits of num_fields that are not part of the count; reading num_fields
// directly could give a wrong loop limit.
int struct_num_fields(const STRUCTURE &st) { return st.num_fields & kFieldCountMask; }

std::span<const FIELD> struct_fields(const STRUCTURE &st) {
  return {st.fields, static_cast<std::size_t>(struct_num_fields(st))};
}

// Adds up field lengths and ignores offsets, so it equals the record size only when fields neither
// overlap nor leave gaps. Sft_status gives 11 * 61 = 671.
int struct_data_bytes(const STRUCTURE &st) {
  int n = 0;
  for (const FIELD &f : struct_fields(st)) n += f.length;
  return n;
}

// Each field counted here takes two trailer bytes in attach_alt_bits.
int struct_alt_fields(const STRUCTURE &st) {
  auto fields = struct_fields(st);
  return static_cast<int>(std::count_if(fields.begin(), fields.end(), field_has_alt_bits));
}

bool field_is_number(const FIELD &f) { return f.length <= kMaxNumberLength; }

// Both conditions matter: the count stays 0 and the pointer is the address of the marker, as
// fld_ro sets them.
bool field_read_only(const FIELD &f) { return f.num_bits == 0 && f.bits == read_only; }

bool field_has_translation(const FIELD &f) {
  return (f.num_bits & kTranslation) != 0 && f.translations != nullptr;
}

// The translation flag wins: a field with both flags set is not an alternate field and takes no
// trailer pair.
bool field_has_alt_bits(const FIELD &f) {
  return (f.num_bits & (kTranslation | kAltBits)) == kAltBits;
}

// Gives an empty span for translated or hushed fields and for the null and read_only pointers, so
// a caller can loop without testing first. The count comes from the low bits of num_bits, without
// the flags.
std::span<const BIT> field_bits(const FIELD &f) {
  if (f.num_bits & (kTranslation | kHushBits)) return {};
  if (f.bits == nullptr || f.bits == read_only) return {};
  return {f.bits, static_cast<std::size_t>(f.num_bits & kCountMask)};
}

std::span<const TRANSLATION> field_translations(const FIELD &f) {
  if (!field_has_translation(f)) return {};
  return {f.translations, static_cast<std::size_t>(f.num_bits & kCountMask)};
}

// The first match wins if a value is listed twice. Null means no name, either because the value is
// unknown or because the field has no translations.
const char *find_translation(const FIELD &f, int value) {
  for (const TRANSLATION &t : field_translations(f))
    if (t.value == value) return t.str;
  return nullptr;
}

namespace {

// Matches on the address of the field array, so a STRUCTURE has an alternate table only if its
// fields pointer is the live array itself, not a copy.
const ALT_TABLE *alt_table_of(const STRUCTURE &st) {
  for (const ALT_TABLE &t : alt_tables())
    if (t.live == st.fields) return &t;
  return nullptr;
}

}  // namespace

// The trailer holds one pair per alternate field, in field order: index into bit_adr, then entry
// count. Returns 0 when done or when nothing needs attaching, -1 for an unknown id, a structure
// without a live table or a short trailer.
int attach_alt_bits(int id, std::span<const std::uint8_t> trailer) {
  const STRUCTURE *st = find_structure(id);
  if (st == nullptr) return -1;
  int wanted = struct_alt_fields(*st);
  if (wanted == 0) return 0;
  const ALT_TABLE *alt = alt_table_of(*st);
  // Checked before the first write, so a short trailer changes nothing. Two alternate fields need
  // 4 bytes; 3 give -1, and extra bytes are ignored.
  if (alt == nullptr || trailer.size() < 2 * static_cast<std::size_t>(wanted)) return -1;
  std::size_t pair = 0;
  for (int k = 0; k < struct_num_fields(*st); ++k) {
    // The STRUCTURE offers its fields as const; the live pointer reaches the same array for
    // writing.
    FIELD &f = alt->live[k];
    if (!field_has_alt_bits(f)) continue;
    const BIT *bits = find_bit_adr(trailer[pair]);
    // The board's count is capped at the table's real size, so field_bits cannot run past its end.
    // The pair 0, 12 selects Bhmode with 10 entries, and 10 is stored. An index without a table
    // gives null and 0.
    int count = std::min<int>(trailer[pair + 1], bit_table_count(bits));
    pair += 2;
    f.bits = bits;
    // Setting kAltBits again keeps the field recognisable for the next attach; the old count and
    // other flags are dropped.
    f.num_bits = static_cast<std::uint16_t>(kAltBits | count);
  }
  return 0;
}

// Copies whole field arrays, so it restores pointers, counts and flags together, for all
// structures with a live table.
void reset_alt_bits() {
  for (const ALT_TABLE &t : alt_tables()) std::copy_n(t.init, t.count, t.live);
}

}  // namespace tables
