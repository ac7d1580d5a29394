// Descriptors of the LAPB module: link record, parameters, statistics,
// configuration, event mask and module globals.
#include "protosw/tables/internal.h"

namespace tables {

// Constant tables that tell a viewer how to place and decode raw LAPB records; no code runs here.
// A STRUCTURE joins a title, a field count and a field table, and each field entry gives a label,
// a screen row and column, and the byte offset and length of the value in the record. Flag words
// lead on to a BIT table that splits them by mask, and coded bytes lead to a TRANSLATION table.
// Offsets are packed without alignment, so a changed record layout must be followed here by hand,
// and the count in a STRUCTURE must equal the number of entries in its field table.
constexpr BIT Blapb_link_flags[] = {
    {" CNF", 0x8000, "Link configured"},
    {" DTE", 0x4000, "0= DCE address, 1= DTE address"},
    {" EXT", 0x2000, "Extended (modulo 128) operation"},
    {" ACT", 0x1000, "Active link set-up"},
    {" PB", 0x800, "Own receiver busy"},
    {" RB", 0x400, "Remote receiver busy"},
    {" REJ", 0x200, "Reject condition"},
    {" PF", 0x100, "Poll bit outstanding"},
    {" T1", 0x80, "Timer T1 running"},
    {" T3", 0x40, "Timer T3 running"},
    {"rsvd", 0x3F, nullptr},
};

// The texts are padded with blanks to 20 characters, so the column keeps its width whichever state
// is shown. Keep that width for a new state.
constexpr TRANSLATION Tlapb_states[] = {
    {0, "Disconnected phase  "},
    {1, "Awaiting establish  "},
    {2, "Awaiting disconnect "},
    {3, "Info. transfer phase"},
    {4, "Timer recovery      "},
    {5, "FRMR condition      "},
};

// Fields follow each other without padding: T1 is a word at the odd offset 0x9, and the last field
// at 0x36 ends the record at 0x3A, 58 bytes. Changing one length moves each later offset. Rows 4
// and 5 stay free in the first column for the bit groups of flags.
constexpr FIELD Flapb_link[] = {
    fld("id\t", 2, 0, 0x0, 2),
    fld_bits("flags", 3, 0, 0x2, 2, Blapb_link_flags),
    fld_names("upper", 6, 0, 0x4, 1, Tmodules),
    fld_names("lower", 7, 0, 0x5, 1, Tmodules),
    fld("layer", 8, 0, 0x6, 1),
    fld("pchan", 9, 0, 0x7, 2),
    fld("T1\t", 10, 0, 0x9, 2),
    fld("N1\t", 11, 0, 0xB, 2),
    fld("N2\t", 12, 0, 0xD, 1),
    fld("k\t", 13, 0, 0xE, 1),
    fld("T3\t", 14, 0, 0xF, 2),
    fld("i garbage", 15, 0, 0x11, 4),
    fld("next link", 16, 0, 0x15, 4),
    fld("FRMR", 17, 0, 0x19, 8),
    fld_names("state", 18, 0, 0x21, 1, Tlapb_states),
    fld("smac", 2, 40, 0x22, 4),
    fld("vs\t", 5, 40, 0x26, 1),
    fld("va\t", 6, 40, 0x27, 1),
    fld("vr\t", 7, 40, 0x28, 1),
    fld("rc\t", 8, 40, 0x29, 1),
    fld("i conf", 9, 40, 0x2A, 4),
    fld("i ack", 10, 40, 0x2E, 4),
    fld("i head", 11, 40, 0x32, 4),
    fld("i tail", 12, 40, 0x36, 4),
};

constexpr STRUCTURE Slapb_link{"LAPB LINK", 24, Flapb_link};

// Repeats five parameters of the link record, but packed from offset 0: N2 is at 0x4 here and at
// 0xD there.
constexpr FIELD Flapb_link_par[] = {
    fld("T1\t", 2, 0, 0x0, 2),
    fld("N1\t", 3, 0, 0x2, 2),
    fld("N2\t", 4, 0, 0x4, 1),
    fld("k\t", 5, 0, 0x5, 1),
    fld("T3\t", 6, 0, 0x6, 2),
};

constexpr STRUCTURE Slapb_link_par{"LAPB LINK Parameters", 5, Flapb_link_par};

constexpr FIELD Flapb_linkst[] = {
    fld("tx I", 2, 0, 0x0, 4),
    fld("tx RR", 3, 0, 0x4, 4),
    fld("tx RNR", 4, 0, 0x8, 4),
    fld("tx REJ", 5, 0, 0xC, 4),
    fld("tx FRMR", 6, 0, 0x10, 4),
    fld("N(S) err", 7, 0, 0x14, 4),
    fld("rx I", 8, 0, 0x18, 4),
    fld("rx RR", 9, 0, 0x1C, 4),
    fld("rx RNR", 10, 0, 0x20, 4),
    fld("rx REJ", 11, 0, 0x24, 4),
    fld("rx FRMR", 12, 0, 0x28, 4),
};

constexpr STRUCTURE Slapb_linkst{"LAPB LINK Statistics", 11, Flapb_linkst};

// The masks differ from those of the link record: 0x4000 is EXT here but DTE in Blapb_link_flags,
// so a flag word needs the table of its own record.
constexpr BIT Blapb_lconf_flags[] = {
    {" DTE", 0x8000, "0= DCE address, 1= DTE address"},
    {" EXT", 0x4000, "Extended (modulo 128) operation"},
    {" ACT", 0x2000, "Active link set-up"},
    {"rsvd", 0x1FFF, nullptr},
};

constexpr FIELD Flapb_lconf[] = {
    fld_bits("flags", 2, 0, 0x0, 2, Blapb_lconf_flags),
    fld_names("upper", 3, 0, 0x2, 1, Tmodules),
    fld_names("lower", 4, 0, 0x3, 1, Tmodules),
    fld("T1\t", 5, 0, 0x4, 2),
    fld("N1\t", 6, 0, 0x6, 2),
    fld("N2\t", 7, 0, 0x8, 1),
    fld("k\t", 8, 0, 0x9, 1),
    fld("T3\t", 9, 0, 0xA, 2),
};

constexpr STRUCTURE Slapb_lconf{"LAPB LINK CONFIGURATION", 8, Flapb_lconf};

// One layout serves the event mask record, the module globals and the configuration, so a changed
// bit shows in all three.
constexpr BIT Blapb_evmask[] = {
    {" ERR", 0x8000, "Frame errors"},
    {" STA", 0x4000, "State changes"},
    {" TMR", 0x2000, "Timer expiries"},
    {" FRM", 0x1000, "FRMR sent or received"},
    {" RST", 0x800, "Link resets"},
    {" TXF", 0x400, "Transmitted frames"},
    {" RXF", 0x200, "Received frames"},
    {" MNG", 0x100, "Management requests"},
    {"rsvd", 0xFF, nullptr},
};

constexpr FIELD Flapb_evmask[] = {
    fld_bits("event mask\t", 2, 0, 0x0, 2, Blapb_evmask),
};

constexpr STRUCTURE Slapb_evmask{"LAPB EVENT MASK", 1, Flapb_evmask};

constexpr BIT Blapb_bss_flags[] = {
    {" INIT", 0x8000, "Module initialised"},
    {" CONF", 0x4000, "Module configured"},
    {" TMR", 0x2000, "Timer running"},
    {" POOL", 0x1000, "Tx pool allocated"},
    {"rsvd", 0xFFF, nullptr},
};

// The entry "error counters:" has length 0 and acts as a heading. It shares offset 0x24 with the
// first counter and takes no bytes, yet it is one of the 16 fields counted in Slapb_bss.
constexpr FIELD Flapb_bss[] = {
    fld("rom\t\t", 2, 0, 0x0, 4),
    fld("max\t\t", 3, 0, 0x4, 4),
    fld_bits("flags\t", 4, 0, 0x8, 2, Blapb_bss_flags),
    fld("tx pool length", 6, 0, 0xA, 2),
    fld("tx pool head", 7, 0, 0xC, 4),
    fld("tx pool tail", 8, 0, 0x10, 4),
    fld("timer resolution", 9, 0, 0x14, 2),
    fld("timer table\t", 10, 0, 0x16, 4),
    fld_bits("event mask\t", 11, 0, 0x1A, 2, Blapb_evmask),
    fld("active links head", 14, 0, 0x1C, 4),
    fld("active links tail", 15, 0, 0x20, 4),
    fld("error counters:", 16, 0, 0x24, 0),
    fld("too short\t", 17, 0, 0x24, 4),
    fld("undefined cntl", 18, 0, 0x28, 4),
    fld("incorrect len", 19, 0, 0x2C, 4),
    fld("invalid address", 20, 0, 0x30, 4),
};

constexpr STRUCTURE Slapb_bss{"LAPB BSS", 16, Flapb_bss};

constexpr FIELD Flapb_conf[] = {
    fld("ROM address\t", 2, 0, 0x0, 4),
    fld("max links\t", 3, 0, 0x4, 4),
    fld("Tx pool length", 4, 0, 0x8, 2),
    fld("timer resolution", 5, 0, 0xA, 2),
    fld_bits("event mask\t", 6, 0, 0xC, 2, Blapb_evmask),
};

constexpr STRUCTURE Slapb_conf{"LAPB CONFIGURATION", 5, Flapb_conf};

}  // namespace tables
