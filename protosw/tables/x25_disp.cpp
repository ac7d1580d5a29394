// Descriptors of the X.25 packet layer: logical channels, interfaces, module
// globals, configurations and the call, clear and registration primitives.
#include "protosw/tables/internal.h"

namespace tables {

// Lays out the X.25 records as constant data with no logic of its own. A STRUCTURE points to its
// FIELD array, and some of those fields point on to a BIT or TRANSLATION table that explains their
// value. The order of a FIELD array is the order of the values in the message; row and column only
// place a value on the form, and the offset only locates it in the board's structure. Adding,
// removing or resizing a field therefore changes the record length for the host and the simulator
// alike.
constexpr BIT Bx25_lchan_flags[] = {
    {" CNF", 0x8000, "Channel configured"},
    {" PVC", 0x4000, "Permanent virtual circuit"},
    {" OUT", 0x2000, "Outgoing call"},
    {" INC", 0x1000, "Incoming call"},
    {" DB", 0x800, "D bit: delivery confirmation"},
    {" LB", 0x400, "Local busy"},
    {" RB", 0x200, "Remote busy"},
    {" INT", 0x100, "Interrupt outstanding"},
    {" T11", 0x80, "Timer T11 running"},
    {" T12", 0x40, "Timer T12 running"},
    {" T13", 0x20, "Timer T13 running"},
    {" FST", 0x10, "Fast select"},
    {" REV", 0x8, "Reverse charging"},
    {" UD", 0x4, "User data pending"},
    {" MB", 0x2, "M bit: more data"},
    {" QB", 0x1, "Q bit: qualified data"},
};

// Blanks pad the names to 35 characters, the length of the longest one, to keep the table's equal
// width; a new name needs the same padding. A state byte above 8 has no entry, so
// find_translation() gives nullptr for it and the caller has to cope.
constexpr TRANSLATION Tlchan_st[] = {
    {0, "Ready-p1                           "},
    {1, "Wait for call acc/conn-p2 p3       "},
    {2, "Wait for call upper response-p3 p2 "},
    {3, "Call collision-p5                  "},
    {4, "Wait for Clear confirmation-p6 p7  "},
    {5, "Wait for Clear upper response-p7 p6"},
    {6, "Flow control-d1                    "},
    {7, "Wait for Reset confirmation-d2 d3  "},
    {8, "Wait for Reset upper response-d3 d2"},
};

// Message order differs from offset order here: intr at 0xC is sent second, ahead of flags at 0x2,
// and next at 0x36 precedes i head at 0x16. Sorting the entries by offset would shift the values
// in the record. The lengths add up to 85 bytes, which matches the end of the last field in the
// structure, 0x51 + 4 = 0x55. Rows 5 to 7 stay free in the first column because flags has 16
// groups to show.
constexpr FIELD Fx25_lchan[] = {
    fld("id  ", 2, 0, 0x0, 2),
    fld("intr", 3, 0, 0xC, 4),
    fld_bits("flags", 4, 0, 0x2, 2, Bx25_lchan_flags),
    fld_names("upper", 8, 0, 0x4, 1, Tmodules),
    fld_names("lower", 9, 0, 0x5, 1, Tmodules),
    fld("layer", 10, 0, 0x6, 1),
    fld_names("state", 11, 0, 0x7, 1, Tlchan_st),
    fld("smac", 12, 0, 0x8, 4),
    fld("lcgn", 13, 0, 0x10, 1),
    fld("lcn\t", 14, 0, 0x11, 1),
    fld("ps\t", 15, 0, 0x12, 1),
    fld("pr\t", 16, 0, 0x13, 1),
    fld("pa\t", 17, 0, 0x14, 1),
    fld("w\t", 18, 0, 0x15, 1),
    fld("next", 19, 0, 0x36, 4),
    fld("next i", 20, 0, 0x3A, 4),
    fld("i head", 2, 32, 0x16, 4),
    fld("i tail", 3, 32, 0x1A, 4),
    fld("intrpt head", 9, 32, 0x1E, 4),
    fld("intrpt tail", 10, 32, 0x22, 4),
    fld("conf head", 12, 32, 0x26, 4),
    fld("conf tail", 13, 32, 0x2A, 4),
    fld("rx head", 14, 32, 0x2E, 4),
    fld("rx tail", 15, 32, 0x32, 4),
    fld("tx i", 16, 32, 0x4D, 4),
    fld("rx i", 17, 32, 0x51, 4),
    fld("T11\t", 18, 32, 0x3E, 2),
    fld("T12\t", 19, 32, 0x40, 2),
    fld("T13\t", 20, 32, 0x42, 2),
    fld("rc12", 8, 60, 0x44, 1),
    fld("rc13", 9, 60, 0x45, 1),
    fld("N12", 10, 60, 0x46, 1),
    fld("N13", 11, 60, 0x47, 1),
    fld("modulus", 12, 60, 0x48, 1),
    fld("p_sz_tx", 13, 60, 0x49, 2),
    fld("p_sz_rx", 14, 60, 0x4B, 2),
};

// The count is written by hand and must equal the entries of the array. A smaller one would drop
// the last fields from the record and its length, a larger one would read past the array.
constexpr STRUCTURE Sx25_lchan{"X25 LOGICAL CHANNEL", 36, Fx25_lchan};

// The reserved group takes the low 12 bits, so the masks together cover all 16 bits of the field
// without overlap. A new flag has to take its bit out of 0xFFF as well.
constexpr BIT Bx25_bss_flags[] = {
    {" INIT", 0x8000, "Module initialised"},
    {" CONF", 0x4000, "Module configured"},
    {" TMR", 0x2000, "Timer running"},
    {" POOL", 0x1000, "Tx pool allocated"},
    {"rsvd", 0xFFF, nullptr},
};

// One bit per kind of event, so values combine: 0x8300 selects packet errors, received packets and
// diagnostic packets. The low byte is reserved.
constexpr BIT Bx25_ev_mask[] = {
    {" ERR", 0x8000, "Packet errors"},
    {" STA", 0x4000, "State changes"},
    {" TMR", 0x2000, "Timer expiries"},
    {" RST", 0x1000, "Resets and restarts"},
    {" CLR", 0x800, "Clears"},
    {" TXP", 0x400, "Transmitted packets"},
    {" RXP", 0x200, "Received packets"},
    {" DIA", 0x100, "Diagnostic packets"},
    {"rsvd", 0xFF, nullptr},
};

// Fields follow the structure without gaps, from 0x0 to 0x2E + 4 = 0x32, which gives 50 data
// bytes. The event mask has nine groups, and the next field in its column therefore starts three
// rows below it.
constexpr FIELD Fx25_bss[] = {
    fld("rom              ", 2, 0, 0x0, 4),
    fld("max lchans        ", 3, 0, 0x4, 4),
    fld("max interfaces   ", 4, 0, 0x8, 4),
    fld_bits("flags            ", 5, 0, 0xC, 2, Bx25_bss_flags),
    fld("timer resolution ", 7, 0, 0xE, 2),
    fld("timer table      ", 8, 0, 0x10, 4),
    fld("intr timer tab   ", 9, 0, 0x14, 4),
    fld("module timer tab ", 10, 0, 0x18, 4),
    fld("timer value      ", 11, 0, 0x1C, 2),
    fld_bits("event mask", 12, 0, 0x1E, 2, Bx25_ev_mask),
    fld("tx pool length   ", 15, 0, 0x20, 2),
    fld("tx pool head     ", 16, 0, 0x22, 4),
    fld("tx pool tail     ", 17, 0, 0x26, 4),
    fld("active lchans head", 18, 0, 0x2A, 4),
    fld("active lchans tail", 19, 0, 0x2E, 4),
};

constexpr STRUCTURE Sx25_bss{"X25 BSS", 15, Fx25_bss};

// These four flags sit one bit higher than their namesakes in Bx25_lchan_flags, where CNF holds
// the top bit. PVC is 0x8000 here but 0x4000 there, so a configuration value cannot be copied into
// channel flags or decoded with the other table.
constexpr BIT Bx25_lconf_flags[] = {
    {" PVC", 0x8000, "Permanent virtual circuit"},
    {" OUT", 0x4000, "Outgoing calls allowed"},
    {" INC", 0x2000, "Incoming calls allowed"},
    {" DB", 0x1000, "D bit allowed"},
    {"rsvd", 0xFFF, nullptr},
};

// The timers T11 to T13 take 2 bytes each, while the counts N12 and N13 take 1 and so cannot
// exceed 255. With all 13 fields the record holds 20 data bytes.
constexpr FIELD Fx25_lconf[] = {
    fld("intr_id ", 2, 0, 0x0, 2),
    fld_bits("flags ", 3, 0, 0x2, 2, Bx25_lconf_flags),
    fld_names("upper  ", 5, 0, 0x4, 1, Tmodules),
    fld("lcgn  ", 6, 0, 0x5, 1),
    fld("lcn   ", 7, 0, 0x6, 1),
    fld("w     ", 8, 0, 0x7, 1),
    fld("T11     ", 9, 0, 0x8, 2),
    fld("T12     ", 10, 0, 0xA, 2),
    fld("T13     ", 11, 0, 0xC, 2),
    fld("N12     ", 12, 0, 0xE, 1),
    fld("N13     ", 13, 0, 0xF, 1),
    fld("max ud tx", 14, 0, 0x10, 2),
    fld("max ud rx", 15, 0, 0x12, 2),
};

constexpr STRUCTURE Sx25_lconf{"X25 LOGICAL CHANNEL CONFIGURATION", 13, Fx25_lconf};

// Masks stay within 0xFF because the field using this table is one byte long. For example, 0xD0
// means configured, DTE and layer 2 connected.
constexpr BIT Bx25_intr_flags[] = {
    {" CNF", 0x80, "Interface configured"},
    {" DTE", 0x40, "0= DCE, 1= DTE"},
    {" EXT", 0x20, "Extended (modulo 128) sequencing"},
    {" L2", 0x10, "Layer 2 connected"},
    {" T10", 0x8, "Restart timer running"},
    {" T28", 0x4, "Registration timer running"},
    {"rsvd", 0x3, nullptr},
};

constexpr TRANSLATION Tst[] = {
    {0, "Intr not configured                  "},
    {1, "L2 connection not established        "},
    {2, "Before restart procedure             "},
    {3, "Wait for Restart confirmation-r2/r3  "},
    {4, "Wait for Restart upper response-r3/r2"},
    {5, "Interface ready                      "},
};

// As in the configuration below, lower precedes upper, the opposite of Fx25_lchan. Some 2-byte and
// 4-byte values start at odd or unaligned offsets, such as id at 0x1, so a plain C++ struct with
// default alignment would not match this layout.
constexpr FIELD Fx25_intr[] = {
    fld_bits("flags", 2, 0, 0x0, 1, Bx25_intr_flags),
    fld("id\t\t", 4, 0, 0x1, 2),
    fld_names("state\t", 5, 0, 0x3, 1, Tst),
    fld_names("lower\t", 6, 0, 0x4, 1, Tmodules),
    fld_names("upper\t", 7, 0, 0x5, 1, Tmodules),
    fld("lower id\t", 8, 0, 0x6, 2),
    fld("T10\t\t", 9, 0, 0x8, 2),
    fld("rc10\t", 10, 0, 0xA, 1),
    fld("N10\t\t", 3, 40, 0xB, 1),
    fld("T28\t\t", 4, 40, 0xC, 2),
    fld("childs\t", 6, 40, 0xE, 4),
    fld("def max ud tx", 7, 40, 0x12, 2),
    fld("def max ud rx", 8, 40, 0x14, 2),
    fld("def_w_sz\t", 9, 40, 0x16, 1),
};

constexpr STRUCTURE Sx25_intr{"X25 INTERFACE STRUCTURE", 14, Fx25_intr};

// DTE and EXT keep the bit positions they have in Bx25_intr_flags, and the bits that report
// running state there are reserved here. The name rsvd occurs twice, so a group has to be told
// apart by its mask or position, not by its name.
constexpr BIT Bx25_iconf_flags[] = {
    {"rsvd", 0x80, nullptr},
    {" DTE", 0x40, "0= DCE, 1= DTE"},
    {" EXT", 0x20, "Extended (modulo 128) sequencing"},
    {"rsvd", 0x1F, nullptr},
};

constexpr FIELD Fx25_iconf[] = {
    fld_bits("flags", 2, 0, 0x0, 1, Bx25_iconf_flags),
    fld_names("lower\t", 3, 0, 0x1, 1, Tmodules),
    fld_names("upper\t", 4, 0, 0x2, 1, Tmodules),
    fld("lower id\t", 5, 0, 0x3, 2),
    fld("T10\t\t", 6, 0, 0x5, 2),
    fld("N10\t\t", 7, 0, 0x7, 1),
    fld("T28\t\t", 8, 0, 0x8, 2),
    fld("def max ud tx", 9, 0, 0xA, 2),
    fld("def max ud rx", 10, 0, 0xC, 2),
    fld("def_w_sz\t", 11, 0, 0xE, 1),
};

constexpr STRUCTURE Sx25_iconf{"X25 INTERFACE CONFIGURATION", 10, Fx25_iconf};

// The event mask has no bit table here, unlike in Fx25_bss, and appears as a plain 2-byte
// hexadecimal number.
constexpr FIELD Fx25_conf[] = {
    fld("ROM addr", 2, 0, 0x0, 4),
    fld("max lchans", 3, 0, 0x4, 4),
    fld("Tx pool len", 4, 0, 0x8, 2),
    fld("timer res.", 5, 0, 0xA, 2),
    fld("max interf", 6, 0, 0xC, 4),
    fld("event mask", 7, 0, 0x10, 2),
    fld("timer value", 8, 0, 0x12, 2),
};

constexpr STRUCTURE Sx25_conf{"X25 CONFIGURATION", 7, Fx25_conf};

// Twelve single-bit facilities and a 4-bit reserved group fill the 16-bit field. Facilities
// combine, so 0xC000 asks for both packet size and window size negotiation.
constexpr BIT Bx25_callreq[] = {
    {" PSZ", 0x8000, "Packet size negotiation"},
    {" WSZ", 0x4000, "Window size negotiation"},
    {" TP", 0x2000, "Throughput class negotiation"},
    {" CUG", 0x1000, "Closed user group selection"},
    {" CUGO", 0x800, "CUG with outgoing access"},
    {" BCUG", 0x400, "Bilateral closed user group"},
    {" FST", 0x200, "Fast select"},
    {" REV", 0x100, "Reverse charging"},
    {" NUI", 0x80, "Network user identification"},
    {" RPOA", 0x40, "RPOA selection"},
    {" TDS", 0x20, "Transit delay selection"},
    {" CAN", 0x10, "Charging information request"},
    {"rsvd", 0xF, nullptr},
};

// The value is the power of two of the size: 7 stands for 2^7 = 128 bytes and 12 for 4096. Entries
// start at 4, so the table must be searched by value and not indexed; 0 has no name.
constexpr TRANSLATION Tpacktsz[] = {
    {4, "16   BYTE"},
    {5, "32   BYTE"},
    {6, "64   BYTE"},
    {7, "128  BYTE"},
    {8, "256  BYTE"},
    {9, "512  BYTE"},
    {10, "1024 BYTE"},
    {11, "2048 BYTE"},
    {12, "4096 BYTE"},
};

// From 3 to 11 the rate doubles with each step, 75 * 2^8 = 19200, but 12 and 13 break the rule
// with 48000 and 64000. A rate must therefore be looked up and not computed from its code.
constexpr TRANSLATION Tthroput[] = {
    {3, "75    BS"},
    {4, "150   BS"},
    {5, "300   BS"},
    {6, "600   BS"},
    {7, "1200  BS"},
    {8, "2400  BS"},
    {9, "4800  BS"},
    {10, "9600  BS"},
    {11, "19200 BS"},
    {12, "48000 BS"},
    {13, "64000 BS"},
};

// Packet sizes and throughput classes travel as codes with names, while window sizes are plain
// hexadecimal numbers. The 18-byte addresses exceed kMaxNumberLength and are handled as text. For
// NUI, RPOA, user data and others only a length is present; no field here carries their contents.
// The record holds 58 data bytes.
constexpr FIELD Fx25_callreq[] = {
    fld_bits("facilities", 2, 0, 0x0, 2, Bx25_callreq),
    fld_names("pckt sz called", 6, 0, 0x2, 1, Tpacktsz),
    fld_names("pckt sz calling", 7, 0, 0x3, 1, Tpacktsz),
    fld("w sz called\t", 8, 0, 0x4, 1),
    fld("w sz calling", 9, 0, 0x5, 1),
    fld_names("tp called\t", 10, 0, 0x6, 1, Tthroput),
    fld_names("tp calling\t", 11, 0, 0x7, 1, Tthroput),
    fld("CUG select\t", 12, 0, 0x8, 2),
    fld("CUG outgo\t", 13, 0, 0xA, 2),
    fld("CUG bilat\t", 5, 40, 0xC, 2),
    fld("fast slct\t", 6, 40, 0xE, 1),
    fld("NUI len\t", 7, 40, 0xF, 1),
    fld("RPOA len\t", 8, 40, 0x10, 1),
    fld("tr delay\t", 9, 40, 0x11, 2),
    fld("called", 10, 40, 0x13, 18),
    fld("calling ", 11, 40, 0x25, 18),
    fld("user_data_len", 12, 40, 0x37, 2),
    fld("others_len\t", 13, 40, 0x39, 1),
};

constexpr STRUCTURE Sx25_callreq{"X25 CALL PRIMITIVES", 18, Fx25_callreq};

constexpr BIT Bx25_clrreq[] = {
    {" MON", 0x8000, "Charging: monetary unit"},
    {" SEG", 0x4000, "Charging: segment count"},
    {" DUR", 0x2000, "Charging: call duration"},
    {" CDR", 0x1000, "Called line address modified"},
    {" ALT", 0x800, "Call redirection: alternate address"},
    {"rsvd", 0x7FF, nullptr},
};

// Unlike in the call record, called and calling come last, after the length fields. With the
// alternate address they make up 54 of the 66 data bytes, all three treated as text.
constexpr FIELD Fx25_clrreq[] = {
    fld_bits("facilities", 2, 0, 0x0, 2, Bx25_clrreq),
    fld("mn_info_len\t", 4, 0, 0x2, 1),
    fld("sc_info_len\t", 5, 0, 0x3, 1),
    fld("cd_info_len\t", 6, 0, 0x4, 1),
    fld("call_def_res", 7, 0, 0x5, 1),
    fld("alternate_addr", 8, 0, 0x6, 18),
    fld("cline_add_mod_not", 9, 0, 0x18, 1),
    fld("cause\t", 10, 0, 0x19, 1),
    fld("diagnostic\t", 11, 0, 0x1A, 1),
    fld("user_data_len", 12, 0, 0x1B, 2),
    fld("others_len\t", 13, 0, 0x1D, 1),
    fld("called", 14, 0, 0x1E, 18),
    fld("calling ", 15, 0, 0x30, 18),
};

constexpr STRUCTURE Sx25_clrreq{"X25 CLEAR REQUEST", 13, Fx25_clrreq};

constexpr BIT Bx25_regreq3[] = {
    {" PSZ", 0x80, "Default packet sizes"},
    {" WSZ", 0x40, "Default window sizes"},
    {" TP", 0x20, "Default throughput classes"},
    {" P1", 0x10, "Registration in state p1"},
    {" ANY", 0x8, "Registration at any time"},
    {"rsvd", 0x7, nullptr},
};

constexpr BIT Bx25_regreq1[] = {
    {" EXT", 0x80, "Extended packet sequence numbering"},
    {" FST", 0x40, "Fast select acceptance"},
    {" REV", 0x20, "Reverse charging acceptance"},
    {" TDS", 0x10, "Transit delay selection"},
    {"rsvd", 0xF, nullptr},
};

// The masks reach up to 0x8000, so this table needs a 2-byte field, whereas the two registration
// tables above it fit one byte. Exchanging the tables would leave groups outside the field or bits
// without a name.
constexpr BIT Bx25_regreq2[] = {
    {" NUI", 0x8000, "NUI subscription"},
    {" CUG", 0x4000, "Closed user group subscription"},
    {" BCUG", 0x2000, "Bilateral CUG subscription"},
    {" ICB", 0x1000, "Incoming calls barred"},
    {" OCB", 0x800, "Outgoing calls barred"},
    {" CHG", 0x400, "Charging information"},
    {" RPOA", 0x200, "RPOA subscription"},
    {"rsvd", 0x1FF, nullptr},
};

// The numbers in the table names do not follow message order: the first byte uses Bx25_regreq3,
// the second Bx25_regreq1, and the 2-byte field after them Bx25_regreq2. Defaults come in pairs,
// dte before dce, with the same codes as in the call record, so a default packet size of 128 bytes
// is sent as 7. The whole record is 10 bytes.
constexpr FIELD Fx25_regreq[] = {
    fld_bits("groups", 2, 0, 0x0, 1, Bx25_regreq3),
    fld_bits("p1 state", 4, 0, 0x1, 1, Bx25_regreq1),
    fld_bits("any time ", 6, 0, 0x2, 2, Bx25_regreq2),
    fld_names("def trpt dte", 8, 0, 0x4, 1, Tthroput),
    fld_names("def trpt dce", 9, 0, 0x5, 1, Tthroput),
    fld_names("def pckt sz dte", 10, 0, 0x6, 1, Tpacktsz),
    fld_names("def pckt sz dce", 11, 0, 0x7, 1, Tpacktsz),
    fld("def w sz dte", 12, 0, 0x8, 1),
    fld("def w sz dce", 13, 0, 0x9, 1),
};

constexpr STRUCTURE Sx25_regreq{"X25 REGISTRATION REQUEST", 9, Fx25_regreq};

}  // namespace tables
