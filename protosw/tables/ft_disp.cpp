// Descriptors of the file-transfer module: child records, configuration,
// module globals, transmit requests and the status zoom.
#include "protosw/tables/internal.h"

namespace tables {

// Describes file-transfer records as constant data: bit tables and state names come first, field
// tables refer to them, and a STRUCTURE joins a title, a field count and a field table. Each field
// gives its label, screen row and column, byte offset and length. The offsets are packed without
// gaps, so a change of one length moves the offsets after it. struct_adr makes these structures
// reachable under ids 78 to 83 and 108.
constexpr BIT Bft_child_flags[] = {
    {" CNF", 0x8000, "Child configured"},
    {" TX", 0x4000, "Transmitter active"},
    {" RX", 0x2000, "Receiver active"},
    {" FAST", 0x1000, "Fast mode, no acknowledge per block"},
    {" TRSP", 0x800, "Transparent transmission"},
    {" LOOP", 0x400, "Loop on the same file"},
    {" CMP", 0x200, "Compare received data"},
    {" EOF", 0x100, "End of file reached"},
    {"rsvd", 0xFF, nullptr},
};

// The values run from 0 to 9 and the names are all padded to 28 characters; a state of 10 or more
// has no name in find_translation.
constexpr TRANSLATION Tft_states[] = {
    {0, "FT child not configured     "},
    {1, "Tx idle                     "},
    {2, "Tx waiting for connect      "},
    {3, "Tx waiting for FT_RX_READY  "},
    {4, "Tx ready (fast mode)        "},
    {5, "Tx waiting for memory       "},
    {6, "Tx waiting for data         "},
    {7, "Tx waiting for lower        "},
    {8, "Tx waiting for FT_ACK       "},
    {9, "Tx waiting for FT_ACK at EOF"},
};

// Two screen columns, at 0 and 40, show one packed record of 127 bytes. One-byte fields push later
// ones to odd offsets, such as the 4-byte tx fnum at 0x9, so an ordinarily aligned C struct would
// not match it.
constexpr FIELD Fft_child[] = {
    fld("id\t", 2, 0, 0x0, 2),
    fld_bits("flags", 3, 0, 0x2, 2, Bft_child_flags),
    fld("layer", 6, 0, 0x4, 1),
    fld_names("lower", 7, 0, 0x5, 1, Tmodules),
    fld_names("state", 8, 0, 0x6, 1, Tft_states),
    fld("tx size", 9, 0, 0x7, 2),
    fld("tx fnum", 10, 0, 0x9, 4),
    fld("min buf", 11, 0, 0xD, 2),
    fld("max buf", 12, 0, 0xF, 2),
    fld("step", 13, 0, 0x11, 2),
    fld("loop cnt", 14, 0, 0x13, 2),
    fld("poll win", 15, 0, 0x15, 2),
    fld("tx fname", 16, 0, 0x17, 20),
    fld("rx fname", 17, 0, 0x2B, 20),
    fld("low id", 18, 0, 0x3F, 2),
    fld("req q", 19, 0, 0x41, 4),
    fld("rx size", 20, 0, 0x45, 2),
    fld("rx fnum", 2, 40, 0x47, 4),
    fld("buf size", 5, 40, 0x4B, 2),
    fld("next buf", 6, 40, 0x4D, 4),
    fld("seq", 7, 40, 0x51, 2),
    fld("cur loop", 8, 40, 0x53, 2),
    fld("# poll's", 9, 40, 0x55, 2),
    fld("ack pend", 10, 40, 0x57, 2),
    fld("low rsp", 11, 40, 0x59, 2),
    fld("next", 12, 40, 0x5B, 4),
    fld("smac", 13, 40, 0x5F, 4),
    fld("rx ptr", 14, 40, 0x63, 4),
    fld("tx conf", 15, 40, 0x67, 4),
    fld("tx head", 16, 40, 0x6B, 4),
    fld("tx tail", 17, 40, 0x6F, 4),
    fld("tx cnt", 18, 40, 0x73, 4),
    fld("rx cnt", 19, 40, 0x77, 4),
    fld("rx err", 20, 40, 0x7B, 4),
};

// The field count is written by hand, unlike the bit counts: too low hides the last fields, too
// high reads past the array. Here 17 fields per column give 34.
constexpr STRUCTURE Sft_child{"FT CHILD", 34, Fft_child};

// The same flag names sit at other bits than in the child record: FAST is 0x8000 here but 0x1000
// there, so the tables are not interchangeable.
constexpr BIT Bft_conf_flags[] = {
    {" FAST", 0x8000, "Fast mode, no acknowledge per block"},
    {" TRSP", 0x4000, "Transparent transmission"},
    {" CMP", 0x2000, "Compare received data"},
    {"rsvd", 0x1FFF, nullptr},
};

constexpr FIELD Fft_chld_conf[] = {
    fld_bits("flags", 2, 0, 0x0, 2, Bft_conf_flags),
    fld_names("lower", 3, 0, 0x2, 1, Tmodules),
    fld("low id", 4, 0, 0x3, 2),
    fld("poll win", 5, 0, 0x5, 2),
};

constexpr STRUCTURE Sft_chld_conf{"FT CHILD CONFIGURATION", 4, Fft_chld_conf};

constexpr BIT Bft_bss_flags[] = {
    {" INIT", 0x8000, "Module initialised"},
    {" CONF", 0x4000, "Module configured"},
    {" TMR", 0x2000, "Timer running"},
    {"rsvd", 0x1FFF, nullptr},
};

constexpr FIELD Fft_bss[] = {
    fld("max\t\t\t", 2, 0, 0x0, 4),
    fld_bits("flags\t\t", 3, 0, 0x4, 2, Bft_bss_flags),
    fld("timer table\t\t", 4, 0, 0x6, 4),
    fld("internal buffer size", 5, 0, 0xA, 4),
    fld("internal buffer address", 6, 0, 0xE, 4),
    fld("active children head", 7, 0, 0x12, 4),
    fld("active children tail", 8, 0, 0x16, 4),
    fld("FT timer\t\t", 9, 0, 0x1A, 2),
};

constexpr STRUCTURE Sft_bss{"FT BSS", 8, Fft_bss};

constexpr FIELD Fft_conf[] = {
    fld("max children\t", 2, 0, 0x0, 4),
    fld("internal buffer size", 3, 0, 0x4, 4),
};

constexpr STRUCTURE Sft_conf{"FT CONFIGURATION", 2, Fft_conf};

// Bit 0x4000 means LOOP here but TRSP in the configuration flags. The reserved mask 0xFFF covers
// the rest of the 16 bits.
constexpr BIT Bft_start_flags[] = {
    {" FAST", 0x8000, "Fast mode, no acknowledge per block"},
    {" LOOP", 0x4000, "Loop on the same file"},
    {" CMP", 0x2000, "Compare received data"},
    {" VAR", 0x1000, "Vary the buffer size by step"},
    {"rsvd", 0xFFF, nullptr},
};

// Row 3 stays free below the options. Each file name takes 20 bytes, so the second starts at 0xC +
// 20 = 0x20.
constexpr FIELD Fft_start[] = {
    fld_bits("options\t", 2, 0, 0x0, 2, Bft_start_flags),
    fld("file size\t", 4, 0, 0x2, 2),
    fld("loop count\t", 5, 0, 0x4, 2),
    fld("min buf size", 6, 0, 0x6, 2),
    fld("max buf size", 7, 0, 0x8, 2),
    fld("step\t", 8, 0, 0xA, 2),
    fld("tx file name", 9, 0, 0xC, 20),
    fld("rx file name", 10, 0, 0x20, 20),
};

constexpr STRUCTURE Sft_start{"FT TRANSMIT", 8, Fft_start};

// Has no options, file size or receive name, so its loop count starts at 0 and the file name at
// 0x8 instead of 0xC.
constexpr FIELD Fft_start_transp[] = {
    fld("loop count", 2, 0, 0x0, 2),
    fld("min buf size", 3, 0, 0x2, 2),
    fld("max buf size", 4, 0, 0x4, 2),
    fld("step", 5, 0, 0x6, 2),
    fld("tx file name", 6, 0, 0x8, 20),
};

constexpr STRUCTURE Sft_start_transp{"FT TRANSPARENT TRANSMIT", 5, Fft_start_transp};

// Text lines of 61 bytes each, one per row: the line on row r starts at (r - 2) * 61, so row 7 is
// at 305 = 0x131.
constexpr FIELD Fft_status[] = {
    fld_ro("", 2, 0, 0x0, 61),
    fld_ro("", 3, 0, 0x3D, 61),
    fld_ro("", 4, 0, 0x7A, 61),
    fld_ro("", 5, 0, 0xB7, 61),
    fld_ro("", 6, 0, 0xF4, 61),
    fld_ro("", 7, 0, 0x131, 61),
    fld_ro("", 8, 0, 0x16E, 61),
    fld_ro("", 9, 0, 0x1AB, 61),
    fld_ro("", 10, 0, 0x1E8, 61),
    fld_ro("", 11, 0, 0x225, 61),
    fld_ro("", 12, 0, 0x262, 61),
};

constexpr STRUCTURE Sft_status{"FT status zoom", 11, Fft_status};

}  // namespace tables
