// The option tables of the simulated protocol software: one constant table
// per module menu, with the code the host sends, the line the board shows,
// what the option asks, does and which structures it answers with.
#include "sim/protosw.h"

namespace sim {
namespace {

using K = OptionKind;
using A = Act;
using Q = Ask;
// Every row has three slots for what the option asks, filled from the left; N marks a slot that
// asks nothing.
constexpr Q N = Q::None;

// Queue keys of the queue and scan options (the arg field), per module.
enum : int {
  // The keys count up from 1, so kLapbPool is 3, kLapdPool 6, kX25Pool 10 and kFtTx 15; 0 stays
  // free for rows without a queue. The arg field also serves other actions: under A::LocalBusy a 1
  // means set, though 1 is kDrvTx as a queue key, so arg must be read together with its action.
  kDrvTx = 1, kDrvRx, kLapbPool, kLapbTxI, kLapbGarbage, kLapdPool, kLapdTxI, kLapdGarbage, kLapdUi,
  kX25Pool, kX25TxI, kX25Cnf, kX25Intrpt, kX25RxI, kFtTx,
};

// Structure numbers are listed up to a -1. Memory Controller gives four and has no -1, so a reader
// must stop after the fourth entry as well. A shorter list needs its -1: the entries after it are
// zero-filled, and 0 is itself a structure number (option 2 of the driver table). The codes run
// from 5 to 29 without 28, so a row's position does not give its code.
constexpr MenuOption kVexil[] = {
    {5, "SCC tx", K::Plain, A::Records, {110, -1}, {Q::Channel, N, N}, 0},
    {6, "SCC rx", K::Plain, A::Records, {109, -1}, {Q::Channel, N, N}, 0},
    {7, "SCC parameter ram", K::Plain, A::Records, {25, -1}, {Q::Channel, N, N}, 0},
    {8, "SMC parameter ram", K::Plain, A::Records, {29, -1}, {Q::Smc, N, N}, 0},
    {9, "SI parameter ram", K::Plain, A::Records, {46, -1}, {Q::SiTable, N, N}, 0},
    {10, "SPI parameter ram", K::Plain, A::Records, {38, -1}, {N, N, N}, 0},
    {11, "SIM registers", K::Plain, A::Records, {42, 43, -1}, {N, N, N}, 0},
    {12, "Memory Controller", K::Plain, A::Records, {9, 10, 11, 41}, {N, N, N}, 0},
    {13, "General Purpose DMA", K::Plain, A::Records, {7, 8, -1}, {N, N, N}, 0},
    {14, "Serial Channels DMA", K::Plain, A::Records, {44, -1}, {N, N, N}, 0},
    {15, "Interrupt Controller", K::Plain, A::Records, {13, 14, -1}, {N, N, N}, 0},
    {16, "Paralel I/O", K::Plain, A::Records, {12, -1}, {N, N, N}, 0},
    {17, "Timers", K::Plain, A::Records, {15, 16, -1}, {N, N, N}, 0},
    {18, "Communication Processor", K::Plain, A::Records, {33, -1}, {N, N, N}, 0},
    {19, "Baudrate Generator", K::Plain, A::Records, {45, -1}, {N, N, N}, 0},
    {20, "SCC's registers", K::Plain, A::Records, {17, 18, -1}, {Q::Channel, N, N}, 0},
    {21, "SMC's registers", K::Plain, A::Records, {34, 35, -1}, {N, N, N}, 0},
    {22, "PIP block", K::Plain, A::Records, {36, -1}, {N, N, N}, 0},
    {23, "Serial interface", K::Plain, A::Records, {39, 40, -1}, {N, N, N}, 0},
    {24, "SPI block", K::Plain, A::Records, {37, -1}, {N, N, N}, 0},
    {25, "Memory display", K::Plain, A::MemDisplay, {-1}, {Q::Address, Q::Count, N}, 0},
    {26, "Memory modify", K::Plain, A::MemModify, {-1}, {Q::Address, Q::Value, N}, 0},
    {27, "Send a telegram", K::Plain, A::Message, {-1}, {Q::Module, Q::Length, N}, 0},
    {29, "Force standalone operation", K::Plain, A::Message, {-1}, {N, N, N}, 0},
};

// Displaying a transmit queue uses structure 5 and scanning it 3; receive queues use 6 and 4. The
// later tables keep to these numbers. Options 8 and 9 are A::Records yet carry a queue key, so arg
// matters outside A::Queue too. Options 3 and 4 share structure 1 and, apart from code and text,
// differ only in kind.
constexpr MenuOption kDriver[] = {
    {2, "Read/write BSS", K::Plain, A::Records, {0, -1}, {N, N, N}, 0},
    {3, "Read/write child", K::Plain, A::Records, {1, -1}, {Q::Channel, N, N}, 0},
    {4, "Zoom child", K::Zoom, A::Records, {1, -1}, {Q::Channel, N, N}, 0},
    {5, "Transmit single Frame", K::Plain, A::Data, {-1}, {Q::Channel, Q::Length, N}, 0},
    {6, "Receiver", K::Plain, A::Message, {-1}, {Q::Channel, N, N}, 0},
    {7, "Confirmer", K::Plain, A::Message, {-1}, {Q::Channel, N, N}, 0},
    {8, "Display T_FRAME", K::Plain, A::Records, {5, -1}, {Q::Channel, N, N}, kDrvTx},
    {9, "Display R_FRAME", K::Plain, A::Records, {6, -1}, {Q::Channel, N, N}, kDrvRx},
    {10, "Display Tx q (short)", K::Plain, A::Queue, {5, -1}, {Q::Channel, N, N}, kDrvTx},
    {11, "Display Rx q (short)", K::Plain, A::Queue, {6, -1}, {Q::Channel, N, N}, kDrvRx},
    {12, "Scan Tx queue", K::Scan, A::Queue, {3, -1}, {Q::Channel, N, N}, kDrvTx},
    {13, "Scan Rx queue", K::Scan, A::Queue, {4, -1}, {Q::Channel, N, N}, kDrvRx},
    {14, "Re-configure driver", K::Plain, A::Message, {-1}, {Q::Channel, Q::Mode, N}, 0},
    {15, "Reset driver module", K::Plain, A::ResetModule, {0, 1, -1}, {N, N, N}, 0},
    {16, "Reset SCC driver", K::Plain, A::Message, {-1}, {Q::Channel, N, N}, 0},
    {17, "Reset SPI driver", K::Plain, A::Message, {-1}, {N, N, N}, 0},
    {18, "RESET SMC driver", K::Plain, A::Message, {-1}, {Q::Smc, N, N}, 0},
    {19, "Add ETHERNET address", K::Plain, A::Message, {-1}, {Q::Address, N, N}, 0},
    {20, "Clear ETHERNET address", K::Plain, A::Message, {-1}, {Q::Address, N, N}, 0},
};

// A::ResetModule alone does not tell how much is reset; that is in the list and the question.
// Option 12 asks nothing and lists 84, 85, 86 and 89, while option 15 asks for a link and lists
// only 86, the statistics. Options 22 and 23 also share one action, told apart by arg: 1 sets
// local busy, 0 clears it.
constexpr MenuOption kLapb[] = {
    {2, "Read/write BSS", K::Plain, A::Records, {89, -1}, {N, N, N}, 0},
    {3, "Read/write link", K::Plain, A::Records, {84, -1}, {Q::Link, N, N}, 0},
    {4, "Read/Set link parameters", K::Plain, A::Records, {85, -1}, {Q::Link, N, N}, 0},
    {5, "Zoom link", K::Zoom, A::Records, {84, -1}, {Q::Link, N, N}, 0},
    {6, "Display LAPB Tx pool", K::Plain, A::Queue, {5, -1}, {N, N, N}, kLapbPool},
    {7, "Display link Tx I queue", K::Plain, A::Queue, {5, -1}, {Q::Link, N, N}, kLapbTxI},
    {8, "Display link Tx I garbage queue", K::Plain, A::Queue, {5, -1}, {Q::Link, N, N}, kLapbGarbage},
    {9, "Scan LAPB Tx pool", K::Scan, A::Queue, {3, -1}, {N, N, N}, kLapbPool},
    {10, "Scan link Tx I queue", K::Scan, A::Queue, {3, -1}, {Q::Link, N, N}, kLapbTxI},
    {11, "Scan link Tx I garbage queue", K::Scan, A::Queue, {3, -1}, {Q::Link, N, N}, kLapbGarbage},
    {12, "Reset LAPB module", K::Plain, A::ResetModule, {84, 85, 86, 89}, {N, N, N}, 0},
    {13, "Configure link", K::Plain, A::Records, {87, -1}, {Q::Link, N, N}, 0},
    {14, "Set LAPB event mask", K::Plain, A::Records, {88, -1}, {N, N, N}, 0},
    {15, "Reset LAPB error counters", K::Plain, A::ResetModule, {86, -1}, {Q::Link, N, N}, 0},
    {16, "DL_CONNECT request", K::Plain, A::Connect, {84, -1}, {Q::Link, N, N}, 0},
    {17, "DL_DISCONNECT request", K::Plain, A::Disconnect, {84, -1}, {Q::Link, N, N}, 0},
    {18, "DL_DATA request", K::Plain, A::Data, {-1}, {Q::Link, Q::Length, N}, 0},
    {19, "Clear garbage queue", K::Plain, A::Message, {-1}, {Q::Link, N, N}, 0},
    {20, "Read/Set link statistics", K::Plain, A::Records, {86, -1}, {Q::Link, N, N}, 0},
    {21, "Zoom link statistics", K::Zoom, A::Records, {86, -1}, {Q::Link, N, N}, 0},
    {22, "Set local busy", K::Plain, A::LocalBusy, {-1}, {Q::Link, N, N}, 1},
    {23, "Clear local busy", K::Plain, A::LocalBusy, {-1}, {Q::Link, N, N}, 0},
};

// The codes match the LAPB table up to 8 and then shift: 9 displays the UI queue here but scans
// the pool there, so a code means nothing without its menu. Options 23 and 24 have the same action
// and questions; only arg separates the DL_DATA request (0) from the unit data request (1). These
// are flags, not queue keys.
constexpr MenuOption kLapd[] = {
    {2, "Read/write BSS", K::Plain, A::Records, {97, -1}, {N, N, N}, 0},
    {3, "Read/write link", K::Plain, A::Records, {91, -1}, {Q::Link, N, N}, 0},
    {4, "Read/Set link parameters", K::Plain, A::Records, {92, -1}, {Q::Link, N, N}, 0},
    {5, "Zoom link", K::Zoom, A::Records, {91, -1}, {Q::Link, N, N}, 0},
    {6, "Display LAPD Tx pool", K::Plain, A::Queue, {5, -1}, {N, N, N}, kLapdPool},
    {7, "Display link Tx I queue", K::Plain, A::Queue, {5, -1}, {Q::Link, N, N}, kLapdTxI},
    {8, "Display link Tx I garbage queue", K::Plain, A::Queue, {5, -1}, {Q::Link, N, N}, kLapdGarbage},
    {9, "Display link Tx UI queue", K::Plain, A::Queue, {5, -1}, {Q::Link, N, N}, kLapdUi},
    {10, "Scan LAPD module", K::Scan, A::Queue, {3, -1}, {N, N, N}, kLapdPool},
    {11, "Scan link Tx I queue", K::Scan, A::Queue, {3, -1}, {Q::Link, N, N}, kLapdTxI},
    {12, "Scan link Tx I garbage queue", K::Scan, A::Queue, {3, -1}, {Q::Link, N, N}, kLapdGarbage},
    {13, "Scan link Tx UI queue", K::Scan, A::Queue, {3, -1}, {Q::Link, N, N}, kLapdUi},
    {14, "Reset LAPD module", K::Plain, A::ResetModule, {91, 92, 93, 97}, {N, N, N}, 0},
    {15, "Configure link", K::Plain, A::Records, {94, -1}, {Q::Link, N, N}, 0},
    {16, "Set LAPD event mask", K::Plain, A::Records, {96, -1}, {N, N, N}, 0},
    {17, "Reset LAPD error counters", K::Plain, A::ResetModule, {93, -1}, {Q::Link, N, N}, 0},
    {18, "MDL_ASSIGN request", K::Plain, A::Records, {95, -1}, {Q::Link, N, N}, 0},
    {19, "MDL_REMOVE request", K::Plain, A::Message, {-1}, {Q::Link, N, N}, 0},
    {20, "MDL_ERROR responce", K::Plain, A::Message, {-1}, {Q::Link, N, N}, 0},
    {21, "DL_ESTABLISH request", K::Plain, A::Connect, {91, -1}, {Q::Link, N, N}, 0},
    {22, "DL_RELEASE request", K::Plain, A::Disconnect, {91, -1}, {Q::Link, N, N}, 0},
    {23, "DL_DATA request", K::Plain, A::Data, {-1}, {Q::Link, Q::Length, N}, 0},
    {24, "(M)DL_UNIT_DATA request", K::Plain, A::Data, {-1}, {Q::Link, Q::Length, N}, 1},
    {25, "MDL_XID request", K::Plain, A::Message, {-1}, {Q::Link, N, N}, 0},
    {26, "MDL_XID responce", K::Plain, A::Message, {-1}, {Q::Link, N, N}, 0},
    {27, "Clear garbage queue", K::Plain, A::Message, {-1}, {Q::Link, N, N}, 0},
    {28, "Read/Set link statistics", K::Plain, A::Records, {93, -1}, {Q::Link, N, N}, 0},
    {29, "Zoom link statistics", K::Zoom, A::Records, {93, -1}, {Q::Link, N, N}, 0},
    {30, "Set local busy", K::Plain, A::LocalBusy, {-1}, {Q::Link, N, N}, 1},
    {31, "Clear local busy", K::Plain, A::LocalBusy, {-1}, {Q::Link, N, N}, 0},
};

// Configuring uses other structures than reading: 101 against 99 for an lchan, 103 against 102 for
// an intr. Options 22 and 23 list the lchan structure 99 first, then 105 for the call or 106 for
// the clear, while the responses 26 and 27 are messages without a structure. Options 14 and 19
// concern a receive queue, hence 6 and 4 in place of 5 and 3.
constexpr MenuOption kX25[] = {
    {2, "Read/write BSS", K::Plain, A::Records, {100, -1}, {N, N, N}, 0},
    {3, "Read/write intr", K::Plain, A::Records, {102, -1}, {Q::Intr, N, N}, 0},
    {4, "Read/write lchan", K::Plain, A::Records, {99, -1}, {Q::Lchan, N, N}, 0},
    {5, "Zoom lchan", K::Zoom, A::Records, {99, -1}, {Q::Lchan, N, N}, 0},
    {6, "Restart intr", K::Plain, A::Message, {-1}, {Q::Intr, N, N}, 0},
    {7, "Configure lchan", K::Plain, A::Records, {101, -1}, {Q::Lchan, N, N}, 0},
    {8, "Configure interface", K::Plain, A::Records, {103, -1}, {Q::Intr, N, N}, 0},
    {9, "Reset X25 module", K::Plain, A::ResetModule, {99, 100, 102, -1}, {N, N, N}, 0},
    {10, "Display X25 Tx pool", K::Plain, A::Queue, {5, -1}, {N, N, N}, kX25Pool},
    {11, "Display lchan Tx I queue", K::Plain, A::Queue, {5, -1}, {Q::Lchan, N, N}, kX25TxI},
    {12, "Display lchan CNF queue", K::Plain, A::Queue, {5, -1}, {Q::Lchan, N, N}, kX25Cnf},
    {13, "Display lchan INTRPT queue", K::Plain, A::Queue, {5, -1}, {Q::Lchan, N, N}, kX25Intrpt},
    {14, "Display lchan Rx I queue", K::Plain, A::Queue, {6, -1}, {Q::Lchan, N, N}, kX25RxI},
    {15, "Scan X25 Tx pool", K::Scan, A::Queue, {3, -1}, {N, N, N}, kX25Pool},
    {16, "Scan lchan Tx I queue", K::Scan, A::Queue, {3, -1}, {Q::Lchan, N, N}, kX25TxI},
    {17, "Scan lchan CNF queue", K::Scan, A::Queue, {3, -1}, {Q::Lchan, N, N}, kX25Cnf},
    {18, "Scan lchan INTRPT queue", K::Scan, A::Queue, {3, -1}, {Q::Lchan, N, N}, kX25Intrpt},
    {19, "Scan lchan Rx I queue", K::Scan, A::Queue, {4, -1}, {Q::Lchan, N, N}, kX25RxI},
    {20, "N_DATA request", K::Plain, A::Data, {-1}, {Q::Lchan, Q::Length, N}, 0},
    {21, "N_INTRPT request", K::Plain, A::Message, {-1}, {Q::Lchan, N, N}, 0},
    {22, "N_CALL request", K::Plain, A::Connect, {99, 105, -1}, {Q::Lchan, N, N}, 0},
    {23, "N_CLR request", K::Plain, A::Disconnect, {99, 106, -1}, {Q::Lchan, N, N}, 0},
    {24, "N_RESET request", K::Plain, A::Message, {-1}, {Q::Lchan, N, N}, 0},
    {25, "N_INTRPT response", K::Plain, A::Message, {-1}, {Q::Lchan, N, N}, 0},
    {26, "N_CALL response", K::Plain, A::Message, {-1}, {Q::Lchan, N, N}, 0},
    {27, "N_CLR response", K::Plain, A::Message, {-1}, {Q::Lchan, N, N}, 0},
    {28, "N_RESET response", K::Plain, A::Message, {-1}, {Q::Lchan, N, N}, 0},
    {29, "MN_REG request", K::Plain, A::Records, {107, -1}, {Q::Intr, N, N}, 0},
    {30, "Local Busy Detected", K::Plain, A::LocalBusy, {-1}, {Q::Lchan, N, N}, 1},
    {31, "Local Busy Cleared", K::Plain, A::LocalBusy, {-1}, {Q::Lchan, N, N}, 0},
};

// There is no code 2 here, though five other menus have one. Option 3 uses structure 2, not the
// driver table's structure 1, although both rows carry the same text.
constexpr MenuOption kBisync[] = {
    {1, "Configure channel", K::Plain, A::Records, {111, -1}, {Q::Channel, N, N}, 0},
    {3, "Read/write child", K::Plain, A::Records, {2, -1}, {Q::Channel, N, N}, 0},
    {4, "Tx message", K::Plain, A::Data, {-1}, {Q::Channel, Q::Length, N}, 0},
};

// The kind field decides whether an option zooms, not its text: option 13 is K::Zoom though it
// only says status. Option 10 is A::Records with structure 82, while option 9 is a message that
// asks for the child first and then the file.
constexpr MenuOption kFt[] = {
    {2, "Read/write BSS", K::Plain, A::Records, {80, 81, -1}, {N, N, N}, 0},
    {3, "Read/write child", K::Plain, A::Records, {78, -1}, {Q::Child, N, N}, 0},
    {4, "Zoom child", K::Zoom, A::Records, {78, -1}, {Q::Child, N, N}, 0},
    {5, "Display child Tx queue", K::Plain, A::Queue, {5, -1}, {Q::Child, N, N}, kFtTx},
    {6, "Scan child Tx queue", K::Scan, A::Queue, {3, -1}, {Q::Child, N, N}, kFtTx},
    {7, "Reset FT module", K::Plain, A::ResetModule, {78, 80, 108, -1}, {N, N, N}, 0},
    {8, "Configure child", K::Plain, A::Records, {79, -1}, {Q::Child, N, N}, 0},
    {9, "Load file", K::Plain, A::Message, {-1}, {Q::Child, Q::File, N}, 0},
    {10, "Start Tx", K::Plain, A::Records, {82, -1}, {Q::Child, N, N}, 0},
    {11, "Abort Tx", K::Plain, A::Message, {-1}, {Q::Child, N, N}, 0},
    {12, "Abort Rx", K::Plain, A::Message, {-1}, {Q::Child, N, N}, 0},
    {13, "FT status", K::Zoom, A::Records, {108, -1}, {Q::Child, N, N}, 0},
    {14, "Transparent mode", K::Plain, A::Records, {83, -1}, {Q::Child, N, N}, 0},
    {15, "Enable transparent RX", K::Plain, A::Message, {-1}, {Q::Child, N, N}, 0},
    {16, "Disable transparent RX", K::Plain, A::Message, {-1}, {Q::Child, N, N}, 0},
};

// The first field must equal the entry's position, because find_option() uses the menu number as
// an index: menu 4 has to be the X25 entry at index 4. The third field cannot replace it, as the
// VEXIL and driver entries both have 0x00.
constexpr ModuleMenu kMenus[] = {
    {0, "VEXIL menu", 0x00, kVexil}, {1, "Driver menu", 0x00, kDriver}, {2, "LAPB menu", 0x01, kLapb},
    {3, "LAPD menu", 0x11, kLapd},   {4, "X25 menu", 0x02, kX25},       {5, "BiSync menu", 0x41, kBisync},
    {6, "FT menu", 0x06, kFt},
};

}  // namespace

// The span views an array with static lifetime, so callers may keep it and have nothing to free.
std::span<const ModuleMenu> module_menus() { return kMenus; }

// find_option(1, 12) passes the driver rows 2 to 11 and returns "Scan Tx queue"; find_option(0,
// 28) goes through the whole VEXIL table and returns null. The pointer leads into a constant table
// and stays valid for the life of the process.
const MenuOption* find_option(int menu, int code) {
  // This test must precede the index below: with seven menus, -1 and 7 would both read outside the
  // array.
  if (menu < 0 || menu >= int(std::size(kMenus))) return nullptr;
  // Codes have gaps and different starts, so the rows are searched: code 5 is row 0 of VEXIL but
  // row 3 of the driver table. The loop variable must be a reference, since its address is
  // returned.
  for (const auto& o : kMenus[menu].options)
    if (o.code == code) return &o;
  // Callers must test for null: a menu that exists may still lack the code.
  return nullptr;
}

}  // namespace sim
