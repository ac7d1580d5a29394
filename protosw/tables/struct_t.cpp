// Descriptors of the channel driver, the frames it queues and the controller
// itself: registers, parameter RAM of every channel mode, time-slot routing
// entries and buffer descriptors, with the bit groups of each register.
// A field table with alternate-table fields comes twice: its built-in
// contents (_init) and the live copy that attach_alt_bits re-points.
#include "protosw/tables/internal.h"

namespace tables {

// Decoding tables for driver records, queued frames, controller registers, parameter RAM, routing
// entries and buffer descriptors. A STRUCTURE leads to a field table holding screen positions,
// offsets and lengths, and a field may lead on to a table of bit masks. Where the meaning of a
// register depends on the protocol, the field table is writable and starts with a default layout;
// the STRUCTURE points at this live copy, so a re-pointed field takes effect without changing the
// STRUCTURE. The live copies are shared state, so the layout must be attached before a record is
// decoded, and alt_tables lists them with their initial contents for the reset.
constexpr BIT Btrace[] = {
    {" ERR", 0x8000, "Trace channel errors"},
    {" TXF", 0x4000, "Trace transmitted frames"},
    {" RXF", 0x2000, "Trace received frames"},
    {" CNF", 0x1000, "Trace transmit confirmations"},
    {" CMD", 0x800, "Trace channel commands"},
    {" BD", 0x400, "Trace buffer descriptor handling"},
    {" POL", 0x200, "Trace buffer pool handling"},
    {" TMR", 0x100, "Trace timer expiries"},
    {" MNG", 0x80, "Trace management messages"},
    {" DMA", 0x40, "Trace DMA transfers"},
    {"rsvd", 0x3F, nullptr},
};

// First half of the 32 interrupt sources, one bit each, with source 0 at 0x8000. The same table
// decodes the driver's interrupt trace mask and the pending, mask and in-service words, so a
// source has one position in all of them. The reserved bit 0x8 keeps its entry, which leaves the
// 16 masks without a gap.
constexpr BIT Bcimr1[] = {
    {" PC0", 0x8000, "Port C line 0"},
    {"SCC1", 0x4000, "Serial communication controller 1"},
    {"SCC2", 0x2000, "Serial communication controller 2"},
    {"SCC3", 0x1000, "Serial communication controller 3"},
    {"SCC4", 0x800, "Serial communication controller 4"},
    {" PC1", 0x400, "Port C line 1"},
    {" TM1", 0x200, "Timer 1"},
    {" PC2", 0x100, "Port C line 2"},
    {" PC3", 0x80, "Port C line 3"},
    {"SDMA", 0x40, "SDMA channel bus error"},
    {"IDM1", 0x20, "IDMA channel 1"},
    {"IDM2", 0x10, "IDMA channel 2"},
    {"rsvd", 0x8, nullptr},
    {" TM2", 0x4, "Timer 2"},
    {" RTT", 0x2, "RISC timer table"},
    {" PIP", 0x1, "Parallel interface port"},
};

// Second half of the interrupt sources, numbered 16 to 31. It belongs to the word at the higher
// offset: in the driver work area that is 0x1C, next to the 0-15 half at 0x1A.
constexpr BIT Bcimr2[] = {
    {" PC4", 0x8000, "Port C line 4"},
    {" PC5", 0x4000, "Port C line 5"},
    {"rsvd", 0x2000, nullptr},
    {" TM3", 0x1000, "Timer 3"},
    {" PC6", 0x800, "Port C line 6"},
    {" PC7", 0x400, "Port C line 7"},
    {" PC8", 0x200, "Port C line 8"},
    {"rsvd", 0x100, nullptr},
    {" TM4", 0x80, "Timer 4"},
    {" PC9", 0x40, "Port C line 9"},
    {" SPI", 0x20, "Serial peripheral interface"},
    {"SMC1", 0x10, "Serial management controller 1"},
    {"SMC2", 0x8, "Serial management controller 2"},
    {"PC10", 0x4, "Port C line 10"},
    {"PC11", 0x2, "Port C line 11"},
    {"rsvd", 0x1, nullptr},
};

// The four control characters are single bytes at 0x14 to 0x17, which brings trace mask back to an
// even offset at 0x18. The two interrupt trace words together form one 32-bit source mask and need
// different bit tables.
constexpr FIELD Fdriver_bss[] = {
    fld("ROM address\t", 2, 0, 0x0, 4),
    fld("max childs\t", 3, 0, 0x4, 4),
    fld("flags\t", 4, 0, 0x8, 2),
    fld("num timers\t", 5, 0, 0xA, 2),
    fld("timer table\t", 6, 0, 0xC, 4),
    fld("conf0 table\t", 7, 0, 0x10, 4),
    fld("SOH char\t", 8, 0, 0x14, 1),
    fld("STX char\t", 9, 0, 0x15, 1),
    fld("EOT char\t", 10, 0, 0x16, 1),
    fld("ETX char\t", 11, 0, 0x17, 1),
    fld_bits("trace mask", 12, 0, 0x18, 2, Btrace),
    fld_bits("intr trace(0-15) ", 15, 0, 0x1A, 2, Bcimr1),
    fld_bits("intr trace(16-31)", 2, 40, 0x1C, 2, Bcimr2),
};

constexpr STRUCTURE Sdriver_bss{"Driver Global Work Area", 13, Fdriver_bss};

// The keys go up in steps of 16, so the mode is in the upper four bits of the byte: 32 is 0x20,
// BISYNC. A value with low bits set, such as 33, has no entry. The names are padded to 6
// characters.
constexpr TRANSLATION Tdr_states[] = {
    {0, "HDLC  "},
    {16, "UART  "},
    {32, "BISYNC"},
    {48, "  ENET"},
    {64, "DMA_SN"},
    {80, "DMA_CH"},
    {96, "SPI   "},
};

// Single-bit flags from 0x8000 down to 0x80, with the low seven bits reserved: 0xC200 reads as
// configured, active and tracing on.
constexpr BIT Bdr_flg[] = {
    {" CFG", 0x8000, "Channel configured"},
    {" ACT", 0x4000, "Channel active"},
    {" TXS", 0x2000, "Transmitter stopped"},
    {" RXS", 0x1000, "Receiver stopped"},
    {" LPB", 0x800, "Internal loopback"},
    {" ECH", 0x400, "Echo mode"},
    {" TRC", 0x200, "Tracing on"},
    {" POL", 0x100, "Receive buffer pool in use"},
    {" MUL", 0x80, "Multicast addresses enabled"},
    {"rsvd", 0x7F, nullptr},
};

// Default event layout, used until another one is attached. It decodes the event and mask
// registers of the four SCCs and the tracing word of the channel driver. Other protocols give some
// of these bits another meaning: 0x8 is a received frame here but a control character in Buintr.
constexpr BIT Bhintr[] = {
    {" GLr", 0x1000, "Glitch on Rx"},
    {" GLt", 0x800, "Glitch on Tx"},
    {" DCC", 0x400, "DPLL CD changed"},
    {" FLG", 0x200, "Flag status"},
    {" IDL", 0x100, "IDLE sequence status changed"},
    {" GRA", 0x80, "Graceful stop complete"},
    {"rsvd", 0x60, nullptr},
    {" TXE", 0x10, "Tx error"},
    {" RXF", 0x8, "Rx frame"},
    {" BSY", 0x4, "Busy condition"},
    {" TXB", 0x2, "Tx buffer"},
    {" RXB", 0x1, "Rx buffer"},
};

// Built-in contents of the channel record, 110 bytes packed from 0x0 to 0x6D. Of the 42 entries,
// tracing at 0x60 is the one alternate-table field, since its bits follow the event layout of the
// channel's protocol. BDlast starts three rows below BDfst and mflags six rows below tracing, so
// check the rows as well as the offsets when a field is added.
constexpr std::array<FIELD, 42> Fdriver_child_init{{
    fld("key  ", 2, 0, 0x0, 2),
    fld_names("state", 3, 0, 0x2, 1, Tdr_states),
    fld("channel", 4, 0, 0x3, 2),
    fld_bits("flags", 5, 0, 0x5, 2, Bdr_flg),
    fld_names("upper", 8, 0, 0x7, 1, Tmodules),
    fld_names("lower", 9, 0, 0x8, 1, Tmodules),
    fld("layer", 10, 0, 0x9, 1),
    fld("rxerr", 11, 0, 0xA, 2),
    fld("txcount", 12, 0, 0xC, 4),
    fld("rxcount", 13, 0, 0x10, 4),
    fld("tx errs", 14, 0, 0x14, 4),
    fld("rx errs", 15, 0, 0x18, 4),
    fld("vexil", 16, 0, 0x1C, 4),
    fld("pram", 17, 0, 0x20, 4),
    fld("regs", 18, 0, 0x24, 4),
    fld("tsize", 19, 0, 0x28, 1),
    fld("tfree", 20, 0, 0x29, 1),
    fld("rsize", 2, 20, 0x2A, 1),
    fld("rfree", 3, 20, 0x2B, 1),
    fld("rblen", 4, 20, 0x2C, 2),
    fld("poolcnt", 10, 20, 0x2E, 1),
    fld("minp", 11, 20, 0x2F, 1),
    fld("fr long", 12, 20, 0x30, 2),
    fld("conf_q", 13, 20, 0x32, 4),
    fld("tx_q", 14, 20, 0x36, 4),
    fld("req_q", 15, 20, 0x3A, 4),
    fld("rx_q", 16, 20, 0x3E, 4),
    fld("pool_q", 17, 20, 0x42, 4),
    fld("rtp_q", 18, 20, 0x46, 4),
    fld("tx BD", 19, 20, 0x4A, 4),
    fld("conf BD", 20, 20, 0x4E, 4),
    fld("rx BD", 2, 40, 0x52, 4),
    fld("pool BD", 3, 40, 0x56, 4),
    fld("BDfst", 4, 40, 0x5A, 2),
    fld("BDlast", 7, 40, 0x5C, 2),
    fld("BDrx", 8, 40, 0x5E, 2),
    fld_alt("tracing", 9, 40, 0x60, 2, Bhintr),
    fld("mflags", 15, 40, 0x62, 2),
    fld("maxind", 16, 40, 0x64, 1),
    fld("maxgrp", 17, 40, 0x65, 1),
    fld("ind_addrs", 18, 40, 0x66, 4),
    fld("grp_addrs", 19, 40, 0x6A, 4),
}};
// Writable copy that the viewer's STRUCTURE uses. constinit makes the copy part of static
// initialization, so the table is complete before dynamic initializers run, and no start-up order
// between source files matters. The type repeats the length 42, so a longer initial table does not
// compile until this line is changed too.
static constinit std::array<FIELD, 42> Fdriver_child = Fdriver_child_init;

// Holds the address of the live array, not of the initial one; pointing it at Fdriver_child_init
// would make attached layouts invisible. The constant pointer is possible because the array has
// static storage, even though its contents change.
constexpr STRUCTURE Sdriver_child{"Channel Driver", 42, Fdriver_child.data()};

// Frame header, then seven groups of flg, hoff, boff and nextf, one group per row from 8 to 14. A
// group is 8 bytes long, so group n starts at 0x1E + 8 * n: group 3 is at 0x36, and after group 6
// the next free offset is 0x56. From there on the fields are text: 32 hex digits stand for the
// same number of bytes as 16 ASCII characters. The labels repeat between groups, so a label alone
// does not identify a field.
constexpr FIELD Ftxframe[] = {
    fld("typ", 2, 0, 0x0, 2),
    fld("id", 2, 25, 0x2, 2),
    fld("src", 2, 49, 0x4, 1),
    fld("dst", 3, 0, 0x5, 1),
    fld("rsp", 3, 25, 0x6, 2),
    fld("cls", 3, 49, 0x8, 1),
    fld("sta", 4, 0, 0x9, 1),
    fld("err", 4, 25, 0xA, 4),
    fld("nxt", 4, 49, 0xE, 4),
    fld("buf", 5, 0, 0x12, 4),
    fld("hdr", 5, 25, 0x16, 4),
    fld("bsize", 6, 0, 0x1A, 2),
    fld("hsize", 6, 25, 0x1C, 2),
    fld("flg", 8, 0, 0x1E, 1),
    fld("hoff", 8, 14, 0x1F, 1),
    fld("boff", 8, 30, 0x20, 2),
    fld("nextf", 8, 52, 0x22, 4),
    fld("flg", 9, 0, 0x26, 1),
    fld("hoff", 9, 14, 0x27, 1),
    fld("boff", 9, 30, 0x28, 2),
    fld("nextf", 9, 52, 0x2A, 4),
    fld("flg", 10, 0, 0x2E, 1),
    fld("hoff", 10, 14, 0x2F, 1),
    fld("boff", 10, 30, 0x30, 2),
    fld("nextf", 10, 52, 0x32, 4),
    fld("flg", 11, 0, 0x36, 1),
    fld("hoff", 11, 14, 0x37, 1),
    fld("boff", 11, 30, 0x38, 2),
    fld("nextf", 11, 52, 0x3A, 4),
    fld("flg", 12, 0, 0x3E, 1),
    fld("hoff", 12, 14, 0x3F, 1),
    fld("boff", 12, 30, 0x40, 2),
    fld("nextf", 12, 52, 0x42, 4),
    fld("flg", 13, 0, 0x46, 1),
    fld("hoff", 13, 14, 0x47, 1),
    fld("boff", 13, 30, 0x48, 2),
    fld("nextf", 13, 52, 0x4A, 4),
    fld("flg", 14, 0, 0x4E, 1),
    fld("hoff", 14, 14, 0x4F, 1),
    fld("boff", 14, 30, 0x50, 2),
    fld("nextf", 14, 52, 0x52, 4),
    fld_ro("header(hex)", 15, 0, 0x56, 32),
    fld_ro("header(ascii)", 16, 0, 0x76, 16),
    fld_ro("data(hex)", 17, 0, 0x86, 32),
    fld_ro("data(ascii)", 18, 0, 0xA6, 16),
    fld_ro("frame number", 19, 0, 0xB6, 9),
};

// Counts all 46 entries, including the closing frame number at 0xB6. The shorter variant below
// uses the same field table with a smaller count.
constexpr STRUCTURE Stxframeg{"Transmit frame", 46, Ftxframe};

// The first nine fields, up to offset 0x11, have the same layout as in the transmit frame, though
// some labels are spelled differently; from 0x12 on the records differ. The real header ends at
// 0x1F, and the text fields start at 0x20.
constexpr FIELD Frxframe[] = {
    fld("type", 2, 0, 0x0, 2),
    fld("id", 3, 0, 0x2, 2),
    fld("src", 4, 0, 0x4, 1),
    fld("dst", 5, 0, 0x5, 1),
    fld("rsp", 6, 0, 0x6, 2),
    fld("class", 7, 0, 0x8, 1),
    fld("status", 8, 0, 0x9, 1),
    fld("err", 9, 0, 0xA, 4),
    fld("next", 10, 0, 0xE, 4),
    fld("flags", 11, 0, 0x12, 1),
    fld("boff", 12, 0, 0x13, 1),
    fld("flen", 13, 0, 0x14, 2),
    fld("blen", 14, 0, 0x16, 2),
    fld("buf", 15, 0, 0x18, 4),
    fld("nextb", 16, 0, 0x1C, 4),
    fld_ro("data(hex)", 17, 0, 0x20, 32),
    fld_ro("data(ascii)", 18, 0, 0x40, 16),
    fld_ro("frame number", 19, 0, 0x50, 9),
};

constexpr STRUCTURE Srxframeg{"Receive frame", 18, Frxframe};

// Same table as Stxframeg with one field less: the count of 45 stops before "frame number". This
// works because that field is the last entry, so anything appended to Ftxframe must go before it,
// and the counts of both structures must then rise.
constexpr STRUCTURE Stxframeg2{"Transmit frame", 45, Ftxframe};

// Leaves out the trailing frame number in the same way: 17 of the 18 entries of Frxframe.
constexpr STRUCTURE Srxframeg2{"Receive frame", 17, Frxframe};

// Three groups are numbers, not flags: IPL has three bits, ARB two and IARB four. 0x0E05 therefore
// reads as priority level 7 and arbitration number 5.
constexpr BIT Bccr[] = {
    {" RST", 0x8000, "Software reset of the channel"},
    {"rsvd", 0x7000, nullptr},
    {" IPL", 0xE00, "Interrupt priority level"},
    {" ARB", 0x180, "Bus arbitration priority"},
    {" SPD", 0x40, "Bus release on request"},
    {"rsvd", 0x30, nullptr},
    {" IARB", 0xF, "Interrupt arbitration number"},
};

// The numbers in the notes are values of the group moved down to bit 0, not raw masks. Example:
// 0x0351 has REQ 0 (internal), SAPI and DAPI set so both pointers step, SSIZ 0x40 and DSIZ 0x10,
// which are both 1 for byte size, and STR set to start the operation.
constexpr BIT Bcmr[] = {
    {"rsvd", 0x8000, nullptr},
    {" SRM", 0x4000, "Start on request, memory to device"},
    {" ECO", 0x2000, "External control option"},
    {" OPS", 0x1000, "Output bus size"},
    {" REQ", 0xC00, "Request generation: 0=int 1=lim 2=ext"},
    {" SAPI", 0x200, "Source address pointer increment"},
    {" DAPI", 0x100, "Destination address pointer increment"},
    {" SSIZ", 0xC0, "Source size: 1=byte 2=word 3=long"},
    {" DSIZ", 0x30, "Destination size: 1=byte 2=word 3=long"},
    {" BT", 0xC, "Bus bandwidth limit"},
    {" RST", 0x2, "Channel reset"},
    {" STR", 0x1, "Start operation"},
};

// Two 3-bit codes that are not aligned to hex digits on the destination side: 0x5A holds source
// code 5 and, from 0xA shifted down by one, destination code 5.
constexpr BIT Bdma_fc[] = {
    {"rsvd", 0x80, nullptr},
    {" SFC", 0x70, "Source function code"},
    {" DFC", 0xE, "Destination function code"},
    {"rsvd", 0x1, nullptr},
};

// Serves both cmar and csr in the two DMA field tables, as the mask and the status byte use the
// same bit positions. A bit renamed here changes on both lines.
constexpr BIT Bcsr[] = {
    {"rsvd", 0x80, nullptr},
    {" DONE", 0x40, "Transfer done"},
    {" BES", 0x20, "Bus error on source"},
    {" BED", 0x10, "Bus error on destination"},
    {" BRKP", 0x8, "Breakpoint"},
    {"rsvd", 0x7, nullptr},
};

// The first channel's record starts with iccr, which moves the rest up by two bytes against
// Fdma2_regs: cmr is at 0x2 here and at 0x0 there. The record is 19 bytes long.
constexpr FIELD Fdma1_regs[] = {
    fld_bits("iccr", 2, 0, 0x0, 2, Bccr),
    fld_bits("cmr", 5, 0, 0x2, 2, Bcmr),
    fld("sapr", 9, 0, 0x4, 4),
    fld("dapr", 10, 0, 0x8, 4),
    fld("bcr", 11, 0, 0xC, 4),
    fld_bits("fcr", 12, 0, 0x10, 1, Bdma_fc),
    fld_bits("cmar", 14, 0, 0x11, 1, Bcsr),
    fld_bits("csr", 16, 0, 0x12, 1, Bcsr),
};

constexpr STRUCTURE Sdma1_regs{"DMA registers", 8, Fdma1_regs};

// No iccr entry, hence seven fields and 17 bytes. A record of one DMA channel must not be decoded
// with the table of the other, although both screens carry the same title.
constexpr FIELD Fdma2_regs[] = {
    fld_bits("cmr", 2, 0, 0x0, 2, Bcmr),
    fld("sapr", 6, 0, 0x2, 4),
    fld("dapr", 7, 0, 0x6, 4),
    fld("bcr", 8, 0, 0xA, 4),
    fld_bits("fcr", 9, 0, 0xE, 1, Bdma_fc),
    fld_bits("cmar", 11, 0, 0xF, 1, Bcsr),
    fld_bits("csr", 13, 0, 0x10, 1, Bcsr),
};

constexpr STRUCTURE Sdma2_regs{"DMA registers", 7, Fdma2_regs};

// Full 32-bit layout. In 0x18820000 the top byte gives refresh count 24, 0x800000 enables refresh,
// and DPS is 0x20000, which is 2 after shifting and so means a 16-bit port.
constexpr BIT Bmemc_gmr[] = {
    {" RCNT", 0xFF000000, "Refresh count"},
    {" RFEN", 0x800000, "Refresh enable"},
    {" RCYC", 0x600000, "Refresh cycle length"},
    {" PGS", 0x1C0000, "DRAM page size"},
    {" DPS", 0x30000, "DRAM port size: 0=32 1=8 2=16 bits"},
    {" WBT40", 0x8000, "Wait between 040 transfers"},
    {" WBTQ", 0x4000, "Wait between transfers"},
    {" SYNC", 0x2000, "Synchronous external access"},
    {" EMWS", 0x1000, "External master wait state"},
    {" OPAR", 0x800, "Odd parity"},
    {" PBEE", 0x400, "Parity bus error enable"},
    {" TSS", 0x200, "TEA sampling"},
    {" TSS40", 0x100, "TEA sampling for 040 masters"},
    {"rsvd", 0xFF, nullptr},
};

// PER is shown as one 4-bit group with a bit for each of the banks 0 to 3, so more than one bank
// can be flagged in the same value.
constexpr BIT Bmemc_stat[] = {
    {" PER", 0xF000, "Parity error in bank 0-3"},
    {"rsvd", 0xF00, nullptr},
    {" WPER", 0x80, "Write protect error"},
    {"rsvd", 0x7F, nullptr},
};

// BA is the upper part of the address itself, so it can be read without shifting: 0x00400009 is
// base 0x00400000 with write protect and the valid bit set. The lowest address bit in the group is
// 0x2000, so bases step by 8 KB.
constexpr BIT Bmemc_br[] = {
    {" BA", 0xFFFFE000, "Base address"},
    {" FC", 0x1E00, "Function code"},
    {" TRLXQ", 0x100, "Relax timing"},
    {" BACK40", 0x80, "Burst acknowledge to 040"},
    {" CSNT40", 0x40, "Chip select negate timing"},
    {" CSNTQ", 0x20, "Chip select negate timing, core"},
    {" PAREN", 0x10, "Parity enable"},
    {" WP", 0x8, "Write protect"},
    {"rsvd", 0x6, nullptr},
    {" V", 0x1, "Valid bit"},
};

// AM ends at the same bit 0x2000 as BA in the base register, and FCM has the same mask as FC
// there, so each mask bit stands above or below the bit it applies to. AM reaches up to bit 24,
// and the address bits above it are taken by TCYC and the reserved group.
constexpr BIT Bmemc_or[] = {
    {" TCYC", 0xF0000000, "Cycle length in clocks"},
    {"rsvd", 0xE000000, nullptr},
    {" AM", 0x1FFE000, "Address mask"},
    {" FCM", 0x1E00, "Function code mask"},
    {" BCYC", 0x180, "Burst cycle length"},
    {"rsvd", 0x40, nullptr},
    {" PGME", 0x20, "Page mode enable"},
    {" SPS", 0x18, "Slave port size"},
    {" DSSEL", 0x4, "DRAM/SRAM select"},
    {" SETUP", 0x2, "Address to chip select setup"},
    {" SCEN", 0x1, "Slave cache enable"},
};

// The controller is split over three screens, because each 32-bit register with its bit groups
// takes about three rows and the rows end at 19. This one has the global registers and banks 0 and
// 1. The 2-byte status register puts the bank registers at offsets that are not multiples of 4.
constexpr FIELD Fmemc_regs1[] = {
    fld_bits("memc_gmr", 2, 0, 0x0, 4, Bmemc_gmr),
    fld_bits("memc_mstat", 7, 0, 0x4, 2, Bmemc_stat),
    fld_bits("memc_br0", 10, 0, 0x6, 4, Bmemc_br),
    fld_bits("memc_or0", 13, 0, 0xA, 4, Bmemc_or),
    fld_bits("memc_br1", 16, 0, 0xE, 4, Bmemc_br),
    fld_bits("memc_or1", 2, 40, 0x12, 4, Bmemc_or),
};

constexpr STRUCTURE Smemc_regs1{"Memory Controller registers", 6, Fmemc_regs1};

// Banks 2 to 4, 8 bytes per bank with the base register first. Offsets start at 0 again, so this
// needs a record of its own, not a pointer to the start of the one used by Fmemc_regs1.
constexpr FIELD Fmemc_regs2[] = {
    fld_bits("memc_br2", 2, 0, 0x0, 4, Bmemc_br),
    fld_bits("memc_or2", 5, 0, 0x4, 4, Bmemc_or),
    fld_bits("memc_br3", 8, 0, 0x8, 4, Bmemc_br),
    fld_bits("memc_or3", 11, 0, 0xC, 4, Bmemc_or),
    fld_bits("memc_br4", 14, 0, 0x10, 4, Bmemc_br),
    fld_bits("memc_or4", 17, 0, 0x14, 4, Bmemc_or),
};

constexpr STRUCTURE Smemc_regs2{"Memory Controller registers", 6, Fmemc_regs2};

// Banks 5 to 7 in the layout of Fmemc_regs2: bank 6 has its base register at 0x8 and its option
// register at 0xC.
constexpr FIELD Fmemc_regs3[] = {
    fld_bits("memc_br5", 2, 0, 0x0, 4, Bmemc_br),
    fld_bits("memc_or5", 5, 0, 0x4, 4, Bmemc_or),
    fld_bits("memc_br6", 8, 0, 0x8, 4, Bmemc_br),
    fld_bits("memc_or6", 11, 0, 0xC, 4, Bmemc_or),
    fld_bits("memc_br7", 14, 0, 0x10, 4, Bmemc_br),
    fld_bits("memc_or7", 17, 0, 0x14, 4, Bmemc_or),
};

constexpr STRUCTURE Smemc_regs3{"Memory Controller registers", 6, Fmemc_regs3};

// Carrier detect and clear to send of the four channels take one hex digit each, with channel 1 at
// the lowest bit: 0x110 selects CD1 and CTS1.
constexpr BIT Bpcodr[] = {
    {"rsvd", 0xF000, nullptr},
    {" CD4", 0x800, "CD4 line is a carrier detect input"},
    {" CD3", 0x400, "CD3 line is a carrier detect input"},
    {" CD2", 0x200, "CD2 line is a carrier detect input"},
    {" CD1", 0x100, "CD1 line is a carrier detect input"},
    {"CTS4", 0x80, "CTS4 line is a clear to send input"},
    {"CTS3", 0x40, "CTS3 line is a clear to send input"},
    {"CTS2", 0x20, "CTS2 line is a clear to send input"},
    {"CTS1", 0x10, "CTS1 line is a clear to send input"},
    {"rsvd", 0xF, nullptr},
};

constexpr BIT Bpcmr[] = {
    {"rsvd", 0xF000, nullptr},
    {"PC11", 0x800, "Interrupt on falling edge only"},
    {"PC10", 0x400, "Interrupt on falling edge only"},
    {" PC9", 0x200, "Interrupt on falling edge only"},
    {" PC8", 0x100, "Interrupt on falling edge only"},
    {" PC7", 0x80, "Interrupt on falling edge only"},
    {" PC6", 0x40, "Interrupt on falling edge only"},
    {" PC5", 0x20, "Interrupt on falling edge only"},
    {" PC4", 0x10, "Interrupt on falling edge only"},
    {" PC3", 0x8, "Interrupt on falling edge only"},
    {" PC2", 0x4, "Interrupt on falling edge only"},
    {" PC1", 0x2, "Interrupt on falling edge only"},
    {" PC0", 0x1, "Interrupt on falling edge only"},
};

// Nine words, 18 bytes. Only two of them have bit tables; the others are shown as plain values, so
// a port line has to be worked out from its bit by hand. Rows 9 to 11 are left for the groups of
// pcso.
constexpr FIELD Fpio_regs[] = {
    fld("padir", 2, 0, 0x0, 2),
    fld("papar", 3, 0, 0x2, 2),
    fld("paodr", 4, 0, 0x4, 2),
    fld("padat", 5, 0, 0x6, 2),
    fld("pcdir", 6, 0, 0x8, 2),
    fld("pcpar", 7, 0, 0xA, 2),
    fld_bits("pcso ", 8, 0, 0xC, 2, Bpcodr),
    fld("pcdat", 12, 0, 0xE, 2),
    fld_bits("pcint", 13, 0, 0x10, 2, Bpcmr),
};

constexpr STRUCTURE Spio_regs{"Parallel I/O registers", 9, Fpio_regs};

// The four priority positions are 2-bit numbers, with d in the highest pair. Example: 0x00E49F80
// has 3, 2, 1 and 0 for positions d, c, b and a, request level 4, highest source 0x1F and vector
// base 4.
constexpr BIT Bcicr[] = {
    {"rsvd", 0xFF000000, nullptr},
    {" SCdP", 0xC00000, "SCC occupying priority position d"},
    {" SCcP", 0x300000, "SCC occupying priority position c"},
    {" SCbP", 0xC0000, "SCC occupying priority position b"},
    {" SCaP", 0x30000, "SCC occupying priority position a"},
    {" IRL", 0xE000, "Interrupt request level"},
    {" HP", 0x1F00, "Highest priority source"},
    {" VBA", 0xE0, "Vector base address"},
    {"rsvd", 0x1E, nullptr},
    {" SPS", 0x1, "Spread priority scheme"},
};

// The pending register is 32 bits wide but is entered as two words, because its halves name
// different sources: Bcimr1 for the word at 0x4 and Bcimr2 for the word at 0x6.
constexpr FIELD Fintr_regs1[] = {
    fld_bits("cicr", 2, 0, 0x0, 4, Bcicr),
    fld_bits("cipr(0-15) ", 7, 0, 0x4, 2, Bcimr1),
    fld_bits("cipr(16-31)", 11, 0, 0x6, 2, Bcimr2),
};

constexpr STRUCTURE Sintr_regs1{"Interrupt Controller registers", 3, Fintr_regs1};

// Mask and in-service registers, split in halves like cipr. An interrupt source can be compared
// across the words at 0x0 and 0x4, or at 0x2 and 0x6, by the same bit.
constexpr FIELD Fintr_regs2[] = {
    fld_bits("cimr(0-15) ", 2, 0, 0x0, 2, Bcimr1),
    fld_bits("cimr(16-31)", 6, 0, 0x2, 2, Bcimr2),
    fld_bits("cisr(0-15) ", 10, 0, 0x4, 2, Bcimr1),
    fld_bits("cisr(16-31)", 14, 0, 0x6, 2, Bcimr2),
};

constexpr STRUCTURE Sintr_regs2{"Interrupt Controller registers", 4, Fintr_regs2};

// One hex digit per timer, timer 4 highest. Within a digit the bits are reset 1, stop 2 and freeze
// 4, so the reset bit of timer 3 is 0x100. Bit 8 of a digit concerns a pair or a pin instead:
// cascade in the digits of timers 4 and 2, gate mode in those of timers 3 and 1.
constexpr BIT Btgcr[] = {
    {" CAS4", 0x8000, "Cascade timers 3 and 4"},
    {" FRZ4", 0x4000, "Freeze timer 4"},
    {" STP4", 0x2000, "Stop timer 4"},
    {" RST4", 0x1000, "Reset timer 4"},
    {" GM2", 0x800, "Gate mode for pin 2"},
    {" FRZ3", 0x400, "Freeze timer 3"},
    {" STP3", 0x200, "Stop timer 3"},
    {" RST3", 0x100, "Reset timer 3"},
    {" CAS2", 0x80, "Cascade timers 1 and 2"},
    {" FRZ2", 0x40, "Freeze timer 2"},
    {" STP2", 0x20, "Stop timer 2"},
    {" RST2", 0x10, "Reset timer 2"},
    {" GM1", 0x8, "Gate mode for pin 1"},
    {" FRZ1", 0x4, "Freeze timer 1"},
    {" STP1", 0x2, "Stop timer 1"},
    {" RST1", 0x1, "Reset timer 1"},
};

// Used by the mode registers of the four timers. Example: 0xFF1C has prescaler value 255, the
// reference interrupt and FRR set, and ICLK 0x4, which is 2 after shifting and selects clk/16.
constexpr BIT Btmr[] = {
    {" PS", 0xFF00, "Prescaler value"},
    {" CE", 0xC0, "Capture edge: 1=rising 2=falling 3=any"},
    {" OM", 0x20, "Output mode: 0=pulse 1=toggle"},
    {" ORI", 0x10, "Output reference interrupt enable"},
    {" FRR", 0x8, "Free run / restart"},
    {" ICLK", 0x6, "Clock source: 1=clk 2=clk/16 3=TIN"},
    {" GE", 0x1, "Gate enable"},
};

// The registers of a timer pair are interleaved by kind, so the values of timer 1 are at 0x2, 0x6,
// 0xA and 0xE. The screen closes with the mode register of timer 3, whose other registers are in
// Ftimer_regs2.
constexpr FIELD Ftimer_regs1[] = {
    fld_bits("tgcr", 2, 0, 0x0, 2, Btgcr),
    fld_bits("tmr1", 6, 0, 0x2, 2, Btmr),
    fld_bits("tmr2", 9, 0, 0x4, 2, Btmr),
    fld("trr1", 12, 0, 0x6, 2),
    fld("trr2", 13, 0, 0x8, 2),
    fld("tcr1", 14, 0, 0xA, 2),
    fld("tcr2", 15, 0, 0xC, 2),
    fld("tcn1", 16, 0, 0xE, 2),
    fld("tcn2", 17, 0, 0x10, 2),
    fld_bits("tmr3", 18, 0, 0x12, 2, Btmr),
};

constexpr STRUCTURE Stimer_regs1{"Timer registers", 10, Ftimer_regs1};

constexpr BIT Bter[] = {
    {"rsvd", 0xFC, nullptr},
    {" REF", 0x2, "Output reference event"},
    {" CAP", 0x1, "Capture event"},
};

// Continues with timer 4's mode and the remaining registers of timers 3 and 4. The event bytes of
// the four timers come last, at 0xE to 0x11; they are one byte each, while the other fields are
// words.
constexpr FIELD Ftimer_regs2[] = {
    fld_bits("tmr4", 2, 0, 0x0, 2, Btmr),
    fld("trr3", 5, 0, 0x2, 2),
    fld("trr4", 6, 0, 0x4, 2),
    fld("tcr3", 7, 0, 0x6, 2),
    fld("tcr4", 8, 0, 0x8, 2),
    fld("tcn3", 9, 0, 0xA, 2),
    fld("tcn4", 10, 0, 0xC, 2),
    fld_bits("ter1", 11, 0, 0xE, 1, Bter),
    fld_bits("ter2", 12, 0, 0xF, 1, Bter),
    fld_bits("ter3", 13, 0, 0x10, 1, Bter),
    fld_bits("ter4", 14, 0, 0x11, 1, Bter),
};

constexpr STRUCTURE Stimer_regs2{"Timer registers", 11, Ftimer_regs2};

// Low half of the 64-bit general mode. MODE notes give the raw 4-bit value, and ENR and ENT are
// separate, so one direction can run alone. Example: 0x74 is UART with receiver and transmitter
// enabled and DIAG 1, loopback.
constexpr BIT Bgsmra[] = {
    {"rsvd", 0x80000000, nullptr},
    {" EDGE", 0x60000000, "Clock edge for DPLL adjustment"},
    {" TCI", 0x10000000, "Transmit clock invert"},
    {" TSNC", 0xC000000, "Transmit sense"},
    {" RINV", 0x2000000, "DPLL receive input invert"},
    {" TINV", 0x1000000, "DPLL transmit input invert"},
    {" TPL", 0xE00000, "Transmit preamble length"},
    {" TPP", 0x180000, "Transmit preamble pattern"},
    {" TEND", 0x40000, "Transmitter frame ending"},
    {" TDCR", 0x30000, "Transmit DPLL clock rate"},
    {" RDCR", 0xC000, "Receive DPLL clock rate"},
    {" RENC", 0x3800, "Receiver decoding method"},
    {" TENC", 0x700, "Transmitter encoding method"},
    {" DIAG", 0xC0, "0=normal 1=loopback 2=echo 3=both"},
    {" ENR", 0x20, "Enable receive"},
    {" ENT", 0x10, "Enable transmit"},
    {" MODE", 0xF, "0=HDLC 4=UART 8=BISYNC 12=ETHERNET"},
};

// Transparent operation is set here with one bit per direction, TRX and TTX; it does not appear
// among the MODE values noted in Bgsmra. Both words are therefore needed to tell how a channel
// runs.
constexpr BIT Bgsmrb[] = {
    {"rsvd", 0xFE000000, nullptr},
    {" GDE", 0x10000, "Glitch detect enable"},
    {" TCRC", 0xC000, "Transparent CRC"},
    {" REVD", 0x2000, "Reverse data"},
    {" TRX", 0x1000, "Transparent receiver"},
    {" TTX", 0x800, "Transparent transmitter"},
    {" CDP", 0x400, "CD pulse"},
    {" CTSP", 0x200, "CTS pulse"},
    {" CDS", 0x100, "CD sampling"},
    {" CTSS", 0x80, "CTS sampling"},
    {" TFL", 0x40, "Transmit FIFO length"},
    {" RFW", 0x20, "Rx FIFO width"},
    {" TXSY", 0x10, "Transmitter synchronized to receiver"},
    {" SYNL", 0xC, "Sync length"},
    {" RTSM", 0x2, "RTS mode"},
    {" RSYN", 0x1, "Receive sync timing"},
};

// These offsets lie within a larger register block and do not start at 0, so the record base is
// the start of that block. Each SCC has 0x20 bytes: table index n starts at 0x1600 + n * 0x20. The
// names count from 0, the titles from 1, so Fscc0 belongs to SCC1.
constexpr FIELD Fscc0_regs1[] = {
    fld_bits("gsmr_l", 2, 0, 0x1600, 4, Bgsmra),
    fld_bits("gsmr_h", 8, 0, 0x1604, 4, Bgsmrb),
};

constexpr STRUCTURE Sscc0_regs1{"SCC1 registers", 2, Fscc0_regs1};

// Default protocol mode layout for psmr. NOF and CRC are numbers: 0x0800 is CRC 2, the 32-bit CRC.
// UART, Ethernet and BISYNC use the same 16 bits in other ways and have their own tables further
// down.
constexpr BIT Bhmode[] = {
    {" NOF", 0xF000, "Number of flags"},
    {" CRC", 0xC00, "0= 16-bit hdlc, 1= 16-bit bisync, 2= 32-bit CRC"},
    {" RTE", 0x200, "Retransmit enable"},
    {"rsvd", 0x100, ""},
    {" FSE", 0x80, "Flag sharing enable"},
    {" DRT", 0x40, "Disable receiver while transmitting"},
    {" BUS", 0x20, "HDLC bus mode"},
    {" BRM ", 0x10, "HDLC bus RTS mode"},
    {" MFF", 0x8, "Multiple frames in fifo"},
    {"rsvd", 0x7, nullptr},
};

constexpr BIT BsccsH[] = {
    {"rsvd", 0xFC, nullptr},
    {" CS", 0x2, "Carrier sense (DPLL)"},
    {" ID", 0x1, "Idle status"},
};

// Protocol-dependent half of the SCC registers. The event register and its mask are separate
// entries with the same default table, so a new event layout has to be attached to both, or the
// two lines would name the same bit differently. Offsets have holes, as in the register block: the
// status byte is at 0x1617, not directly behind the mask at 0x1614.
constexpr std::array<FIELD, 6> Fscc0_regs2_init{{
    fld_alt("psmr", 2, 0, 0x1608, 2, Bhmode),
    fld("todr", 6, 0, 0x160C, 2),
    fld(" dsr", 7, 0, 0x160E, 2),
    fld_alt("scce", 8, 0, 0x1610, 2, Bhintr),
    fld_alt("sccm", 12, 0, 0x1614, 2, Bhintr),
    fld_alt("sccs", 16, 0, 0x1617, 1, BsccsH),
}};
// Each SCC has its own live copy, so the four channels can show different protocols without
// disturbing each other.
static constinit std::array<FIELD, 6> Fscc0_regs2 = Fscc0_regs2_init;

constexpr STRUCTURE Sscc0_regs2{"SCC1 registers", 6, Fscc0_regs2.data()};

constexpr FIELD Fscc1_regs1[] = {
    fld_bits("gsmr_l", 2, 0, 0x1620, 4, Bgsmra),
    fld_bits("gsmr_h", 8, 0, 0x1624, 4, Bgsmrb),
};

constexpr STRUCTURE Sscc1_regs1{"SCC2 registers", 2, Fscc1_regs1};

// Same six fields as for the first SCC, 0x20 higher: psmr is at 0x1608 + 0x20 = 0x1628. Keep the
// entry order equal in the four tables, so that one index means the same register for any SCC.
constexpr std::array<FIELD, 6> Fscc1_regs2_init{{
    fld_alt("psmr", 2, 0, 0x1628, 2, Bhmode),
    fld("todr", 6, 0, 0x162C, 2),
    fld(" dsr", 7, 0, 0x162E, 2),
    fld_alt("scce", 8, 0, 0x1630, 2, Bhintr),
    fld_alt("sccm", 12, 0, 0x1634, 2, Bhintr),
    fld_alt("sccs", 16, 0, 0x1637, 1, BsccsH),
}};
static constinit std::array<FIELD, 6> Fscc1_regs2 = Fscc1_regs2_init;

constexpr STRUCTURE Sscc1_regs2{"SCC2 registers", 6, Fscc1_regs2.data()};

constexpr FIELD Fscc2_regs1[] = {
    fld_bits("gsmr_l", 2, 0, 0x1640, 4, Bgsmra),
    fld_bits("gsmr_h", 8, 0, 0x1644, 4, Bgsmrb),
};

constexpr STRUCTURE Sscc2_regs1{"SCC3 registers", 2, Fscc2_regs1};

// Third copy of the layout, 0x40 above the first: scce is at 0x1610 + 0x40 = 0x1650.
constexpr std::array<FIELD, 6> Fscc2_regs2_init{{
    fld_alt("psmr", 2, 0, 0x1648, 2, Bhmode),
    fld("todr", 6, 0, 0x164C, 2),
    fld(" dsr", 7, 0, 0x164E, 2),
    fld_alt("scce", 8, 0, 0x1650, 2, Bhintr),
    fld_alt("sccm", 12, 0, 0x1654, 2, Bhintr),
    fld_alt("sccs", 16, 0, 0x1657, 1, BsccsH),
}};
static constinit std::array<FIELD, 6> Fscc2_regs2 = Fscc2_regs2_init;

constexpr STRUCTURE Sscc2_regs2{"SCC3 registers", 6, Fscc2_regs2.data()};

// Last register block in the series, 0x60 above the first, titled SCC4. Its general mode fields
// are constant, as their meaning does not depend on an attached layout.
constexpr FIELD Fscc3_regs1[] = {
    fld_bits("gsmr_l", 2, 0, 0x1660, 4, Bgsmra),
    fld_bits("gsmr_h", 8, 0, 0x1664, 4, Bgsmrb),
};

constexpr STRUCTURE Sscc3_regs1{"SCC4 registers", 2, Fscc3_regs1};

// The status byte at 0x1677 is the highest offset used for the SCCs, so the record behind these
// tables must reach at least that far.
constexpr std::array<FIELD, 6> Fscc3_regs2_init{{
    fld_alt("psmr", 2, 0, 0x1668, 2, Bhmode),
    fld("todr", 6, 0, 0x166C, 2),
    fld(" dsr", 7, 0, 0x166E, 2),
    fld_alt("scce", 8, 0, 0x1670, 2, Bhintr),
    fld_alt("sccm", 12, 0, 0x1674, 2, Bhintr),
    fld_alt("sccs", 16, 0, 0x1677, 1, BsccsH),
}};
static constinit std::array<FIELD, 6> Fscc3_regs2 = Fscc3_regs2_init;

constexpr STRUCTURE Sscc3_regs2{"SCC4 registers", 6, Fscc3_regs2.data()};

// The first 15 entries, RBASE to TTEMP at 0x0 to 0x27, have the same offsets in the UART,
// Ethernet, SMC UART, SMC transparent, BISYNC and SPI tables; only their screen positions vary.
// The protocol's own part starts after them, here with the CRC fields at 0x28. A change to the
// common part must be repeated in each of those tables. The record is 0x58 bytes long.
constexpr FIELD Fhdlc[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 12, 0, 0x18, 4),
    fld("TPTR", 13, 0, 0x1C, 4),
    fld("TBPTR", 14, 0, 0x20, 2),
    fld("TCOUNT", 15, 0, 0x22, 2),
    fld("TTEMP", 16, 0, 0x24, 4),
    fld("RCRC", 17, 0, 0x28, 4),
    fld("TCRC", 18, 0, 0x2C, 4),
    fld("C_MASK", 19, 0, 0x30, 4),
    fld("C_PRES", 2, 40, 0x34, 4),
    fld("DISFC", 3, 40, 0x38, 2),
    fld("CRCEC", 4, 40, 0x3A, 2),
    fld("ABTSC", 5, 40, 0x3C, 2),
    fld("NMARC", 6, 40, 0x3E, 2),
    fld("RETRC", 7, 40, 0x40, 2),
    fld("MFLR", 8, 40, 0x42, 2),
    fld("MAX_cnt", 9, 40, 0x44, 2),
    fld("RFTHR", 10, 40, 0x46, 2),
    fld("RFCNT", 11, 40, 0x48, 2),
    fld("HMASK", 12, 40, 0x4A, 2),
    fld("HADDR1", 13, 40, 0x4C, 2),
    fld("HADDR2", 14, 40, 0x4E, 2),
    fld("HADDR3", 15, 40, 0x50, 2),
    fld("HADDR4", 16, 40, 0x52, 2),
    fld("TMP", 17, 40, 0x54, 2),
    fld("TMP_MB", 18, 40, 0x56, 2),
};

constexpr STRUCTURE Shdlc{"HDLC parameter ram", 35, Fhdlc};

// RCRC and TCRC follow the common part as for HDLC, and the UART fields start at 0x30. The label
// RTEMP occurs twice, as a long at 0x14 and as a word at 0x44, so tell them apart by offset. The
// eight control characters are words from 0x48, with CntC1 first: number n is at 0x46 + 2 * n.
// Three columns are needed for the 40 fields.
constexpr FIELD Fuart[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 12, 0, 0x18, 4),
    fld("TPTR", 13, 0, 0x1C, 4),
    fld("TBPTR", 14, 0, 0x20, 2),
    fld("TCOUNT", 15, 0, 0x22, 2),
    fld("TTEMP", 2, 26, 0x24, 4),
    fld("RCRC", 3, 26, 0x28, 4),
    fld("TCRC", 4, 26, 0x2C, 4),
    fld("MAX_IDL", 5, 26, 0x30, 2),
    fld("IDLC", 6, 26, 0x32, 2),
    fld("BRKCR", 7, 26, 0x34, 2),
    fld("PAREC", 8, 26, 0x36, 2),
    fld("FRMER", 9, 26, 0x38, 2),
    fld("NOSEC", 10, 26, 0x3A, 2),
    fld("BRKEC", 11, 26, 0x3C, 2),
    fld("BRKLN", 12, 26, 0x3E, 2),
    fld("UADDR1", 13, 26, 0x40, 2),
    fld("UADDR2", 14, 26, 0x42, 2),
    fld("RTEMP", 15, 26, 0x44, 2),
    fld("TOSEQ", 2, 52, 0x46, 2),
    fld("CntC1", 3, 52, 0x48, 2),
    fld("CntC2", 4, 52, 0x4A, 2),
    fld("CntC3", 5, 52, 0x4C, 2),
    fld("CntC4", 6, 52, 0x4E, 2),
    fld("CntC5", 7, 52, 0x50, 2),
    fld("CntC6", 8, 52, 0x52, 2),
    fld("CntC7", 9, 52, 0x54, 2),
    fld("CntC8", 10, 52, 0x56, 2),
    fld("RCCM", 11, 52, 0x58, 2),
    fld("RCCR", 12, 52, 0x5A, 2),
    fld("RLBC", 13, 52, 0x5C, 2),
};

constexpr STRUCTURE Suart{"UART parameter ram", 40, Fuart};

// First part of the Ethernet parameters, 0x60 bytes, filling rows 2 to 19 in both columns. C_PRES
// comes before C_MASK here, while the HDLC table has C_MASK at 0x30, and the error counters are
// longs instead of words. The HDLC entries can therefore not be reused past 0x2F.
constexpr FIELD Fethernet1[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 12, 0, 0x18, 4),
    fld("TPTR", 13, 0, 0x1C, 4),
    fld("TBPTR", 14, 0, 0x20, 2),
    fld("TCOUNT", 15, 0, 0x22, 2),
    fld("TTEMP", 16, 0, 0x24, 4),
    fld("RCRC", 17, 0, 0x28, 4),
    fld("TCRC", 18, 0, 0x2C, 4),
    fld("C_PRES", 19, 0, 0x30, 4),
    fld("C_MASK", 2, 40, 0x34, 4),
    fld("CRCEC", 3, 40, 0x38, 4),
    fld("ALEC", 4, 40, 0x3C, 4),
    fld("DISFC", 5, 40, 0x40, 4),
    fld("PADS", 6, 40, 0x44, 2),
    fld("RET_Lim", 7, 40, 0x46, 2),
    fld("RET_cnt", 8, 40, 0x48, 2),
    fld("MFLR", 9, 40, 0x4A, 2),
    fld("MINFLR", 10, 40, 0x4C, 2),
    fld("MAXD1", 11, 40, 0x4E, 2),
    fld("MAXD2", 12, 40, 0x50, 2),
    fld("MAXD", 13, 40, 0x52, 2),
    fld("DMA_cnt", 14, 40, 0x54, 2),
    fld("MAX_b", 15, 40, 0x56, 2),
    fld("GADDR1", 16, 40, 0x58, 2),
    fld("GADDR2", 17, 40, 0x5A, 2),
    fld("GADDR3", 18, 40, 0x5C, 2),
    fld("GADDR4", 19, 40, 0x5E, 2),
};

constexpr STRUCTURE Sethernet1{"ETHERNET parameter ram", 36, Fethernet1};

// Second part, on a screen of its own because the first one is full. Offsets restart at 0, so the
// record pointer must be moved to this part. A 48-bit station address is shown as three words, H,
// M and L, at 0x12 to 0x16 and again for TADDR at 0x3E to 0x42. The two TBUF blocks are each 18
// bytes long, at 0x0 and 0x20.
constexpr FIELD Fethernet2[] = {
    fld("TBUF0.data0", 2, 0, 0x0, 4),
    fld("TBUF0.data1", 3, 0, 0x4, 4),
    fld("TBUF0.rba0", 4, 0, 0x8, 4),
    fld("TBUF0.crc", 5, 0, 0xC, 4),
    fld("TBUF0.bcnt", 6, 0, 0x10, 2),
    fld("PADDR1.H", 7, 0, 0x12, 2),
    fld("PADDR1.M", 8, 0, 0x14, 2),
    fld("PADDR1.L", 9, 0, 0x16, 2),
    fld("P_Per", 10, 0, 0x18, 2),
    fld("RFBD_ptr", 11, 0, 0x1A, 2),
    fld("TFBD_ptr", 12, 0, 0x1C, 2),
    fld("TLBD_ptr", 13, 0, 0x1E, 2),
    fld("TBUF1.data0", 14, 0, 0x20, 4),
    fld("TBUF1.data1", 2, 40, 0x24, 4),
    fld("TBUF1.rba0", 3, 40, 0x28, 4),
    fld("TBUF1.crc", 4, 40, 0x2C, 4),
    fld("TBUF1.bcnt", 5, 40, 0x30, 2),
    fld("Tx_len", 6, 40, 0x32, 2),
    fld("IADDR1", 7, 40, 0x34, 2),
    fld("IADDR2", 8, 40, 0x36, 2),
    fld("IADDR3", 9, 40, 0x38, 2),
    fld("IADDR4", 10, 40, 0x3A, 2),
    fld("BOFF_CNT", 11, 40, 0x3C, 2),
    fld("TADDR_H", 12, 40, 0x3E, 2),
    fld("TADDR_M", 13, 40, 0x40, 2),
    fld("TADDR_L", 14, 40, 0x42, 2),
};

constexpr STRUCTURE Sethernet2{"ETHERNET parameter ram", 26, Fethernet2};

// No CRC fields follow the common part, so MAX_IDL is at 0x28 here and at 0x30 in the SCC table.
// The break fields also come in another order: BRKLN, BRKEC, BRKCR. An SMC record must not be read
// with Fuart, although many labels agree.
constexpr FIELD Fsmcuart[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 12, 0, 0x18, 4),
    fld("TPTR", 2, 40, 0x1C, 4),
    fld("TBPTR", 3, 40, 0x20, 2),
    fld("TCOUNT", 4, 40, 0x22, 2),
    fld("TTEMP", 5, 40, 0x24, 4),
    fld("MAX_IDL", 6, 40, 0x28, 2),
    fld("IDLC", 7, 40, 0x2A, 2),
    fld("BRKLN", 8, 40, 0x2C, 2),
    fld("BRKEC", 9, 40, 0x2E, 2),
    fld("BRKCR", 10, 40, 0x30, 2),
    fld("R_mask", 11, 40, 0x32, 2),
};

constexpr STRUCTURE Smcu{"SMC UART parameter ram", 21, Fsmcuart};

// Does not begin with the common part: in this mode the record is just eight words, 16 bytes, with
// a receive and a transmit entry for each of the monitor and C/I channels. RBASE or MRBLR have no
// meaning here.
constexpr FIELD Fsmcgci[] = {
    fld("M_RxBD", 2, 0, 0x0, 2),
    fld("M_TxBD", 3, 0, 0x2, 2),
    fld("CI_RxBD", 4, 0, 0x4, 2),
    fld("CI_TxBD", 5, 0, 0x6, 2),
    fld("Temp1", 6, 0, 0x8, 2),
    fld("Temp2", 7, 0, 0xA, 2),
    fld("Temp3", 8, 0, 0xC, 2),
    fld("Temp4", 9, 0, 0xE, 2),
};

constexpr STRUCTURE Smcg{"SMC GCI parameter ram", 8, Fsmcgci};

// The common part is all that carries data. The five reserved words at 0x28 to 0x31 still have
// entries, so their raw contents can be seen and the count is 20, not 15.
constexpr FIELD Fsmctrans[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 2, 40, 0x18, 4),
    fld("TPTR", 3, 40, 0x1C, 4),
    fld("TBPTR", 4, 40, 0x20, 2),
    fld("TCOUNT", 5, 40, 0x22, 2),
    fld("TTEMP", 6, 40, 0x24, 4),
    fld("rsvd", 7, 40, 0x28, 2),
    fld("rsvd", 8, 40, 0x2A, 2),
    fld("rsvd", 9, 40, 0x2C, 2),
    fld("rsvd", 10, 40, 0x2E, 2),
    fld("rsvd", 11, 40, 0x30, 2),
};

constexpr STRUCTURE Smct{"SMC TRANSPARENT parameter ram", 20, Fsmctrans};

// The common part and the two CRC longs are as for HDLC. After them come word fields, except CRCC,
// and the control characters start at 0x3E, where the UART table has them at 0x48: CntC3 is at
// 0x42 here and at 0x4C there.
constexpr FIELD Fbisync[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 12, 0, 0x18, 4),
    fld("TPTR", 13, 0, 0x1C, 4),
    fld("TBPTR", 14, 0, 0x20, 2),
    fld("TCOUNT", 15, 0, 0x22, 2),
    fld("TTEMP", 16, 0, 0x24, 4),
    fld("RCRC", 17, 0, 0x28, 4),
    fld("TCRC", 2, 40, 0x2C, 4),
    fld("CRCC", 3, 40, 0x30, 4),
    fld("PRCRC", 4, 40, 0x34, 2),
    fld("PTCRC", 5, 40, 0x36, 2),
    fld("PAREC", 6, 40, 0x38, 2),
    fld("BSYNC", 7, 40, 0x3A, 2),
    fld("BDLE", 8, 40, 0x3C, 2),
    fld("CntC1", 9, 40, 0x3E, 2),
    fld("CntC2", 10, 40, 0x40, 2),
    fld("CntC3", 11, 40, 0x42, 2),
    fld("CntC4", 12, 40, 0x44, 2),
    fld("CntC5", 13, 40, 0x46, 2),
    fld("CntC6", 14, 40, 0x48, 2),
    fld("CntC7", 15, 40, 0x4A, 2),
    fld("CntC8", 16, 40, 0x4C, 2),
    fld("RCCM", 17, 40, 0x4E, 2),
};

constexpr STRUCTURE Sbisync{"BISYNC parameter ram", 32, Fbisync};

// Opcode and channel number are one hex digit each, so a command can be read off directly: 0x0141
// is opcode 1 for channel 4 with the semaphore flag set.
constexpr BIT Bcr[] = {
    {" RST", 0x8000, "Software reset of the processor"},
    {"rsvd", 0x7000, nullptr},
    {" OPCODE", 0xF00, "Command opcode"},
    {" CH_NUM", 0xF0, "Channel number"},
    {"rsvd", 0xE, nullptr},
    {" FLG", 0x1, "Command semaphore flag"},
};

// TIMEP is a 6-bit number below the timer enable bit, so 0x8F00 means enabled with a period value
// of 15. The two low bits form one group, ERAM.
constexpr BIT Brccr[] = {
    {" TIME", 0x8000, "Timer enable"},
    {"rsvd", 0x4000, nullptr},
    {" TIMEP", 0x3F00, "Timer period"},
    {" DR1M", 0x80, "IDMA request 1 mode"},
    {" DR0M", 0x40, "IDMA request 0 mode"},
    {" DRQP", 0x30, "IDMA request priority"},
    {" EIE", 0x8, "External interrupt enable"},
    {" SCD", 0x4, "Scheduler configuration"},
    {" ERAM", 0x3, "Enable RAM microcode"},
};

// The entries from rmds to rctr4 are made with fld_ro, unlike the command and timer registers
// around them. rmdr is a long at 0x6, so the offsets after it continue from 0xA and are not
// multiples of 4.
constexpr FIELD Fcp[] = {
    fld_bits("cr", 2, 0, 0x0, 2, Bcr),
    fld_bits("rccr", 6, 0, 0x2, 2, Brccr),
    fld_ro("rmds", 9, 0, 0x4, 2),
    fld_ro("rmdr", 10, 0, 0x6, 4),
    fld_ro("rctr1", 11, 0, 0xA, 2),
    fld_ro("rctr2", 12, 0, 0xC, 2),
    fld_ro("rctr3", 13, 0, 0xE, 2),
    fld_ro("rctr4", 14, 0, 0x10, 2),
    fld("rter", 15, 0, 0x12, 2),
    fld("rtmr", 16, 0, 0x14, 2),
};

constexpr STRUCTURE Scp{"Communication Processor Commands", 10, Fcp};

// UART layout of the SMC mode register and the default for SMCMR1 and SMCMR2. The low six bits, SM
// to REN, are placed alike in the GCI and transparent layouts. Example: 0x4823 has CLEN 9, one
// stop bit, no parity, SM 2 for UART, and both directions enabled.
constexpr BIT Busmcr[] = {
    {"rsvd", 0x8000, nullptr},
    {" CLEN", 0x7800, "Character length"},
    {" SL", 0x400, "Stop length: 0=one 1=two"},
    {" PEN", 0x200, "Parity enable"},
    {" PM", 0x100, "Parity mode: 0=odd 1=even"},
    {"rsvd", 0xC0, nullptr},
    {" SM", 0x30, "SMC mode: 2=UART"},
    {" DM", 0xC, "0=normal 1=loopback 2=echo"},
    {" TEN", 0x2, "Transmit enable"},
    {" REN", 0x1, "Receive enable"},
};

// Used for the event byte and the mask byte alike. The break bits 0x40 and 0x10 belong to the
// UART; in the GCI and transparent tables 0x10 has another meaning.
constexpr BIT Busmcev[] = {
    {"rsvd", 0x80, nullptr},
    {" BRKE", 0x40, "Break end"},
    {"rsvd", 0x20, nullptr},
    {" BRK", 0x10, "Break character received"},
    {"rsvd", 0x8, nullptr},
    {" BSY", 0x4, "Busy condition"},
    {" TX", 0x2, "Tx buffer"},
    {" RX", 0x1, "Rx buffer"},
};

// Unlike the SCC tables, each field here depends on the mode. Changing an SMC to GCI or
// transparent thus means attaching one control layout and one event layout, the latter to both
// SMCE1 and SMCM1.
constexpr std::array<FIELD, 3> Fsmc1_init{{
    fld_alt("SMCMR1", 2, 0, 0x0, 2, Busmcr),
    fld_alt("SMCE1", 5, 0, 0x2, 1, Busmcev),
    fld_alt("SMCM1", 7, 0, 0x3, 1, Busmcev),
}};
static constinit std::array<FIELD, 3> Fsmc1 = Fsmc1_init;

constexpr STRUCTURE Ssmc1{"SMC registers", 3, Fsmc1.data()};

// Same 4-byte record as for the first SMC; only the labels differ. It has a separate live copy, so
// the two controllers can be in different modes.
constexpr std::array<FIELD, 3> Fsmc2_init{{
    fld_alt("SMCMR2", 2, 0, 0x0, 2, Busmcr),
    fld_alt("SMCE2", 5, 0, 0x2, 1, Busmcev),
    fld_alt("SMCM2", 7, 0, 0x3, 1, Busmcev),
}};
static constinit std::array<FIELD, 3> Fsmc2 = Fsmc2_init;

constexpr STRUCTURE Ssmc2{"SMC register", 3, Fsmc2.data()};

// MODL, HSC and TPM are 2-bit codes, while the rest are single bits. T1T2 at 0x1 is the direction
// and lies apart from the handshake settings, below the reserved pair.
constexpr BIT Bpipc[] = {
    {" STR", 0x8000, "Strobe control"},
    {" SACK", 0x4000, "Acknowledge pulse"},
    {" SMDE", 0x2000, "Mode select"},
    {" MODL", 0x1800, "Mode of interlocked handshake"},
    {" HSC", 0x600, "Handshake control"},
    {" TPM", 0x180, "Transfer pulse mode"},
    {" CBSY", 0x40, "Busy signal control"},
    {" CSLC", 0x20, "Select signal control"},
    {" CPER", 0x10, "Paper error control"},
    {" CACK", 0x8, "Acknowledge control"},
    {"rsvd", 0x6, nullptr},
    {" T1T2", 0x1, "Transmit or receive"},
};

constexpr BIT Bptpr[] = {
    {" TPV", 0xFF00, "Timing pulse value"},
    {" SPV", 0xFF, "Setup pulse value"},
};

// PBDIR, PBPAR and PBDAT are longs, but PBODR is a word, so PBDAT starts at 0xE and the record is
// 18 bytes long.
constexpr FIELD Fpip[] = {
    fld_bits("PIPC", 2, 0, 0x0, 2, Bpipc),
    fld_bits("PTPR", 5, 0, 0x2, 2, Bptpr),
    fld("PBDIR", 7, 0, 0x4, 4),
    fld("PBPAR", 8, 0, 0x8, 4),
    fld("PBODR", 9, 0, 0xC, 2),
    fld("PBDAT", 10, 0, 0xE, 4),
};

constexpr STRUCTURE Spip{"Parallel Interface Port (PIP)", 6, Fpip};

// LEN and PM are 4-bit numbers in the low byte, and the flags fill the high byte: 0x0370 is a
// master with the SPI enabled, LEN 7 and PM 0.
constexpr BIT Bspimode[] = {
    {"rsvd", 0x8000, nullptr},
    {" LOOP", 0x4000, "Loop mode"},
    {" CI", 0x2000, "Clock invert"},
    {" CP", 0x1000, "Clock phase"},
    {" DIV16", 0x800, "Divide by 16"},
    {" REV", 0x400, "Reverse data"},
    {" M/S", 0x200, "Master/slave"},
    {" EN", 0x100, "Enable SPI"},
    {" LEN", 0xF0, "Character length"},
    {" PM", 0xF, "Prescale modulus select"},
};

// Read for the event byte SPIE and the mask byte SPIM. The buffer and busy bits 0x1, 0x2 and 0x4
// are at the same places as in the default SCC event layout.
constexpr BIT Bspie[] = {
    {"rsvd", 0xC0, nullptr},
    {" MME", 0x20, "Multi-master error"},
    {" TXE", 0x10, "Tx error"},
    {"rsvd", 0x8, nullptr},
    {" BSY", 0x4, "Busy condition"},
    {" TXB", 0x2, "Tx buffer"},
    {" RXB", 0x1, "Rx buffer"},
};

constexpr BIT Bspcom[] = {
    {" STR", 0x80, "Start transmit"},
    {"rsvd", 0x7F, nullptr},
};

// A 5-byte record: one mode word and three single bytes. It is a constant table, since the SPI has
// one mode and needs no alternate layouts.
constexpr FIELD Fspi[] = {
    fld_bits("SPMODE", 2, 0, 0x0, 2, Bspimode),
    fld_bits("SPIE", 6, 0, 0x2, 1, Bspie),
    fld_bits("SPIM", 8, 0, 0x3, 1, Bspie),
    fld_bits("SPCOM", 10, 0, 0x4, 1, Bspcom),
};

constexpr STRUCTURE Sspi{"Serial Peripheral Interface", 4, Fspi};

// Nothing but the common part of the parameter RAM, 15 fields and 0x28 bytes, at the offsets used
// in Fhdlc.
constexpr FIELD Fspiram[] = {
    fld("RBASE", 2, 0, 0x0, 2),
    fld("TBASE", 3, 0, 0x2, 2),
    fld("RFCR", 4, 0, 0x4, 1),
    fld("TFCR", 5, 0, 0x5, 1),
    fld("MRBLR", 6, 0, 0x6, 2),
    fld("RSTATE", 7, 0, 0x8, 4),
    fld("RPTR", 8, 0, 0xC, 4),
    fld("RBPTR", 9, 0, 0x10, 2),
    fld("RCOUNT", 10, 0, 0x12, 2),
    fld("RTEMP", 11, 0, 0x14, 4),
    fld("TSTATE", 12, 0, 0x18, 4),
    fld("TPTR", 13, 0, 0x1C, 4),
    fld("TBPTR", 14, 0, 0x20, 2),
    fld("TCOUNT", 15, 0, 0x22, 2),
    fld("TTEMP", 16, 0, 0x24, 4),
};

constexpr STRUCTURE Sspiram{"Sensrial Peripheral Interface RAM", 15, Fspiram};

// First half of the interface mode, for SMC2 and TDMb. The notes count from 0 after shifting, so
// SDMb 0x100 is 2, internal loopback. The half for TDMa has its groups at other masks and needs
// its own table.
constexpr BIT Bsmod1[] = {
    {"rsvd", 0xC000, nullptr},
    {" SMC2", 0x3000, "SMC2 connection: 0=NMSI 1=TDMb"},
    {" SMC2CS", 0xE00, "SMC2 clock source"},
    {" SDMb", 0x180, "0=normal 1=echo 2=int. loop 3=ctrl"},
    {" RFSDb", 0x60, "Receive frame sync delay"},
    {" DSCb", 0x10, "Double speed clock"},
    {" CRTb", 0x8, "Common receive and transmit pins"},
    {" STZb", 0x4, "Set L1TXD to zero"},
    {" CEb", 0x2, "Clock edge"},
    {" FEb", 0x1, "Frame sync edge"},
};

// Second half, for SMC1 and TDMa. Internal loopback is 0x400 here, as SDMa starts at 0x200. GMa
// and TFSDa have no partner in Bsmod1, which is why the shared groups are shifted between the
// halves.
constexpr BIT Bsmod2[] = {
    {" SMC1", 0xC000, "SMC1 connection: 0=NMSI 1=TDMa"},
    {" SMC1CS", 0x3800, "SMC1 clock source"},
    {" SDMa", 0x600, "0=normal 1=echo 2=int. loop 3=ctrl"},
    {" RFSDa", 0x180, "Receive frame sync delay"},
    {" DSCa", 0x40, "Double speed clock"},
    {" CRTa", 0x20, "Common receive and transmit pins"},
    {" STZa", 0x10, "Set L1TXD to zero"},
    {" CEa", 0x8, "Clock edge"},
    {" FEa", 0x4, "Frame sync edge"},
    {" GMa", 0x2, "Grant mode"},
    {" TFSDa", 0x1, "Transmit frame sync delay"},
};

// The two enable bits are independent, so 0x30 means that both TDM lines run. RDM says how the
// routing RAM is divided, which decides which set of the Ssiram structures fits its contents.
constexpr BIT Bsigmr[] = {
    {"rsvd", 0xC0, nullptr},
    {" ENb", 0x20, "Enable TDMb"},
    {" ENa", 0x10, "Enable TDMa"},
    {" RDM", 0xF, "RAM division mode"},
};

// Four 2-bit numbers for receiver and transmitter of the two lines, TDMa in the high digit: 0x90
// has route 2 for the TDMa receiver and 1 for its transmitter.
constexpr BIT Bsistr[] = {
    {" CRORa", 0xC0, "Current route of TDMa receiver"},
    {" CROTa", 0x30, "Current route of TDMa transmitter"},
    {" CRORb", 0xC, "Current route of TDMb receiver"},
    {" CROTb", 0x3, "Current route of TDMb transmitter"},
};

constexpr FIELD Fsi1[] = {
    fld_bits("SIMOD(0-15) ", 2, 0, 0x0, 2, Bsmod1),
    fld_bits("SIMOD(16-31)", 5, 0, 0x2, 2, Bsmod2),
    fld_bits("SIGMR", 8, 0, 0x4, 1, Bsigmr),
    fld_bits("SISTR", 10, 0, 0x5, 1, Bsistr),
};

constexpr STRUCTURE Ssi1{"Serial Channels Physical Interface", 4, Fsi1};

// One request bit per line and direction in the high digit. They matter for the dynamic-frame
// divisions, where the routing RAM has a shadow part beside the current one.
constexpr BIT Bsicmr[] = {
    {" CSRRa", 0x80, "Change shadow RAM for TDMa receiver"},
    {" CSRTa", 0x40, "Change shadow RAM for TDMa transmitter"},
    {" CSRRb", 0x20, "Change shadow RAM for TDMb receiver"},
    {" CSRTb", 0x10, "Change shadow RAM for TDMb transmitter"},
    {"rsvd", 0xF, nullptr},
};

// One byte per SCC, SCC1 lowest, each with the same inner layout: grant 0x80, connection 0x40,
// receive clock 0x38 and transmit clock 0x7. The byte of SCC n is shifted up by 8 * (n - 1), so
// the connection bit of SCC3 is 0x40 << 16 = 0x400000.
constexpr BIT Bsicr[] = {
    {" GR4", 0x80000000, "Grant support of SCC4"},
    {" SC4", 0x40000000, "SCC4 connection: 0=NMSI 1=TDM"},
    {" R4CS", 0x38000000, "Receive clock source of SCC4"},
    {" T4CS", 0x7000000, "Transmit clock source of SCC4"},
    {" GR3", 0x800000, "Grant support of SCC3"},
    {" SC3", 0x400000, "SCC3 connection: 0=NMSI 1=TDM"},
    {" R3CS", 0x380000, "Receive clock source of SCC3"},
    {" T3CS", 0x70000, "Transmit clock source of SCC3"},
    {" GR2", 0x8000, "Grant support of SCC2"},
    {" SC2", 0x4000, "SCC2 connection: 0=NMSI 1=TDM"},
    {" R2CS", 0x3800, "Receive clock source of SCC2"},
    {" T2CS", 0x700, "Transmit clock source of SCC2"},
    {" GR1", 0x80, "Grant support of SCC1"},
    {" SC1", 0x40, "SCC1 connection: 0=NMSI 1=TDM"},
    {" R1CS", 0x38, "Receive clock source of SCC1"},
    {" T1CS", 0x7, "Transmit clock source of SCC1"},
};

// Four bytes of one form: a valid bit 0x20 above a 5-bit pointer, which can hold 0 to 31. The low
// byte 0x25 is a valid TDMa receive pointer with value 5; 0x05 holds the same number without the
// valid bit. Transmit pointers are in the upper half and receive pointers in the lower.
constexpr BIT Bsirp[] = {
    {"rsvd", 0xC0000000, nullptr},
    {" VTb", 0x20000000, "Valid TDMb transmit pointer"},
    {" TbPTR", 0x1F000000, "TDMb transmit pointer"},
    {"rsvd", 0xC00000, nullptr},
    {" VTa", 0x200000, "Valid TDMa transmit pointer"},
    {" TaPTR", 0x1F0000, "TDMa transmit pointer"},
    {"rsvd", 0xC000, nullptr},
    {" VRb", 0x2000, "Valid TDMb receive pointer"},
    {" RbPTR", 0x1F00, "TDMb receive pointer"},
    {"rsvd", 0xC0, nullptr},
    {" VRa", 0x20, "Valid TDMa receive pointer"},
    {" RaPTR", 0x1F, "TDMa receive pointer"},
};

// The reserved long at 0x1 has a plain field, so its bytes stay visible and the next register
// begins at 0x5. After the single-byte SICMR, each long is at an odd offset, and the record is 13
// bytes long.
constexpr FIELD Fsi2[] = {
    fld_bits("SICMR", 2, 0, 0x0, 1, Bsicmr),
    fld("rsvd", 4, 0, 0x1, 4),
    fld_bits("SICR", 5, 0, 0x5, 4, Bsicr),
    fld_bits("SIRP", 9, 0, 0x9, 4, Bsirp),
};

constexpr STRUCTURE Ssi2{"Serial Channels Physical Interface", 4, Fsi2};

// Five values in 14 bytes: address, delta and count, followed by a second pointer and count that
// are labelled as temporary.
constexpr FIELD Frefresh[] = {
    fld("start addr", 2, 0, 0x0, 4),
    fld("delta", 3, 0, 0x4, 2),
    fld("count", 4, 0, 0x6, 2),
    fld("temp ptr", 5, 0, 0x8, 4),
    fld("temp count", 6, 0, 0xC, 2),
};

constexpr STRUCTURE Srefresh{"DRAM Refresh", 5, Frefresh};

// The register is 32 bits long, but its upper half is reserved as one group, so the named bits
// start at 0x8000.
constexpr BIT Bsim_mcr[] = {
    {"rsvd", 0xFFFF0000, nullptr},
    {" FRZ1", 0x8000, "Freeze watchdog and PIT"},
    {" FRZ0", 0x4000, "Freeze bus monitor"},
    {" ISLD", 0x3000, "Internal space lock"},
    {" BCLRISM", 0xE00, "Bus clear interrupt service mask"},
    {" SHEN", 0x180, "Show cycle enable"},
    {" SUPV", 0x40, "Supervisor/user register access"},
    {"rsvd", 0x30, nullptr},
    {" ARBP", 0x8, "Arbitration priority"},
    {" IARB", 0x7, "Interrupt arbitration level"},
};

constexpr BIT Bsim_rsr[] = {
    {" EXT", 0x80, "External reset"},
    {" POW", 0x40, "Power up reset"},
    {" SW", 0x20, "Software watchdog reset"},
    {" DBF", 0x10, "Double bus fault reset"},
    {"rsvd", 0x8, nullptr},
    {" LOC", 0x4, "Loss of clock reset"},
    {" SRST", 0x2, "Soft reset"},
    {" SRSTP", 0x1, "Soft reset pending"},
};

constexpr BIT Bsim_clkocr[] = {
    {"rsvd", 0xF0, nullptr},
    {" COM2", 0xC, "CLKO2 output mode"},
    {"rsvd", 0x2, nullptr},
    {" COM1", 0x1, "CLKO1 output mode"},
};

// MF is the 12-bit rest of the word below three control bits and a reserved one: 0x8190 is an
// enabled PLL with MF 400.
constexpr BIT Bsim_pllcr[] = {
    {" PLLEN", 0x8000, "PLL enable"},
    {" PREEN", 0x4000, "Prescaler enable"},
    {" STSIM", 0x2000, "Stop clock to SIM"},
    {"rsvd", 0x1000, nullptr},
    {" MF", 0xFFF, "Multiplication factor"},
};

// The two division factors are 3-bit and 2-bit codes kept apart by a reserved bit: 0x0052 holds CD
// 5 and SCD 1.
constexpr BIT Bsim_cdvcr[] = {
    {" RCD", 0x8000, "Recovery CPU divide"},
    {"rsvd", 0x7800, nullptr},
    {" CSRC", 0x400, "Clock source: 0=VCO 1=low power"},
    {"rsvd", 0x380, nullptr},
    {" CD", 0x70, "Division factor for core"},
    {"rsvd", 0x8, nullptr},
    {" SCD", 0x6, "Division factor for system"},
    {"rsvd", 0x1, nullptr},
};

// The watchdog timing is a 2-bit number entered as two flags, SWT1 and SWT0, so the reader has to
// combine them: 0x20 alone is timing 2, and 0x30 is timing 3.
constexpr BIT Bsim_sypcr[] = {
    {" SWE", 0x80, "Software watchdog enable"},
    {" SWRI", 0x40, "Software watchdog reset/interrupt"},
    {" SWT1", 0x20, "Software watchdog timing, high bit"},
    {" SWT0", 0x10, "Software watchdog timing, low bit"},
    {" DBFE", 0x8, "Double bus fault monitor enable"},
    {" BME", 0x4, "Bus monitor external enable"},
    {" BMT", 0x2, "Bus monitor timing"},
    {" AVEC", 0x1, "Autovector enable"},
};

// Offsets from 0x1000 follow the register block with its holes, such as 0x100A and 0x1018 to
// 0x1021, so they cannot be derived from the lengths. The base is the start of the block, as for
// the SCC registers. Row 6 holds two short fields, the second at column 41, so that the ten
// registers fit down to row 19.
constexpr FIELD Fsim_regs1[] = {
    fld_bits("sim_mcr", 2, 0, 0x1000, 4, Bsim_mcr),
    fld("sim_simtr", 6, 0, 0x1004, 2),
    fld("sim_avr", 6, 41, 0x1008, 1),
    fld_bits("sim_rsr", 7, 0, 0x1009, 1, Bsim_rsr),
    fld_bits("sim_clkocr", 9, 0, 0x100C, 1, Bsim_clkocr),
    fld_bits("sim_pllcr", 11, 0, 0x1010, 2, Bsim_pllcr),
    fld_bits("sim_cdvcr", 13, 0, 0x1014, 2, Bsim_cdvcr),
    fld("sim_pepar", 16, 0, 0x1016, 2),
    fld_bits("sim_sypcr", 17, 0, 0x1022, 1, Bsim_sypcr),
    fld("sim_swiv", 19, 0, 0x1023, 1),
};

constexpr STRUCTURE Ssim_regs1{"System Intergration Module", 10, Fsim_regs1};

constexpr BIT Bsim_picr[] = {
    {"rsvd", 0xF800, nullptr},
    {" PIRQL", 0x700, "Periodic interrupt request level"},
    {" PIV", 0xFF, "Periodic interrupt vector"},
};

// The two prescale bits apply to different timers: SWP to the software watchdog and PTP to the
// periodic timer. The low byte is the modulus, so 0x0110 is modulus 16 with the periodic
// prescaler.
constexpr BIT Bsim_pitr[] = {
    {"rsvd", 0xFC00, nullptr},
    {" SWP", 0x200, "Software watchdog prescale"},
    {" PTP", 0x100, "Periodic timer prescale"},
    {" PITR", 0xFF, "Periodic interrupt timing modulus"},
};

// FC and FCM are both 4-bit groups, but at 0x1E0 and 0x1E00, so one is shifted by four bits
// against the other: function code 5 is 0xA0, and the same bits in the mask are 0xA00.
constexpr BIT Bsim_bkcr[] = {
    {"rsvd", 0xFFF00000, nullptr},
    {" BAS", 0xC0000, "Breakpoint access size"},
    {" RW", 0x30000, "Read/write"},
    {" SIZM", 0xC000, "Size mask"},
    {" RWM", 0x2000, "Read/write mask"},
    {" FCM", 0x1E00, "Function code mask"},
    {" FC", 0x1E0, "Function code"},
    {"rsvd", 0x1F, nullptr},
};

// Here the offsets are packed: the long sim_bkar follows the byte sim_swsr directly at 0x5. So the
// record is 13 gathered bytes counted from 0, in contrast to Fsim_regs1, whose offsets keep the
// holes of the register block. The two tables need different base pointers.
constexpr FIELD Fsim_regs2[] = {
    fld_bits("sim_picr", 2, 0, 0x0, 2, Bsim_picr),
    fld_bits("sim_pitr", 4, 0, 0x2, 2, Bsim_pitr),
    fld("sim_swsr", 6, 0, 0x4, 1),
    fld("sim_bkar", 7, 0, 0x5, 4),
    fld_bits("sim_bkcr", 8, 0, 0x9, 4, Bsim_bkcr),
};

constexpr STRUCTURE Ssim_regs2{"System Intergration Module", 5, Fsim_regs2};

constexpr BIT Bsdma_sdsr[] = {
    {"rsvd", 0xFC, nullptr},
    {" BER", 0x2, "SDMA channel bus error"},
    {" ERR", 0x1, "Error on the core bus"},
};

constexpr BIT Bsdma_sdcr[] = {
    {"rsvd", 0xF800, nullptr},
    {" FRZ", 0x600, "Freeze on breakpoint"},
    {"rsvd", 0x1C0, nullptr},
    {" INTB", 0x30, "Interrupt on bus error"},
    {" INTE", 0xC, "Interrupt on error"},
    {" SAID", 0x3, "SDMA arbitration id"},
};

// Seven bytes without padding, which puts the status control word at 0x1 and the address at 0x3.
constexpr FIELD Fsdma_regs[] = {
    fld_bits("sdma_sdsr", 2, 0, 0x0, 1, Bsdma_sdsr),
    fld_bits("sdma_sdcr", 3, 0, 0x1, 2, Bsdma_sdcr),
    fld("sdma_sdar", 5, 0, 0x3, 4),
};

constexpr STRUCTURE Ssdma_regs{"Serial DMA", 3, Fsdma_regs};

// The 12 divider bits are entered one by one with no name, so that each set bit appears with its
// weight in the notes. The divider value is (register >> 1) & 0xFFF: 0x1001A has EN set and
// divider bits 3, 2 and 0, which gives 8 + 4 + 1 = 13. Bit 0x1 is not part of the number but a
// separate divide by 16.
constexpr BIT Bbrg[] = {
    {"rsvd", 0xFFFC0000, nullptr},
    {" RST", 0x20000, "Reset the generator"},
    {" EN", 0x10000, "Enable the generator"},
    {" EXTC", 0xC000, "Clock source: 0=BRGCLK 1=CLK2 2=CLK6"},
    {" ATB", 0x2000, "Autobaud"},
    {nullptr, 0x1000, "Clock divider bit 11"},
    {nullptr, 0x800, "Clock divider bit 10"},
    {nullptr, 0x400, "Clock divider bit 9"},
    {nullptr, 0x200, "Clock divider bit 8"},
    {nullptr, 0x100, "Clock divider bit 7"},
    {nullptr, 0x80, "Clock divider bit 6"},
    {nullptr, 0x40, "Clock divider bit 5"},
    {nullptr, 0x20, "Clock divider bit 4"},
    {nullptr, 0x10, "Clock divider bit 3"},
    {nullptr, 0x8, "Clock divider bit 2"},
    {nullptr, 0x4, "Clock divider bit 1"},
    {nullptr, 0x2, "Clock divider bit 0"},
    {" DIV", 0x1, "Divide by 16"},
};

// One long per generator, so generator n is at 4 * (n - 1). The four share one bit table.
constexpr FIELD Fbrg_regs[] = {
    fld_bits("brgc1", 2, 0, 0x0, 4, Bbrg),
    fld_bits("brgc2", 5, 0, 0x4, 4, Bbrg),
    fld_bits("brgc3", 8, 0, 0x8, 4, Bbrg),
    fld_bits("brgc4", 11, 0, 0xC, 4, Bbrg),
};

constexpr STRUCTURE Sbrg_regs{"Baudrate Generator", 4, Fbrg_regs};

// One routing entry of 16 bits. In 0x0158, CSEL is 1, the CNT field holds 2, BYT selects byte
// resolution, and LST marks the end of the table. Entries after one with LST still appear on the
// screen, as a page always has 16 fields.
constexpr BIT Bsiram_entry[] = {
    {" SWTR", 0x8000, "Switch transmit and receive"},
    {" SSEL", 0x7800, "Strobe select"},
    {" CSEL", 0x700, "Channel select"},
    {" CNT", 0xE0, "Count of bits or bytes"},
    {" BYT", 0x10, "0=bit 1=byte resolution"},
    {" LST", 0x8, "Last entry of the RAM"},
    {"rsvd", 0x7, nullptr},
};

// A page of 16 entries, 32 bytes, entry n at offset 2 * n. The labels are blank, since the page is
// used for many parts of the RAM; the title tells which entries are meant. The columns are not
// filled evenly, with six, six and four entries.
constexpr FIELD Fsiram_entry[] = {
    fld_bits(" ", 2, 0, 0x0, 2, Bsiram_entry),
    fld_bits(" ", 5, 0, 0x2, 2, Bsiram_entry),
    fld_bits(" ", 8, 0, 0x4, 2, Bsiram_entry),
    fld_bits(" ", 11, 0, 0x6, 2, Bsiram_entry),
    fld_bits(" ", 14, 0, 0x8, 2, Bsiram_entry),
    fld_bits(" ", 17, 0, 0xA, 2, Bsiram_entry),
    fld_bits(" ", 3, 26, 0xC, 2, Bsiram_entry),
    fld_bits(" ", 6, 26, 0xE, 2, Bsiram_entry),
    fld_bits(" ", 9, 26, 0x10, 2, Bsiram_entry),
    fld_bits(" ", 12, 26, 0x12, 2, Bsiram_entry),
    fld_bits(" ", 15, 26, 0x14, 2, Bsiram_entry),
    fld_bits(" ", 18, 26, 0x16, 2, Bsiram_entry),
    fld_bits(" ", 2, 52, 0x18, 2, Bsiram_entry),
    fld_bits(" ", 7, 52, 0x1A, 2, Bsiram_entry),
    fld_bits(" ", 11, 52, 0x1C, 2, Bsiram_entry),
    fld_bits(" ", 16, 52, 0x1E, 2, Bsiram_entry),
};

// First of 32 structures that share one field table and differ only in title, so the caller must
// choose the page and pass a record that starts at its first entry. With one line and static
// frames, each direction has 64 entries on four pages: entry 20 is on the second page, slot 4, at
// offset 8.
constexpr STRUCTURE Ssiram11{"One Multiplexed Channel with static frames(Entries 0-15) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram12{"One Multiplexed Channel with static frames(Entries 16-31 ) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram13{"One Multiplexed Channel with static frames(Entries 32-47) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram14{"One Multiplexed Channel with static frames(Entries 48-63 ) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram15{"One Multiplexed Channel with static frames(Entries 0-15) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram16{"One Multiplexed Channel with static frames(Entries 16-31 ) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram17{"One Multiplexed Channel with static frames(Entries 32-47) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram18{"One Multiplexed Channel with static frames(Entries 48-63 ) TXa route", 16, Fsiram_entry};

// With dynamic frames each direction keeps 32 current entries and a shadow of equal size, so the
// four pages per direction are two current and two shadow ones. Entry numbers start at 0 again in
// the shadow, and only the title tells the parts apart.
constexpr STRUCTURE Ssiram21{"One Multiplexed Channel with dynamic frames(Entries 0-15) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram22{"One Multiplexed Channel with dynamicframes(Entries 16-31 ) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram23{"One Multiplexed Channel with dynamic frames(Entries 0-15) Rxa Shadow", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram24{"One Multiplexed Channel with dynamicframes(Entries 16-31 ) Rxa Shadow", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram25{"One Multiplexed Channel with dynamic frames(Entries 0-15) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram26{"One Multiplexed Channel with dynamicframes(Entries 16-31 ) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram27{"One Multiplexed Channel with dynamic frames(Entries 0-15) Txa Shadow", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram28{"One Multiplexed Channel with dynamicframes(Entries 16-31 ) Txa Shadow", 16, Fsiram_entry};

// With two lines the 64 entries per direction are shared: 32 for line a and 32 for line b, two
// pages each. Receive pages come before transmit pages, as in the other sets.
constexpr STRUCTURE Ssiram31{"Two Multiplexed Channel with static frames(Entries 0-15) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram32{"Two Multiplexed Channel with static frames(Entries 16-31 ) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram33{"Two Multiplexed Channel with static frames(Entries 0-15) RXb route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram34{"Two Multiplexed Channel with static frames(Entries 16-31 ) RXb route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram35{"Two Multiplexed Channel with static frames(Entries 0-15) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram36{"Two Multiplexed Channel with static frames(Entries 16-31 ) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram37{"Two Multiplexed Channel with static frames(Entries 0-15) TXb route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram38{"Two Multiplexed Channel with static frames(Entries 16-31 ) TXb route", 16, Fsiram_entry};

// The finest division: two lines, each with a shadow, leave 16 entries per line and direction,
// which is one page. Current and shadow page follow each other for each line. As in the other
// three sets, eight pages of 16 cover 128 entries.
constexpr STRUCTURE Ssiram41{"Two Multiplexed Channel with dynamic frames(Entries 0-15) RXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram42{"Two Multiplexed Channel with dynamic frames(Entries 0-15 ) RXa Shadow", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram43{"Two Multiplexed Channel with dynamic frames(Entries 0-15) RXb route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram44{"Two Multiplexed Channel with dynamic frames(Entries 0-15 ) RXb Shadow", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram45{"Two Multiplexed Channel with dynamic frames(Entries 0-15) TXa route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram46{"Two Multiplexed Channel with dynamic frames(Entries 0-15 ) TXa Shadow", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram47{"Two Multiplexed Channel with dynamic frames(Entries 0-15) TXb route", 16, Fsiram_entry};

constexpr STRUCTURE Ssiram48{"Two Multiplexed Channel with dynamic frames(Entries 0-15 ) TXb Shadow", 16, Fsiram_entry};

// One entry per status bit, where entry i has the mask 0x8000 >> i. Names are null, and bits
// without a meaning have a null note too, but they keep their place so that the bit order stays
// complete. Null is therefore a normal value for both texts. Example: 0x8C00 is an empty buffer
// with both frame bits set.
constexpr BIT Bhrx[] = {
    {nullptr, 0x8000, "Empty"},
    {nullptr, 0x4000, nullptr},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after reception"},
    {nullptr, 0x800, "Last in frame"},
    {nullptr, 0x400, "First in frame"},
    {nullptr, 0x200, nullptr},
    {nullptr, 0x100, nullptr},
    {nullptr, 0x80, nullptr},
    {nullptr, 0x40, nullptr},
    {nullptr, 0x20, "Error: Frame too long"},
    {nullptr, 0x10, "Error: Non-octet aligned"},
    {nullptr, 0x8, "Error: short frame"},
    {nullptr, 0x4, "Error: CRC Error"},
    {nullptr, 0x2, "Error: Overrun"},
    {nullptr, 0x1, "Error: Collision"},
};

// Two text lines of 60 bytes, then eight descriptors of 8 bytes each, on every second row.
// Descriptor n is at 0x78 + 8 * n, so the last one is at 0xB0 and the record ends at 0xB8. Each
// descriptor is an alternate-table field of its own, so a new layout must be attached to all
// eight, or the screen would mix the meanings of two protocols.
constexpr std::array<FIELD, 10> gui_Frbd_init{{
    fld_ro("", 2, 0, 0x0, 60),
    fld_ro("", 3, 0, 0x3C, 60),
    fld_alt("", 4, 0, 0x78, 8, Bhrx),
    fld_alt("", 6, 0, 0x80, 8, Bhrx),
    fld_alt("", 8, 0, 0x88, 8, Bhrx),
    fld_alt("", 10, 0, 0x90, 8, Bhrx),
    fld_alt("", 12, 0, 0x98, 8, Bhrx),
    fld_alt("", 14, 0, 0xA0, 8, Bhrx),
    fld_alt("", 16, 0, 0xA8, 8, Bhrx),
    fld_alt("", 18, 0, 0xB0, 8, Bhrx),
}};
static constinit std::array<FIELD, 10> gui_Frbd = gui_Frbd_init;

// The count also carries the flag kBufferDescriptors, which marks the special form of these
// records, so it cannot be used directly as the number of fields. The entry in alt_field_tables
// takes the array size instead, which is the plain 10.
constexpr STRUCTURE gui_Srbd{"Receive buffer descriptors", 10 | kBufferDescriptors, gui_Frbd.data()};

// Default transmit layout, again with a bit per entry. Bit 0x8000 means ready here and empty in
// the receive table, so the two directions need different tables even where the control bits, such
// as wrap 0x2000, agree.
constexpr BIT Bhtx[] = {
    {nullptr, 0x8000, "Ready"},
    {nullptr, 0x4000, "Transmit software use"},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after transmission"},
    {nullptr, 0x800, "Last in frame"},
    {nullptr, 0x400, "Transmit CRC"},
    {nullptr, 0x200, nullptr},
    {nullptr, 0x100, nullptr},
    {nullptr, 0x80, nullptr},
    {nullptr, 0x40, nullptr},
    {nullptr, 0x20, nullptr},
    {nullptr, 0x10, nullptr},
    {nullptr, 0x8, nullptr},
    {nullptr, 0x4, nullptr},
    {nullptr, 0x2, "Error: Underrun"},
    {nullptr, 0x1, "Error: CTS lost"},
};

// Same places as in the receive table, so one viewer layout fits both directions; only the default
// bit table and the title differ.
constexpr std::array<FIELD, 10> gui_Ftbd_init{{
    fld_ro("", 2, 0, 0x0, 60),
    fld_ro("", 3, 0, 0x3C, 60),
    fld_alt("", 4, 0, 0x78, 8, Bhtx),
    fld_alt("", 6, 0, 0x80, 8, Bhtx),
    fld_alt("", 8, 0, 0x88, 8, Bhtx),
    fld_alt("", 10, 0, 0x90, 8, Bhtx),
    fld_alt("", 12, 0, 0x98, 8, Bhtx),
    fld_alt("", 14, 0, 0xA0, 8, Bhtx),
    fld_alt("", 16, 0, 0xA8, 8, Bhtx),
    fld_alt("", 18, 0, 0xB0, 8, Bhtx),
}};
static constinit std::array<FIELD, 10> gui_Ftbd = gui_Ftbd_init;

constexpr STRUCTURE gui_Stbd{"Transmit buffer descriptors", 10 | kBufferDescriptors, gui_Ftbd.data()};

// Layouts the board picks per record for its alternate-table fields
// (protocol mode, event and status registers, buffer descriptors).

constexpr BIT Bumode[] = {
    {" FLC", 0x8000, "Flow control"},
    {" SL", 0x4000, "Stop length: 0=one 1=two"},
    {" CL", 0x3000, "Character length: 0=5 .. 3=8 bits"},
    {" UM", 0xC00, "0=normal 1=manual multidrop 3=auto"},
    {" FRZ", 0x200, "Freeze transmission"},
    {" RZS", 0x100, "Receive zero stop bits"},
    {" SYN", 0x80, "Synchronous mode"},
    {" DRT", 0x40, "Disable receiver while transmitting"},
    {"rsvd", 0x20, nullptr},
    {" PEN", 0x10, "Parity enable"},
    {" RPM", 0xC, "Rx parity: 0=odd 1=low 2=even 3=high"},
    {" TPM", 0x3, "Tx parity: 0=odd 1=low 2=even 3=high"},
};

// Takes the place of Bhmode for Ethernet. CRC 2 is 0x0800, and NIB is a 3-bit number above the
// full duplex bit, so 0x0A is NIB 5 without full duplex. Promiscuous mode and the rejection of
// broadcasts are separate bits.
constexpr BIT Bemode[] = {
    {" HBC", 0x8000, "Heartbeat checking"},
    {" FC", 0x4000, "Force collision"},
    {" RSH", 0x2000, "Receive short frames"},
    {" IAM", 0x1000, "Individual address mode"},
    {" CRC", 0xC00, "CRC selection: 2=32-bit ethernet"},
    {" PRO", 0x200, "Promiscuous"},
    {" BRO", 0x100, "Broadcast address rejected"},
    {" SBT", 0x80, "Stop backoff timer"},
    {" LPB", 0x40, "Loopback operation"},
    {" SIP", 0x20, "Sample input pins"},
    {" LCW", 0x10, "Late collision window"},
    {" NIB", 0xE, "Number of ignored bits"},
    {" FDE", 0x1, "Full duplex enable"},
};

// UART event layout for scce, sccm and the tracing word. It differs from the default where the
// UART has no frames: 0x8 is a control character, 0x200 is autobaud, and 0x40 and 0x20 report the
// end and start of a break. Bit 0x10 has no meaning here.
constexpr BIT Buintr[] = {
    {"rsvd", 0xE000, nullptr},
    {" GLr", 0x1000, "Glitch on Rx"},
    {" GLt", 0x800, "Glitch on Tx"},
    {"rsvd", 0x400, nullptr},
    {" AB", 0x200, "Autobaud"},
    {" IDL", 0x100, "IDLE sequence status changed"},
    {" GRA", 0x80, "Graceful stop complete"},
    {" BRKE", 0x40, "Break end"},
    {" BRKS", 0x20, "Break start"},
    {"rsvd", 0x10, nullptr},
    {" CCR", 0x8, "Control character received"},
    {" BSY", 0x4, "Busy condition"},
    {" TX", 0x2, "Tx buffer"},
    {" RX", 0x1, "Rx buffer"},
};

// Ethernet has no line-condition events, so the upper byte is one reserved group. The events below
// it have the same masks as in the default layout.
constexpr BIT Beintr[] = {
    {"rsvd", 0xFF00, nullptr},
    {" GRA", 0x80, "Graceful stop complete"},
    {"rsvd", 0x60, nullptr},
    {" TXE", 0x10, "Tx error"},
    {" RXF", 0x8, "Rx frame"},
    {" BSY", 0x4, "Busy condition"},
    {" TXB", 0x2, "Tx buffer"},
    {" RXB", 0x1, "Rx buffer"},
};

// Character-oriented layout: 0x8 reports a received character instead of a frame. The glitch and
// carrier bits are kept from the default, while 0x300 is reserved.
constexpr BIT Bdintr[] = {
    {"rsvd", 0xE000, nullptr},
    {" GLr", 0x1000, "Glitch on Rx"},
    {" GLt", 0x800, "Glitch on Tx"},
    {" DCC", 0x400, "DPLL CD changed"},
    {"rsvd", 0x300, nullptr},
    {" GRA", 0x80, "Graceful stop complete"},
    {"rsvd", 0x60, nullptr},
    {" TXE", 0x10, "Tx error"},
    {" RCH", 0x8, "Receive character"},
    {" BSY", 0x4, "Busy condition"},
    {" TXB", 0x2, "Tx buffer"},
    {" RXB", 0x1, "Rx buffer"},
};

constexpr BIT Bvintr[] = {
    {"rsvd", 0xE000, nullptr},
    {" GLr", 0x1000, "Glitch on Rx"},
    {" GLt", 0x800, "Glitch on Tx"},
    {"rsvd", 0x700, nullptr},
    {" GRA", 0x80, "Graceful stop complete"},
    {"rsvd", 0x70, nullptr},
    {" TXE", 0x8, "Tx error"},
    {" BSY", 0x4, "Busy condition"},
    {" TXB", 0x2, "Tx buffer"},
    {" RXB", 0x1, "Rx buffer"},
};

// BISYNC mode bits for psmr. The CRC group has the same mask as in Bhmode, but value 2 means LRC
// here and a 32-bit CRC there. The parity codes run 0 to 3 in each direction: 0x000A is even
// parity for both.
constexpr BIT Bbmode[] = {
    {" NOS", 0xF000, "Number of syncs"},
    {" CRC", 0xC00, "0=16-bit hdlc, 1=16-bit bisync, 2=LRC"},
    {" RBCS", 0x200, "Receive BCS"},
    {" RTR", 0x100, "Receiver transparent mode"},
    {" RVD", 0x80, "Reverse data"},
    {" DRT", 0x40, "Disable receiver while transmitting"},
    {"rsvd", 0x30, nullptr},
    {" RPM", 0xC, "Rx parity: 0=odd 1=low 2=even 3=high"},
    {" TPM", 0x3, "Tx parity: 0=odd 1=low 2=even 3=high"},
};

// Has the same masks and notes as Bdintr but is a separate table, so a BISYNC-only change can be
// made here without touching the other users.
constexpr BIT Bbintr[] = {
    {"rsvd", 0xE000, nullptr},
    {" GLr", 0x1000, "Glitch on Rx"},
    {" GLt", 0x800, "Glitch on Tx"},
    {" DCC", 0x400, "DPLL CD changed"},
    {"rsvd", 0x300, nullptr},
    {" GRA", 0x80, "Graceful stop complete"},
    {"rsvd", 0x60, nullptr},
    {" TXE", 0x10, "Tx error"},
    {" RCH", 0x8, "Receive character"},
    {" BSY", 0x4, "Busy condition"},
    {" TXB", 0x2, "Tx buffer"},
    {" RXB", 0x1, "Rx buffer"},
};

// GCI layout for the SMC mode register. SM must read 1 for it to apply; the mode, diagnostic and
// enable bits are where Busmcr has them, but the upper byte has other uses, such as monitor enable
// at 0x8000.
constexpr BIT Bgsmcr[] = {
    {" ME", 0x8000, "Monitor enable"},
    {" RSVD", 0x7000, nullptr},
    {" C#", 0x800, "C/I channel select"},
    {"rsvd", 0x700, nullptr},
    {" SM", 0x30, "SMC mode: 1=GCI"},
    {" DM", 0xC, "0=normal 1=loopback 2=echo"},
    {" TEN", 0x2, "Transmit enable"},
    {" REN", 0x1, "Receive enable"},
};

// Transparent layout, for SM 3. CLEN is at the same mask as for the UART, but 0x200 and 0x100 are
// buffer switch and reversed data instead of the parity bits. Example: 0x7833 has CLEN 15, SM 3
// and both directions enabled.
constexpr BIT Btsmcr[] = {
    {"rsvd", 0x8000, nullptr},
    {" CLEN", 0x7800, "Character length"},
    {"rsvd", 0x400, nullptr},
    {" BS", 0x200, "Buffer switch"},
    {" REVD", 0x100, "Reverse data"},
    {"rsvd", 0xC0, nullptr},
    {" SM", 0x30, "SMC mode: 3=transparent"},
    {" DM", 0xC, "0=normal 1=loopback 2=echo"},
    {" TEN", 0x2, "Transmit enable"},
    {" REN", 0x1, "Receive enable"},
};

// The GCI events come from two channels, with transmit and receive bits for C/I at 0x10 and 0x8
// and for the monitor at 0x4 and 0x2. Bit 0x1 is the timer here, not a received buffer as in the
// other SMC modes.
constexpr BIT Bgsmcev[] = {
    {"rsvd", 0xE0, nullptr},
    {" CTXB", 0x10, "C/I transmit buffer sent"},
    {" CRXB", 0x8, "C/I receive buffer received"},
    {" MTXB", 0x4, "Monitor transmit buffer sent"},
    {" MRXB", 0x2, "Monitor receive buffer received"},
    {" TIMER", 0x1, "Timer expired"},
};

// Like the UART events without the break bits; 0x10 is a transmit error here, where the UART has a
// received break.
constexpr BIT Btsmcev[] = {
    {"rsvd", 0xE0, nullptr},
    {" TXE", 0x10, "Tx error"},
    {"rsvd", 0x8, nullptr},
    {" BSY", 0x4, "Busy condition"},
    {" TX", 0x2, "Tx buffer"},
    {" RX", 0x1, "Rx buffer"},
};

// Ethernet transmit status. The retry count is one 4-bit number spread over four entries with the
// same note, so the reader has to combine them as (status >> 2) & 0xF: 0x000C means 3 retries. The
// pad bit 0x4000 replaces the software-use bit of the default layout.
constexpr BIT Betx[] = {
    {nullptr, 0x8000, "Ready"},
    {nullptr, 0x4000, "Pad short frames"},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after transmission"},
    {nullptr, 0x800, "Last in frame"},
    {nullptr, 0x400, "Transmit CRC"},
    {nullptr, 0x200, "Defer indication"},
    {nullptr, 0x100, "Heartbeat"},
    {nullptr, 0x80, "Error: Late collision"},
    {nullptr, 0x40, "Error: Retransmission limit"},
    {nullptr, 0x20, "Retry count"},
    {nullptr, 0x10, "Retry count"},
    {nullptr, 0x8, "Retry count"},
    {nullptr, 0x4, "Retry count"},
    {nullptr, 0x2, "Error: Underrun"},
    {nullptr, 0x1, "Error: Carrier sense lost"},
};

// Equal to the default receive table except for 0x100, which marks a frame accepted just because
// of promiscuous mode.
constexpr BIT Berx[] = {
    {nullptr, 0x8000, "Empty"},
    {nullptr, 0x4000, nullptr},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after reception"},
    {nullptr, 0x800, "Last in frame"},
    {nullptr, 0x400, "First in frame"},
    {nullptr, 0x200, nullptr},
    {nullptr, 0x100, "Miss: accepted in promiscuous"},
    {nullptr, 0x80, nullptr},
    {nullptr, 0x40, nullptr},
    {nullptr, 0x20, "Error: Frame too long"},
    {nullptr, 0x10, "Error: Non-octet aligned"},
    {nullptr, 0x8, "Error: short frame"},
    {nullptr, 0x4, "Error: CRC Error"},
    {nullptr, 0x2, "Error: Overrun"},
    {nullptr, 0x1, "Error: Collision"},
};

// The UART has no frames, so 0x800 is the clear to send report instead of the last-in-frame mark,
// and 0x400 marks an address character instead of asking for a CRC. Read with the default table,
// these bits would be misleading.
constexpr BIT Butx[] = {
    {nullptr, 0x8000, "Ready"},
    {nullptr, 0x4000, nullptr},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after transmission"},
    {nullptr, 0x800, "Clear to send report"},
    {nullptr, 0x400, "Address character"},
    {nullptr, 0x200, "Preamble"},
    {nullptr, 0x100, "No stop bit"},
    {nullptr, 0x80, nullptr},
    {nullptr, 0x40, nullptr},
    {nullptr, 0x20, nullptr},
    {nullptr, 0x10, nullptr},
    {nullptr, 0x8, nullptr},
    {nullptr, 0x4, nullptr},
    {nullptr, 0x2, nullptr},
    {nullptr, 0x1, "Error: CTS lost"},
};

// Not each low bit is an error: 0x80 reports an address match, 0x20 a received break, and 0x1 a
// lost carrier. The framing, parity and overrun errors are 0x10, 0x8 and 0x2.
constexpr BIT Burx[] = {
    {nullptr, 0x8000, "Empty"},
    {nullptr, 0x4000, nullptr},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after reception"},
    {nullptr, 0x800, "Control character"},
    {nullptr, 0x400, "Address character"},
    {nullptr, 0x200, "Continuous mode"},
    {nullptr, 0x100, "Idle received"},
    {nullptr, 0x80, "Address match"},
    {nullptr, 0x40, nullptr},
    {nullptr, 0x20, "Break received"},
    {nullptr, 0x10, "Error: Framing"},
    {nullptr, 0x8, "Error: Parity"},
    {nullptr, 0x4, nullptr},
    {nullptr, 0x2, "Error: Overrun"},
    {nullptr, 0x1, "Carrier detect lost"},
};

// Keeps the frame mark 0x800 of the default table and adds the block check and transparency
// controls at 0x200 to 0x40. Its two errors are at the default places, 0x2 and 0x1.
constexpr BIT Bbtx[] = {
    {nullptr, 0x8000, "Ready"},
    {nullptr, 0x4000, "Transmit software use"},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after transmission"},
    {nullptr, 0x800, "Last in frame"},
    {nullptr, 0x400, "Transmit BCS"},
    {nullptr, 0x200, "Clear to send report"},
    {nullptr, 0x100, "BCS enable"},
    {nullptr, 0x80, "Transparent mode"},
    {nullptr, 0x40, "Preceded by SYN/DLE"},
    {nullptr, 0x20, nullptr},
    {nullptr, 0x10, nullptr},
    {nullptr, 0x8, nullptr},
    {nullptr, 0x4, nullptr},
    {nullptr, 0x2, "Error: Underrun"},
    {nullptr, 0x1, "Error: CTS lost"},
};

// Bit 0x800 stands for a control character, not for the last buffer of a frame. Bit 0x4 is the
// block check error where the default table has the CRC error, and 0x8 is parity instead of a
// short frame.
constexpr BIT Bbrx[] = {
    {nullptr, 0x8000, "Empty"},
    {nullptr, 0x4000, nullptr},
    {nullptr, 0x2000, "Wrap"},
    {nullptr, 0x1000, "Interrupt after reception"},
    {nullptr, 0x800, "Control character"},
    {nullptr, 0x400, nullptr},
    {nullptr, 0x200, nullptr},
    {nullptr, 0x100, nullptr},
    {nullptr, 0x80, nullptr},
    {nullptr, 0x40, nullptr},
    {nullptr, 0x20, nullptr},
    {nullptr, 0x10, nullptr},
    {nullptr, 0x8, "Error: Parity"},
    {nullptr, 0x4, "Error: BCS Error"},
    {nullptr, 0x2, "Error: Overrun"},
    {nullptr, 0x1, "Carrier detect lost"},
};

// Layout of a control character word: the character in the low byte, flags in the top two bits.
// 0x400D is the character 0x0D with the reject flag, and the end-of-table bit is clear.
constexpr BIT Buccr[] = {
    {" E", 0x8000, "End of table"},
    {" R", 0x4000, "Reject character"},
    {"rsvd", 0x3F00, nullptr},
    {" CHAR", 0xFF, "Control character value"},
};

// Also a character word, but 0x8000 marks a valid entry here, while in Buccr it ends the table.
// Attaching the wrong one of the two would turn the reading around.
constexpr BIT Buchar[] = {
    {" E", 0x8000, "Entry valid"},
    {"rsvd", 0x7F00, nullptr},
    {" CHAR", 0xFF, "Character value"},
};

// Status byte layout with idle as its one named bit; the upper seven bits are reserved.
constexpr BIT BsccsU[] = {
    {"rsvd", 0xFE, nullptr},
    {" ID", 0x1, "Idle status"},
};

// The widest of the status layouts, with flags status at 0x4 in addition to carrier sense and
// idle.
constexpr BIT BsccsB[] = {
    {"rsvd", 0xF8, nullptr},
    {" FG", 0x4, "Flags status"},
    {" CS", 0x2, "Carrier sense (DPLL)"},
    {" ID", 0x1, "Idle status"},
};

// Carrier sense keeps its place at 0x2 while the idle bit is reserved, so each status table puts a
// given condition at the same mask.
constexpr BIT BsccsE[] = {
    {"rsvd", 0xFC, nullptr},
    {" CS", 0x2, "Carrier sense (DPLL)"},
    {"rsvd", 0x1, nullptr},
};

// The live tables attach_alt_bits may write, with what reset_alt_bits restores.
constinit const ALT_TABLE alt_field_tables[] = {
    {Fdriver_child.data(), Fdriver_child_init.data(), Fdriver_child.size()},
    {Fscc0_regs2.data(), Fscc0_regs2_init.data(), Fscc0_regs2.size()},
    {Fscc1_regs2.data(), Fscc1_regs2_init.data(), Fscc1_regs2.size()},
    {Fscc2_regs2.data(), Fscc2_regs2_init.data(), Fscc2_regs2.size()},
    {Fscc3_regs2.data(), Fscc3_regs2_init.data(), Fscc3_regs2.size()},
    {Fsmc1.data(), Fsmc1_init.data(), Fsmc1.size()},
    {Fsmc2.data(), Fsmc2_init.data(), Fsmc2.size()},
    {gui_Frbd.data(), gui_Frbd_init.data(), gui_Frbd.size()},
    {gui_Ftbd.data(), gui_Ftbd_init.data(), gui_Ftbd.size()},
};

// Gives access to the nine writable field tables without exposing the arrays. The span does not
// own anything; it refers to a constant array with static storage, so it stays valid for the whole
// run. Each element pairs a live table with its initial contents and one size for both, which
// holds because the two arrays have the same type. A new table with fld_alt entries must be added
// to alt_field_tables, or the reset has no way to find it.
std::span<const ALT_TABLE> alt_tables() { return alt_field_tables; }

}  // namespace tables
