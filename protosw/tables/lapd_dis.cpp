// Descriptors of the LAPD module: link record, parameters, statistics,
// configuration, TEI assignment, event mask and module globals.
#include "protosw/tables/internal.h"

namespace tables {

// Decoding tables for raw LAPD records, built in the same way as the LAPB ones: a STRUCTURE leads
// to a field table, whose entries hold screen position, byte offset and length, and lead on to bit
// groups or state names where a value is coded. The DLCI layout is shared by the link record and
// the parameter assignment, and the event mask layout by three records, so an edit to either
// reaches each user. Offsets are packed, and the counts are written by hand and must match the
// field tables. For example, DLCI 0xFCFF splits into SAPI 63, C/R 0 and TEI 127.
constexpr BIT Blapd_dlci[] = {
    {" SAPI", 0xFC00, "Service access point identifier"},
    {" C/R", 0x200, "Command/response bit"},
    {" EA0", 0x100, "Address extension bit 0"},
    {" TEI", 0xFE, "Terminal endpoint identifier"},
    {" EA1", 0x1, "Address extension bit 1"},
};

// The low byte is a whole number, the physical channel, while the two top bits are single flags:
// 0xC002 means network side, automatic TEI and channel 2.
constexpr BIT Blapd_un[] = {
    {" NET", 0x8000, "0= user side, 1= network side"},
    {" AUTO", 0x4000, "Automatic TEI assignment"},
    {"rsvd", 0x3F00, nullptr},
    {" PCHAN", 0xFF, "Physical channel"},
};

constexpr BIT Blapd_link_flags[] = {
    {" CNF", 0x8000, "Link configured"},
    {" TEI", 0x4000, "TEI assigned"},
    {" BRD", 0x2000, "Broadcast link"},
    {" L3I", 0x1000, "Layer 3 initiated establish"},
    {" PB", 0x800, "Own receiver busy"},
    {" RB", 0x400, "Remote receiver busy"},
    {" REJ", 0x200, "Reject condition"},
    {" PF", 0x100, "Poll bit outstanding"},
    {" T200", 0x80, "Timer T200 running"},
    {" T203", 0x40, "Timer T203 running"},
    {"rsvd", 0x3F, nullptr},
};

// Each text is padded to 19 characters so that the state column has one width.
constexpr TRANSLATION Tlapd_states[] = {
    {0, "TEI unassigned     "},
    {1, "Assign awaiting TEI"},
    {2, "Est. awaiting TEI  "},
    {3, "TEI assigned       "},
    {4, "Awaiting establish "},
    {5, "Awaiting release   "},
    {6, "Multiple frame est."},
    {7, "Timer recovery     "},
    {8, "Broadcast          "},
};

// The record ends at 0x42, 66 bytes, with no padding between fields: T200 is a word at the odd
// offset 0xB. The entries are in offset order while the screen uses three columns, so a field can
// be moved on the screen without touching its offset.
constexpr FIELD Flapd_link[] = {
    fld("id\t", 2, 0, 0x0, 2),
    fld_bits("dlci", 3, 0, 0x2, 2, Blapd_dlci),
    fld_bits("user", 5, 0, 0x4, 2, Blapd_un),
    fld_bits("flags", 7, 0, 0x6, 2, Blapd_link_flags),
    fld_names("upper", 10, 0, 0x8, 1, Tmodules),
    fld_names("lower", 11, 0, 0x9, 1, Tmodules),
    fld("layer", 12, 0, 0xA, 1),
    fld("T200", 13, 0, 0xB, 2),
    fld("N201", 14, 0, 0xD, 2),
    fld("N200", 15, 0, 0xF, 1),
    fld("k\t", 16, 0, 0x10, 1),
    fld("T203", 2, 26, 0x11, 2),
    fld("ui head", 6, 26, 0x13, 4),
    fld("ui tail", 10, 26, 0x17, 4),
    fld("i garbage", 11, 26, 0x1B, 4),
    fld("next link", 12, 26, 0x1F, 4),
    fld("next sapi", 13, 26, 0x23, 4),
    fld("pchan", 14, 26, 0x27, 2),
    fld_names("state", 15, 26, 0x29, 1, Tlapd_states),
    fld("smac", 16, 26, 0x2A, 4),
    fld("vs\t", 2, 52, 0x2E, 1),
    fld("va\t", 3, 52, 0x2F, 1),
    fld("vr\t", 4, 52, 0x30, 1),
    fld("rc\t", 5, 52, 0x31, 1),
    fld("i conf", 6, 52, 0x32, 4),
    fld("i ack", 7, 52, 0x36, 4),
    fld("i head", 8, 52, 0x3A, 4),
    fld("i tail", 9, 52, 0x3E, 4),
};

constexpr STRUCTURE Slapd_link{"LAPD LINK", 28, Flapd_link};

constexpr FIELD Flapd_link_par[] = {
    fld("T200", 2, 0, 0x0, 2),
    fld("N201", 3, 0, 0x2, 2),
    fld("N200", 4, 0, 0x4, 1),
    fld("k\t", 5, 0, 0x5, 1),
    fld("T203", 6, 0, 0x6, 2),
};

constexpr STRUCTURE Slapd_link_par{"LAPD LINK Parameters", 5, Flapd_link_par};

constexpr FIELD Flapd_linkst[] = {
    fld("tx UI", 2, 0, 0x0, 4),
    fld("tx I", 3, 0, 0x4, 4),
    fld("tx RR", 4, 0, 0x8, 4),
    fld("tx RNR", 5, 0, 0xC, 4),
    fld("tx REJ", 6, 0, 0x10, 4),
    fld("tx FRMR", 7, 0, 0x14, 4),
    fld("N(S) err", 8, 0, 0x18, 4),
    fld("rx UI", 9, 0, 0x1C, 4),
    fld("rx I", 10, 0, 0x20, 4),
    fld("rx RR", 11, 0, 0x24, 4),
    fld("rx RNR", 12, 0, 0x28, 4),
    fld("rx REJ", 13, 0, 0x2C, 4),
    fld("rx FRMR", 14, 0, 0x30, 4),
};

constexpr STRUCTURE Slapd_linkst{"LAPD LINK Statistics", 13, Flapd_linkst};

// NET and AUTO have the same masks as in Blapd_un, and BRD the same as in Blapd_link_flags, but
// the other bits of those words have no counterpart here.
constexpr BIT Blapd_lconf_flags[] = {
    {" NET", 0x8000, "0= user side, 1= network side"},
    {" AUTO", 0x4000, "Automatic TEI assignment"},
    {" BRD", 0x2000, "Broadcast link"},
    {"rsvd", 0x1FFF, nullptr},
};

// Unlike the LAPB link configuration, this 4-byte record holds no timers or window. Those come
// with a DLCI in Flapd_lpar.
constexpr FIELD Flapd_lconf[] = {
    fld_bits("flags", 2, 0, 0x0, 2, Blapd_lconf_flags),
    fld_names("upper", 3, 0, 0x2, 1, Tmodules),
    fld_names("lower", 4, 0, 0x3, 1, Tmodules),
};

constexpr STRUCTURE Slapd_lconf{"LAPD LINK CONFIGURATION", 3, Flapd_lconf};

// The layout of Flapd_link_par moved up by the 2 bytes of the DLCI: N200 is at 0x4 there and at
// 0x6 here.
constexpr FIELD Flapd_lpar[] = {
    fld_bits("dlci", 2, 0, 0x0, 2, Blapd_dlci),
    fld("T200", 4, 0, 0x2, 2),
    fld("N201", 5, 0, 0x4, 2),
    fld("N200", 6, 0, 0x6, 1),
    fld("k\t", 7, 0, 0x7, 1),
    fld("T203", 8, 0, 0x8, 2),
};

constexpr STRUCTURE Slapd_lpar{"ASSIGN LINK PARAMETERS", 6, Flapd_lpar};

// Bit 0x800 is TEI management here and link resets in Blapb_evmask, so the two event masks cannot
// share a table.
constexpr BIT Blapd_evmask[] = {
    {" ERR", 0x8000, "Frame errors"},
    {" STA", 0x4000, "State changes"},
    {" TMR", 0x2000, "Timer expiries"},
    {" FRM", 0x1000, "FRMR sent or received"},
    {" TEI", 0x800, "TEI management"},
    {" TXF", 0x400, "Transmitted frames"},
    {" RXF", 0x200, "Received frames"},
    {" MNG", 0x100, "Management requests"},
    {"rsvd", 0xFF, nullptr},
};

constexpr FIELD Flapd_evmask[] = {
    fld_bits("event mask\t", 2, 0, 0x0, 2, Blapd_evmask),
};

constexpr STRUCTURE Slapd_evmask{"LAPD EVENT MASK", 1, Flapd_evmask};

constexpr BIT Blapd_bss_flags[] = {
    {" INIT", 0x8000, "Module initialised"},
    {" CONF", 0x4000, "Module configured"},
    {" TMR", 0x2000, "Timer running"},
    {" POOL", 0x1000, "Tx pool allocated"},
    {" NET", 0x800, "Network side"},
    {"rsvd", 0x7FF, nullptr},
};

// The three TEI table fields at 0x1A to 0x25 push the event mask to 0x26, where the LAPB globals
// have it at 0x1A. The zero-length heading at 0x30 shares its offset with the first counter and is
// included in the count of 20.
constexpr FIELD Flapd_bss[] = {
    fld("rom\t\t", 2, 0, 0x0, 4),
    fld("max\t\t", 3, 0, 0x4, 4),
    fld_bits("flags\t", 4, 0, 0x8, 2, Blapd_bss_flags),
    fld("tx pool length", 6, 0, 0xA, 2),
    fld("tx pool head", 7, 0, 0xC, 4),
    fld("tx pool tail", 8, 0, 0x10, 4),
    fld("timer resolution", 9, 0, 0x14, 2),
    fld("timer table\t", 10, 0, 0x16, 4),
    fld("PCHAN 0 TEIs table", 11, 0, 0x1A, 4),
    fld("PCHAN 1 TEIs table", 12, 0, 0x1E, 4),
    fld("PCHAN 2 TEIs table", 13, 0, 0x22, 4),
    fld_bits("event mask\t", 14, 0, 0x26, 2, Blapd_evmask),
    fld("active links head", 2, 40, 0x28, 4),
    fld("active links tail", 3, 40, 0x2C, 4),
    fld("error counters:", 5, 40, 0x30, 0),
    fld("too short\t", 6, 40, 0x30, 4),
    fld("undefined cntl", 7, 40, 0x34, 4),
    fld("incorrect len", 8, 40, 0x38, 4),
    fld("invalid address", 9, 40, 0x3C, 4),
    fld("inactive DLCI", 10, 40, 0x40, 4),
};

constexpr STRUCTURE Slapd_bss{"LAPD BSS", 20, Flapd_bss};

// Same offsets as the LAPB configuration, 14 bytes in all, but the event mask is decoded with the
// LAPD bits.
constexpr FIELD Flapd_conf[] = {
    fld("ROM address\t", 2, 0, 0x0, 4),
    fld("max links\t", 3, 0, 0x4, 4),
    fld("Tx pool length", 4, 0, 0x8, 2),
    fld("timer resolution", 5, 0, 0xA, 2),
    fld_bits("event mask\t", 6, 0, 0xC, 2, Blapd_evmask),
};

constexpr STRUCTURE Slapd_conf{"LAPD CONFIGURATION", 5, Flapd_conf};

}  // namespace tables
