// Internal to the descriptor library: the helpers that build FIELD records
// (the flags and counts come from the referenced table itself, so a count
// can never disagree with its table) and the names each group file defines
// for the indexes in dispinit.cpp.
#pragma once
#include <array>
#include <cstddef>
#include <span>

#include "protosw/tables/tables.h"

namespace tables {

// Builds field descriptors at compile time and declares the tables that the group files define and
// dispinit.cpp indexes. fld makes a plain field with no count and no tables; the other helpers
// start from it and add a marker, a bit table or a name table. Row, column and length are cut to 8
// bits and the offset to 16, so a length of 256 would silently become 0. ALT_TABLE pairs a
// writable field array with its constant original for attach_alt_bits and reset_alt_bits. The
// extern declarations carry array bounds, which lets other files take a table's size.
constexpr FIELD fld(const char *name, int row, int col, int offset, int length) {
  return FIELD{name, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col),
               static_cast<std::uint16_t>(offset), static_cast<std::uint8_t>(length), 0,
               nullptr, nullptr};
}

// Shown read-only: the text fields of frames and status records.
constexpr FIELD fld_ro(const char *name, int row, int col, int offset, int length) {
  FIELD f = fld(name, row, col, offset, length);
  // num_bits stays 0, which field_read_only requires besides this pointer. field_bits gives no
  // entries for such a field.
  f.bits = read_only;
  return f;
}

// N is deduced from the array, so the argument must be a table with a known bound. Passing
// Bft_child_flags stores a count of 9, the reserved entry included.
template <std::size_t N>
constexpr FIELD fld_bits(const char *name, int row, int col, int offset, int length,
                         const BIT (&bits)[N]) {
  // The count shares num_bits with the flags; a larger N would spill into them and turn the field
  // into another kind.
  static_assert(N > 0 && N <= kCountMask);
  FIELD f = fld(name, row, col, offset, length);
  f.num_bits = static_cast<std::uint16_t>(N);
  f.bits = bits;
  return f;
}

// The table given is the one shown until the board names another.
template <std::size_t N>
constexpr FIELD fld_alt(const char *name, int row, int col, int offset, int length,
                        const BIT (&bits)[N]) {
  FIELD f = fld_bits(name, row, col, offset, length, bits);
  // Adds the flag to the count already stored: a table of 10 entries gives kAltBits | 10. The flag
  // makes the field take a trailer pair, and it can be re-pointed only if its field array is
  // listed by alt_tables.
  f.num_bits |= kAltBits;
  return f;
}

// Stores the names in translations and leaves bits null, so field_bits and field_translations
// never both return entries for the field. Tft_states gives kTranslation | 10, Tmodules
// kTranslation | 6.
template <std::size_t N>
constexpr FIELD fld_names(const char *name, int row, int col, int offset, int length,
                          const TRANSLATION (&names)[N]) {
  // Same limit as for bit tables, since field_translations reads the count through the same mask.
  static_assert(N > 0 && N <= kCountMask);
  FIELD f = fld(name, row, col, offset, length);
  f.num_bits = static_cast<std::uint16_t>(kTranslation | N);
  f.translations = names;
  return f;
}

// A field table whose alternate-table fields the board re-points: the live
// copy that struct_adr shows, and the built-in contents to go back to.
struct ALT_TABLE {
  // Must be the very array that the STRUCTURE's fields point to, because the lookup compares
  // addresses. It needs at least as many elements as the STRUCTURE counts, since attach_alt_bits
  // loops by that count.
  FIELD *live;
  // Source for reset_alt_bits; const, so attaching cannot change it.
  const FIELD *init;
  // Number of fields copied on reset; both arrays must hold at least this many. A smaller number
  // would leave re-pointed fields at the end in place.
  std::size_t count;
};
// Searched from the start on each attach and walked in full on reset, so an array missing here can
// be neither re-pointed nor restored.
std::span<const ALT_TABLE> alt_tables();  // struct_t.cpp

// Bit tables, by the file that defines them.
// struct_t.cpp
extern const BIT Bbintr[12];
// These bounds must equal the definitions, so adding an entry to a table means changing its number
// here too; a mismatch does not compile where both are seen. The extern declaration also gives the
// constant external linkage, without which a constexpr table would stay private to its file.
extern const BIT Bbmode[9];
extern const BIT Bbrg[18];
extern const BIT Bbrx[16];
extern const BIT Bbtx[16];
extern const BIT Bccr[7];
extern const BIT Bcicr[10];
extern const BIT Bcimr1[16];
extern const BIT Bcimr2[16];
extern const BIT Bcmr[12];
extern const BIT Bcr[6];
extern const BIT Bcsr[6];
extern const BIT Bdintr[12];
extern const BIT Bdma_fc[4];
extern const BIT Bdr_flg[10];
extern const BIT Beintr[8];
extern const BIT Bemode[13];
extern const BIT Berx[16];
extern const BIT Betx[16];
extern const BIT Bgsmcev[6];
extern const BIT Bgsmcr[8];
extern const BIT Bgsmra[17];
extern const BIT Bgsmrb[16];
// Reached under two trailer indexes, 1 and 26, both giving these 12 entries.
extern const BIT Bhintr[12];
extern const BIT Bhmode[10];
extern const BIT Bhrx[16];
extern const BIT Bhtx[16];
extern const BIT Bmemc_br[10];
extern const BIT Bmemc_gmr[14];
extern const BIT Bmemc_or[11];
extern const BIT Bmemc_stat[4];
extern const BIT Bpcmr[13];
extern const BIT Bpcodr[10];
extern const BIT Bpipc[12];
extern const BIT Bptpr[2];
extern const BIT Brccr[9];
// The four status layouts that start with Bsccs have different sizes, so the count must change
// with the pointer. Trailer index 32 selects BsccsU, and a sent count of 5 is cut to its 2
// entries.
extern const BIT BsccsB[4];
extern const BIT BsccsE[3];
extern const BIT BsccsH[3];
extern const BIT BsccsU[2];
extern const BIT Bsdma_sdcr[6];
extern const BIT Bsdma_sdsr[3];
extern const BIT Bsicmr[5];
extern const BIT Bsicr[16];
extern const BIT Bsigmr[4];
extern const BIT Bsim_bkcr[8];
extern const BIT Bsim_cdvcr[8];
extern const BIT Bsim_clkocr[4];
extern const BIT Bsim_mcr[10];
extern const BIT Bsim_picr[3];
extern const BIT Bsim_pitr[4];
extern const BIT Bsim_pllcr[5];
extern const BIT Bsim_rsr[8];
extern const BIT Bsim_sypcr[8];
extern const BIT Bsiram_entry[7];
extern const BIT Bsirp[12];
extern const BIT Bsistr[4];
extern const BIT Bsmod1[10];
extern const BIT Bsmod2[11];
extern const BIT Bspcom[2];
extern const BIT Bspie[7];
extern const BIT Bspimode[10];
extern const BIT Bter[3];
extern const BIT Btgcr[16];
extern const BIT Btmr[7];
extern const BIT Btrace[11];
extern const BIT Btsmcev[6];
extern const BIT Btsmcr[10];
extern const BIT Buccr[4];
extern const BIT Buchar[3];
extern const BIT Buintr[14];
extern const BIT Bumode[12];
extern const BIT Burx[16];
extern const BIT Busmcev[8];
extern const BIT Busmcr[10];
extern const BIT Butx[16];
extern const BIT Bvintr[10];

// ui_bisyn.cpp


// ft_disp.cpp
extern const BIT Bft_bss_flags[4];
// Eight flags and the reserved entry.
extern const BIT Bft_child_flags[9];
extern const BIT Bft_conf_flags[4];
extern const BIT Bft_start_flags[5];

// lapb_dis.cpp
extern const BIT Blapb_bss_flags[5];
extern const BIT Blapb_evmask[9];
extern const BIT Blapb_lconf_flags[4];
extern const BIT Blapb_link_flags[11];

// lapd_dis.cpp
extern const BIT Blapd_bss_flags[6];
extern const BIT Blapd_dlci[5];
extern const BIT Blapd_evmask[9];
extern const BIT Blapd_lconf_flags[4];
extern const BIT Blapd_link_flags[11];
extern const BIT Blapd_un[4];

// x25_disp.cpp
extern const BIT Bx25_bss_flags[5];
extern const BIT Bx25_callreq[13];
extern const BIT Bx25_clrreq[6];
extern const BIT Bx25_ev_mask[9];
extern const BIT Bx25_iconf_flags[4];
extern const BIT Bx25_intr_flags[7];
extern const BIT Bx25_lchan_flags[16];
extern const BIT Bx25_lconf_flags[5];
extern const BIT Bx25_regreq1[5];
extern const BIT Bx25_regreq2[8];
extern const BIT Bx25_regreq3[6];

// Structures, in id order.
extern const STRUCTURE Sdriver_bss;
// The order here only mirrors struct_adr; the position in that array decides the id, 1 for this
// one. No count is needed, as each is a single object used by address.
extern const STRUCTURE Sdriver_child;
extern const STRUCTURE Sbsc_child;
extern const STRUCTURE Stxframeg;
extern const STRUCTURE Srxframeg;
extern const STRUCTURE Stxframeg2;
extern const STRUCTURE Srxframeg2;
extern const STRUCTURE Sdma1_regs;
extern const STRUCTURE Sdma2_regs;
extern const STRUCTURE Smemc_regs1;
extern const STRUCTURE Smemc_regs2;
extern const STRUCTURE Smemc_regs3;
extern const STRUCTURE Spio_regs;
extern const STRUCTURE Sintr_regs1;
extern const STRUCTURE Sintr_regs2;
extern const STRUCTURE Stimer_regs1;
extern const STRUCTURE Stimer_regs2;
extern const STRUCTURE Sscc0_regs1;
extern const STRUCTURE Sscc0_regs2;
extern const STRUCTURE Sscc1_regs1;
extern const STRUCTURE Sscc1_regs2;
extern const STRUCTURE Sscc2_regs1;
extern const STRUCTURE Sscc2_regs2;
extern const STRUCTURE Sscc3_regs1;
extern const STRUCTURE Sscc3_regs2;
extern const STRUCTURE Shdlc;
extern const STRUCTURE Suart;
extern const STRUCTURE Sethernet1;
extern const STRUCTURE Sethernet2;
extern const STRUCTURE Smcu;
extern const STRUCTURE Smcg;
extern const STRUCTURE Smct;
extern const STRUCTURE Sbisync;
extern const STRUCTURE Scp;
extern const STRUCTURE Ssmc1;
extern const STRUCTURE Ssmc2;
extern const STRUCTURE Spip;
extern const STRUCTURE Sspi;
extern const STRUCTURE Sspiram;
extern const STRUCTURE Ssi1;
extern const STRUCTURE Ssi2;
extern const STRUCTURE Srefresh;
extern const STRUCTURE Ssim_regs1;
extern const STRUCTURE Ssim_regs2;
extern const STRUCTURE Ssdma_regs;
extern const STRUCTURE Sbrg_regs;
// The 32 Ssiram structures take ids 46 to 77 in blocks of eight: the id is 46 + (first digit - 1)
// * 8 + (second digit - 1), so Ssiram31 is 46 + 16 = 62.
extern const STRUCTURE Ssiram11;
extern const STRUCTURE Ssiram12;
extern const STRUCTURE Ssiram13;
extern const STRUCTURE Ssiram14;
extern const STRUCTURE Ssiram15;
extern const STRUCTURE Ssiram16;
extern const STRUCTURE Ssiram17;
extern const STRUCTURE Ssiram18;
extern const STRUCTURE Ssiram21;
extern const STRUCTURE Ssiram22;
extern const STRUCTURE Ssiram23;
extern const STRUCTURE Ssiram24;
extern const STRUCTURE Ssiram25;
extern const STRUCTURE Ssiram26;
extern const STRUCTURE Ssiram27;
extern const STRUCTURE Ssiram28;
extern const STRUCTURE Ssiram31;
extern const STRUCTURE Ssiram32;
extern const STRUCTURE Ssiram33;
extern const STRUCTURE Ssiram34;
extern const STRUCTURE Ssiram35;
extern const STRUCTURE Ssiram36;
extern const STRUCTURE Ssiram37;
extern const STRUCTURE Ssiram38;
extern const STRUCTURE Ssiram41;
extern const STRUCTURE Ssiram42;
extern const STRUCTURE Ssiram43;
extern const STRUCTURE Ssiram44;
extern const STRUCTURE Ssiram45;
extern const STRUCTURE Ssiram46;
extern const STRUCTURE Ssiram47;
extern const STRUCTURE Ssiram48;
// Ids 78 to 83 are these six file-transfer structures; Sft_status stands apart at 108.
extern const STRUCTURE Sft_child;
extern const STRUCTURE Sft_chld_conf;
extern const STRUCTURE Sft_bss;
extern const STRUCTURE Sft_conf;
extern const STRUCTURE Sft_start;
extern const STRUCTURE Sft_start_transp;
extern const STRUCTURE Slapb_link;
extern const STRUCTURE Slapb_link_par;
extern const STRUCTURE Slapb_linkst;
extern const STRUCTURE Slapb_lconf;
extern const STRUCTURE Slapb_evmask;
extern const STRUCTURE Slapb_bss;
extern const STRUCTURE Slapb_conf;
extern const STRUCTURE Slapd_link;
extern const STRUCTURE Slapd_link_par;
extern const STRUCTURE Slapd_linkst;
extern const STRUCTURE Slapd_lconf;
extern const STRUCTURE Slapd_lpar;
extern const STRUCTURE Slapd_evmask;
extern const STRUCTURE Slapd_bss;
extern const STRUCTURE Slapd_conf;
extern const STRUCTURE Sx25_lchan;
extern const STRUCTURE Sx25_bss;
extern const STRUCTURE Sx25_lconf;
extern const STRUCTURE Sx25_intr;
extern const STRUCTURE Sx25_iconf;
extern const STRUCTURE Sx25_conf;
extern const STRUCTURE Sx25_callreq;
extern const STRUCTURE Sx25_clrreq;
extern const STRUCTURE Sx25_regreq;
extern const STRUCTURE Sft_status;
extern const STRUCTURE gui_Srbd;
extern const STRUCTURE gui_Stbd;
// Currently the last id, 111. A new structure follows it in struct_adr before the null, so
// existing ids keep their meaning.
extern const STRUCTURE Sbsc_conf;

// Translation tables, by the file that defines them; the module names are
// used by every group (dispinit.cpp).
// struct_t.cpp
extern const TRANSLATION Tdr_states[7];
// ft_disp.cpp
extern const TRANSLATION Tft_states[10];
// lapb_dis.cpp
extern const TRANSLATION Tlapb_states[6];
// lapd_dis.cpp
extern const TRANSLATION Tlapd_states[9];
// x25_disp.cpp
extern const TRANSLATION Tlchan_st[9];
extern const TRANSLATION Tst[6];
extern const TRANSLATION Tthroput[11];
extern const TRANSLATION Tpacktsz[9];
// The group files see only this declaration, and its bound of 6 is what fld_names deduces for
// their lower-module fields. A new module name therefore needs the number raised here as well.
extern const TRANSLATION Tmodules[6];

}  // namespace tables
