// The indexes of the descriptor tables — structure ids and the board's
// alternate bit layouts — with the lookups every user goes through, and the
// one writer of the tables: the re-pointing of alternate-table fields.
#include <algorithm>
#include <iterator>

#include "target/data/internal.h"

namespace data {

// Turns numeric structure ids and bit-layout indexes into descriptor tables, and answers questions
// about a field from the flags and count packed in its num_bits. Lookups only read, and report a
// bad id or index as null or an empty span. attach_alt_bits is the exception: it re-points fields
// in the shared live tables, so every later lookup on that structure sees the new layouts until
// another attach or reset_alt_bits.
constexpr BIT read_only[1] = {{nullptr, 0, nullptr}};

constexpr TRANSLATION Tmodules[] = {
    {31, "User-Interface"},
    {0, "VX470 Driver  "},
    {1, "LAPB          "},
    {17, "LAPD          "},
    {2, "X.25 PLP      "},
    {6, "File Transfer "},
};

// A structure's position here is its id, so inserting or reordering entries renumbers the ones
// behind. The null entry ends the list for num_structs.
const STRUCTURE *const struct_adr[kStructAdrEntries] = {
    &Sdriver_bss,
    &Sdriver_child,
    &Sbsc_child,
    &Stxframeg,
    &Srxframeg,
    &Stxframeg2,
    &Srxframeg2,
    &Sdma1_regs,
    &Sdma2_regs,
    &Smemc_regs1,
    &Smemc_regs2,
    &Smemc_regs3,
    &Spio_regs,
    &Sintr_regs1,
    &Sintr_regs2,
    &Stimer_regs1,
    &Stimer_regs2,
    &Sscc0_regs1,
    &Sscc0_regs2,
    &Sscc1_regs1,
    &Sscc1_regs2,
    &Sscc2_regs1,
    &Sscc2_regs2,
    &Sscc3_regs1,
    &Sscc3_regs2,
    &Shdlc,
    &Suart,
    &Sethernet1,
    &Sethernet2,
    &Smcu,
    &Smcg,
    &Smct,
    &Sbisync,
    &Scp,
    &Ssmc1,
    &Ssmc2,
    &Spip,
    &Sspi,
    &Sspiram,
    &Ssi1,
    &Ssi2,
    &Srefresh,
    &Ssim_regs1,
    &Ssim_regs2,
    &Ssdma_regs,
    &Sbrg_regs,
    &Ssiram11,
    &Ssiram12,
    &Ssiram13,
    &Ssiram14,
    &Ssiram15,
    &Ssiram16,
    &Ssiram17,
    &Ssiram18,
    &Ssiram21,
    &Ssiram22,
    &Ssiram23,
    &Ssiram24,
    &Ssiram25,
    &Ssiram26,
    &Ssiram27,
    &Ssiram28,
    &Ssiram31,
    &Ssiram32,
    &Ssiram33,
    &Ssiram34,
    &Ssiram35,
    &Ssiram36,
    &Ssiram37,
    &Ssiram38,
    &Ssiram41,
    &Ssiram42,
    &Ssiram43,
    &Ssiram44,
    &Ssiram45,
    &Ssiram46,
    &Ssiram47,
    &Ssiram48,
    &Sft_child,
    &Sft_chld_conf,
    &Sft_bss,
    &Sft_conf,
    &Sft_start,
    &Sft_start_transp,
    &Slapb_link,
    &Slapb_link_par,
    &Slapb_linkst,
    &Slapb_lconf,
    &Slapb_evmask,
    &Slapb_bss,
    &Slapb_conf,
    &Slapd_link,
    &Slapd_link_par,
    &Slapd_linkst,
    &Slapd_lconf,
    &Slapd_lpar,
    &Slapd_evmask,
    &Slapd_bss,
    &Slapd_conf,
    &Sx25_lchan,
    &Sx25_bss,
    &Sx25_lconf,
    &Sx25_intr,
    &Sx25_iconf,
    &Sx25_conf,
    &Sx25_callreq,
    &Sx25_clrreq,
    &Sx25_regreq,
    &Sft_status,
    &gui_Srbd,
    &gui_Stbd,
    &Sbsc_conf,
    nullptr,
};

// Indexed by the layout byte of a trailer pair in attach_alt_bits, so positions are fixed. Repeats
// are deliberate slots: Bhintr answers to both 1 and 26.
const BIT *const bit_adr[kBitAdrEntries] = {
    Bhmode,
    Bhintr,
    Bumode,
    Bemode,
    Buintr,
    Beintr,
    Bdintr,
    Bvintr,
    Bbmode,
    Bbintr,
    Busmcr,
    Bgsmcr,
    Btsmcr,
    Busmcev,
    Bgsmcev,
    Btsmcev,
    Bhtx,
    Bhrx,
    Betx,
    Berx,
    Butx,
    Burx,
    Bbtx,
    Bbrx,
    Buccr,
    Buchar,
    Bhintr,
    Buintr,
    Bbintr,
    Beintr,
    Bdintr,
    Bvintr,
    BsccsU,
    BsccsH,
    BsccsB,
    BsccsE,
    nullptr,
};

// std::size needs the array itself, so a table known only as a pointer fails to compile instead of
// getting a wrong count.
#define TABLE(t) BIT_TABLE{#t, t, static_cast<std::uint16_t>(std::size(t))}
// Gives the entry count that a bare BIT pointer lacks. A layout added to bit_adr must be listed
// here too, or bit_table_count returns 0 and fields attached to it show no bits.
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

std::span<const BIT_TABLE> bit_tables() { return all_bit_tables; }
std::span<const TRANSLATION_TABLE> translation_tables() { return all_translation_tables; }

// Matches by address, not by content. Null or an unlisted table gives 0, which attach_alt_bits
// relies on for a bad index.
int bit_table_count(const BIT *bits) {
  for (const BIT_TABLE &t : all_bit_tables)
    if (t.bits == bits) return t.count;
  return 0;
}

// Counts up to the first null, so a null placed mid-table would hide all ids after it.
int num_structs() {
  int n = 0;
  while (n < kStructAdrEntries && struct_adr[n] != nullptr) ++n;
  return n;
}

const STRUCTURE *find_structure(int id) {
  if (id < 0 || id >= num_structs()) return nullptr;
  return struct_adr[id];
}

// The upper bound leaves out the last slot, which holds the terminator.
const BIT *find_bit_adr(int index) {
  if (index < 0 || index >= kBitAdrEntries - 1) return nullptr;
  return bit_adr[index];
}

// num_fields carries more than the count, so loops over fields must use this masked value.
int struct_num_fields(const STRUCTURE &st) { return st.num_fields & kFieldCountMask; }

std::span<const FIELD> struct_fields(const STRUCTURE &st) {
  return {st.fields, static_cast<std::size_t>(struct_num_fields(st))};
}

// Sums the field lengths: fields of 1, 2 and 4 bytes give 7.
int struct_data_bytes(const STRUCTURE &st) {
  int n = 0;
  for (const FIELD &f : struct_fields(st)) n += f.length;
  return n;
}

// Each field counted here takes one two-byte pair from the trailer in attach_alt_bits.
int struct_alt_fields(const STRUCTURE &st) {
  auto fields = struct_fields(st);
  return static_cast<int>(std::count_if(fields.begin(), fields.end(), field_has_alt_bits));
}

bool field_is_number(const FIELD &f) { return f.length <= kMaxNumberLength; }

// read_only is a marker recognised by its address; its contents are not looked at.
bool field_read_only(const FIELD &f) { return f.num_bits == 0 && f.bits == read_only; }

bool field_has_translation(const FIELD &f) {
  return (f.num_bits & kTranslation) != 0 && f.translations != nullptr;
}

// A translation flag wins: with both flags set the field does not count as alternate.
bool field_has_alt_bits(const FIELD &f) {
  return (f.num_bits & (kTranslation | kAltBits)) == kAltBits;
}

// Empty for translated fields, kHushBits fields, read-only fields and alternate fields whose last
// attach had an unknown index.
std::span<const BIT> field_bits(const FIELD &f) {
  if (f.num_bits & (kTranslation | kHushBits)) return {};
  if (f.bits == nullptr || f.bits == read_only) return {};
  return {f.bits, static_cast<std::size_t>(f.num_bits & kCountMask)};
}

std::span<const TRANSLATION> field_translations(const FIELD &f) {
  if (!field_has_translation(f)) return {};
  return {f.translations, static_cast<std::size_t>(f.num_bits & kCountMask)};
}

// The first match wins if a value is listed twice; null means the value has no name or the field
// has no translations.
const char *find_translation(const FIELD &f, int value) {
  for (const TRANSLATION &t : field_translations(f))
    if (t.value == value) return t.str;
  return nullptr;
}

namespace {

// Finds the writable array behind the structure's const field pointer by comparing addresses.
const ALT_TABLE *alt_table_of(const STRUCTURE &st) {
  for (const ALT_TABLE &t : alt_tables())
    if (t.live == st.fields) return &t;
  return nullptr;
}

}  // namespace

// The trailer holds a layout index and a bit count for each alternate field, in field order. With
// two such fields, {1, 5, 16, 3} gives the first Bhintr with up to 5 bits and the second Bhtx with
// up to 3. Returns 0 when done or when nothing is alternate, and -1 otherwise.
int attach_alt_bits(int id, std::span<const std::uint8_t> trailer) {
  const STRUCTURE *st = find_structure(id);
  if (st == nullptr) return -1;
  int wanted = struct_alt_fields(*st);
  if (wanted == 0) return 0;
  const ALT_TABLE *alt = alt_table_of(*st);
  // Checked before the first write, so a short trailer leaves the tables as they were and the loop
  // cannot read past its end. Extra bytes are ignored.
  if (alt == nullptr || trailer.size() < 2 * static_cast<std::size_t>(wanted)) return -1;
  std::size_t pair = 0;
  for (int k = 0; k < struct_num_fields(*st); ++k) {
    FIELD &f = alt->live[k];
    // Skipped fields use up no pair.
    if (!field_has_alt_bits(f)) continue;
    const BIT *bits = find_bit_adr(trailer[pair]);
    // Cut to the table's real size, so field_bits never spans past it; an unknown index gives null
    // bits and count 0.
    int count = std::min<int>(trailer[pair + 1], bit_table_count(bits));
    pair += 2;
    f.bits = bits;
    // kAltBits is kept so that the next attach finds the field again.
    f.num_bits = static_cast<std::uint16_t>(kAltBits | count);
  }
  return 0;
}

// Copies the initial fields back over the live ones, undoing every attach.
void reset_alt_bits() {
  for (const ALT_TABLE &t : alt_tables()) std::copy_n(t.init, t.count, t.live);
}

}  // namespace data
