// Descriptors of the BISYNC protocol module: its per-channel record and its
// configuration.
#include "protosw/tables/internal.h"

namespace tables {

// Lays out two constant records, the child with 18 fields and the configuration with 5, where
// array order is the order of the values in the message.
constexpr FIELD Fbsc_child[] = {
    fld("key\t", 2, 0, 0x0, 2),
    fld("flags", 3, 0, 0x2, 2),
    fld_names("upper", 4, 0, 0x4, 1, Tmodules),
    fld_names("lower", 5, 0, 0x5, 1, Tmodules),
    fld("layer", 6, 0, 0x6, 1),
    fld("state", 7, 0, 0x7, 1),
    fld("smac", 8, 0, 0x8, 4),
    fld("Tack", 9, 0, 0xC, 2),
    fld("vs", 10, 0, 0xE, 1),
    fld("va", 2, 40, 0xF, 1),
    fld("vr", 3, 40, 0x10, 1),
    fld("outst", 4, 40, 0x11, 1),
    fld("wsize", 5, 40, 0x12, 2),
    fld("conf_q", 6, 40, 0x14, 4),
    fld("ack_q", 7, 40, 0x18, 4),
    fld("head_q", 8, 40, 0x1C, 4),
    fld("tail_q", 9, 40, 0x20, 4),
    fld("trace", 10, 40, 0x24, 4),
};

constexpr STRUCTURE Sbsc_child{"BISYNC child", 18, Fbsc_child};

// Here lower comes before upper, the reverse of Fbsc_child, so the two records cannot share code
// that fills these bytes by position. The lengths add up to 1+1+2+2+4 = 10 data bytes.
constexpr FIELD Fbsc_conf[] = {
    fld_names("lower", 2, 0, 0x0, 1, Tmodules),
    fld_names("upper", 3, 0, 0x1, 1, Tmodules),
    fld("trans", 4, 0, 0x2, 2),
    fld("timer", 2, 40, 0x4, 2),
    fld("trace", 3, 40, 0x6, 4),
};

constexpr STRUCTURE Sbsc_conf{"BiSync Configuration", 5, Fbsc_conf};

}  // namespace tables
