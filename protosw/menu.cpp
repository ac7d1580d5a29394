#include "protosw/menu.h"

#include <cstring>

#include "host/host.h"
#include "lib/win.h"
#include "protosw/vdifs.h"
#include "protosw/vhistory.h"
#include "protosw/vstruct.h"
#include "session/session.h"

namespace protosw {

using win::STRUCT_DESC;
using win::STRUCT_ITEM;

MENU_DESC menu_desc[8] = {{27, 4, 14}, {19, 2, 10}, {22, 2, 11}, {30, 2, 15},
                          {30, 2, 16}, {3, 2, 3},   {15, 2, 8},  {3, 2, 8}};
std::int16_t vexil_menu_num = 8;
char menu_dummy_data[4] = {};
MenuState menu_state;

namespace {

// An option button: its first character is its key; len holds the code the
// board software expects.
constexpr STRUCT_ITEM opt(const char* title, std::uint8_t row, std::uint8_t col, std::uint8_t code) {
  STRUCT_ITEM it;
  it.type = win::kItemButton;
  it.title = title;
  it.ofs = 0;
  it.row = row;
  it.col = col;
  // The code is independent of the item's position: in the main menu item 1 has code 18 and item 2
  // has code 5. Items can therefore be laid out freely as long as each keeps its code.
  it.len = code;
  return it;
}

// Keeps an empty cell of a column; never selectable.
constexpr STRUCT_ITEM blank(std::uint8_t row, std::uint8_t col) {
  STRUCT_ITEM it;
  // A blank still takes up an index. Dropping the one at index 21 of the main menu would move quit
  // from 27 to 26, away from the number in menu_desc.
  it.type = win::kItemField | win::kItemReadOnly;
  it.row = row;
  it.col = col;
  return it;
}

constexpr STRUCT_ITEM quit(std::uint8_t row, std::uint8_t col) {
  STRUCT_ITEM it;
  // No code is set, because quitting is recognised by the item's index and is never sent to the
  // board.
  it.type = win::kItemButton;
  it.title = " quit menu ";
  it.ofs = 1;
  it.row = row;
  it.col = col;
  return it;
}

// Type 0 ends an item table. item_count runs until it meets this entry, so each table must finish
// with it.
constexpr STRUCT_ITEM kEnd{};

// Texts rewritten at run time: the release in the main menu's title and the
// on/off mark of "Record displays".
char vexil_title[] = " VEXIL menu   Version      ";
// Index of the first of the six trailing blanks; the 1 takes off the terminating zero that sizeof
// counts.
constexpr std::size_t kReleaseAt = sizeof vexil_title - 1 - 6;
// The leading "0" is the button's key, so only the five characters from index 17 on may be
// rewritten. "0 Record displays" is 17 characters long, which is where kRecordMark comes from.
char record_line[] = "0 Record displays_____";
constexpr int kRecordMark = 17;  // "_____" off, " +   " on
constexpr int kRecordFileName = 17;

STRUCT_ITEM VEXIL_items[] = {
    opt(record_line, 1, 1, 4),
    opt("1 Communication Processor___", 1, 25, 18),
    opt("2 SCC tx______________", 2, 1, 5),
    opt("3 Baudrate Generator________", 2, 25, 19),
    opt("4 SCC rx______________", 3, 1, 6),
    opt("5 SCC's registers___________", 3, 25, 20),
    opt("6 SCC parameter ram___", 4, 1, 7),
    opt("7 SMC's registers___________", 4, 25, 21),
    opt("8 SMC parameter ram___", 5, 1, 8),
    opt("9 PIP block_________________", 5, 25, 22),
    opt("a SI parameter ram____", 6, 1, 9),
    opt("b Serial interface__________", 6, 25, 23),
    opt("c SPI parameter ram___", 7, 1, 10),
    opt("d SPI block_________________", 7, 25, 24),
    opt("e SIM registers_______", 8, 1, 11),
    opt("f Memory display____________", 8, 25, 25),
    opt("g Memory Controller___", 9, 1, 12),
    opt("h Memory modify_____________", 9, 25, 26),
    opt("i General Purpose DMA_", 10, 1, 13),
    opt("j Send a telegram___________", 10, 25, 27),
    opt("k Serial Channels DMA_", 11, 1, 14),
    blank(11, 25),
    opt("l Force standalone operation", 11, 25, 29),
    opt("m Interrupt Controller", 12, 1, 15),
    opt("n Paralel I/O_________", 13, 1, 16),
    blank(13, 25),
    opt("o Timers______________", 14, 1, 17),
    quit(16, 19),
    kEnd,
};

STRUCT_ITEM DRIVER_items[] = {
    opt("0 Read/write BSS________", 1, 1, 2),  opt("1 Scan Tx queue_________", 1, 27, 12),
    opt("2 Read/write child______", 2, 1, 3),  opt("3 Scan Rx queue_________", 2, 27, 13),
    opt("4 Zoom child____________", 3, 1, 4),  opt("5 Re-configure driver___", 3, 27, 14),
    opt("6 Transmit single Frame_", 4, 1, 5),  opt("7 Reset driver module___", 4, 27, 15),
    opt("8 Receiver______________", 5, 1, 6),  opt("9 Reset SCC driver______", 5, 27, 16),
    opt("a Confirmer_____________", 6, 1, 7),  opt("b Reset SPI driver______", 6, 27, 17),
    opt("c Display T_FRAME_______", 7, 1, 8),  opt("d RESET SMC driver______", 7, 27, 18),
    opt("e Display R_FRAME_______", 8, 1, 9),  opt("f Add ETHERNET address__", 8, 27, 19),
    opt("g Display Tx q (short)__", 9, 1, 10), opt("h Clear ETHERNET address", 9, 27, 20),
    opt("i Display Rx q (short)__", 10, 1, 11), quit(12, 26),
    kEnd,
};

STRUCT_ITEM LAPB_items[] = {
    opt("0 Read/write BSS_________________", 1, 1, 2),   opt("1 Configure link___________", 1, 36, 13),
    opt("2 Read/write link________________", 2, 1, 3),   opt("3 Set LAPB event mask______", 2, 36, 14),
    opt("4 Read/Set link parameters_______", 3, 1, 4),   opt("5 Reset LAPB error counters", 3, 36, 15),
    opt("6 Zoom link______________________", 4, 1, 5),   opt("7 DL_CONNECT request_______", 4, 36, 16),
    opt("8 Display LAPB Tx pool___________", 5, 1, 6),   opt("9 DL_DISCONNECT request____", 5, 36, 17),
    opt("a Display link Tx I queue________", 6, 1, 7),   opt("b DL_DATA request__________", 6, 36, 18),
    opt("c Display link Tx I garbage queue", 7, 1, 8),   opt("d Clear garbage queue______", 7, 36, 19),
    opt("e Scan LAPB Tx pool______________", 8, 1, 9),   opt("f Read/Set link statistics_", 8, 36, 20),
    opt("g Scan link Tx I queue___________", 9, 1, 10),  opt("h Zoom link statistics_____", 9, 36, 21),
    opt("i Scan link Tx I garbage queue___", 10, 1, 11), opt("j Set local busy___________", 10, 36, 22),
    opt("k Reset LAPB module______________", 11, 1, 12), opt("l Clear local busy_________", 11, 36, 23),
    quit(13, 30),
    kEnd,
};

STRUCT_ITEM LAPD_items[] = {
    opt("0 Read/write BSS_________________", 1, 1, 2),   opt("1 Reset LAPD error counters", 1, 36, 17),
    opt("2 Read/write link________________", 2, 1, 3),   opt("3 MDL_ASSIGN request_______", 2, 36, 18),
    opt("4 Read/Set link parameters_______", 3, 1, 4),   opt("5 MDL_REMOVE request_______", 3, 36, 19),
    opt("6 Zoom link______________________", 4, 1, 5),   opt("7 MDL_ERROR responce_______", 4, 36, 20),
    opt("8 Display LAPD Tx pool___________", 5, 1, 6),   opt("9 DL_ESTABLISH request_____", 5, 36, 21),
    opt("a Display link Tx I queue________", 6, 1, 7),   opt("b DL_RELEASE request_______", 6, 36, 22),
    opt("c Display link Tx I garbage queue", 7, 1, 8),   opt("d DL_DATA request__________", 7, 36, 23),
    opt("e Display link Tx UI queue_______", 8, 1, 9),   opt("f (M)DL_UNIT_DATA request__", 8, 36, 24),
    opt("g Scan LAPD module_______________", 9, 1, 10),  opt("h MDL_XID request__________", 9, 36, 25),
    opt("i Scan link Tx I queue___________", 10, 1, 11), opt("j MDL_XID responce_________", 10, 36, 26),
    opt("k Scan link Tx I garbage queue___", 11, 1, 12), opt("l Clear garbage queue______", 11, 36, 27),
    opt("m Scan link Tx UI queue__________", 12, 1, 13), opt("n Read/Set link statistics_", 12, 36, 28),
    opt("o Reset LAPD module______________", 13, 1, 14), opt("p Zoom link statistics_____", 13, 36, 29),
    opt("r Configure link_________________", 14, 1, 15), opt("s Set local busy___________", 14, 36, 30),
    opt("t Set LAPD event mask____________", 15, 1, 16), opt("u Clear local busy_________", 15, 36, 31),
    quit(17, 30),
    kEnd,
};

STRUCT_ITEM X25_items[] = {
    opt("0 Read/write BSS____________", 1, 1, 2),   opt("1 Scan lchan INTRPT queue", 1, 31, 18),
    opt("2 Read/write intr___________", 2, 1, 3),   opt("3 Scan lchan Rx I queue__", 2, 31, 19),
    opt("4 Read/write lchan__________", 3, 1, 4),   opt("5 N_DATA request_________", 3, 31, 20),
    opt("6 Zoom lchan________________", 4, 1, 5),   opt("7 N_INTRPT request_______", 4, 31, 21),
    opt("8 Restart intr______________", 5, 1, 6),   opt("9 N_CALL request_________", 5, 31, 22),
    opt("a Configure lchan___________", 6, 1, 7),   opt("b N_CLR request__________", 6, 31, 23),
    opt("c Configure interface_______", 7, 1, 8),   opt("d N_RESET request________", 7, 31, 24),
    opt("e Reset X25 module__________", 8, 1, 9),   opt("f N_INTRPT response______", 8, 31, 25),
    opt("g Display X25 Tx pool_______", 9, 1, 10),  opt("h N_CALL response________", 9, 31, 26),
    opt("i Display lchan Tx I queue__", 10, 1, 11), opt("j N_CLR response_________", 10, 31, 27),
    opt("k Display lchan CNF queue___", 11, 1, 12), opt("l N_RESET response_______", 11, 31, 28),
    opt("m Display lchan INTRPT queue", 12, 1, 13), opt("n MN_REG request_________", 12, 31, 29),
    opt("o Display lchan Rx I queue__", 13, 1, 14), opt("p Local Busy Detected____", 13, 31, 30),
    opt("r Scan X25 Tx pool__________", 14, 1, 15), opt("s Local Busy Cleared_____", 14, 31, 31),
    opt("t Scan lchan Tx I queue_____", 15, 1, 16), opt("v Scan lchan CNF queue______", 16, 1, 17),
    quit(18, 25),
    kEnd,
};

STRUCT_ITEM BISYNC_items[] = {
    opt("0 Configure channel", 1, 1, 1),
    opt("1 Read/write child_", 3, 1, 3),
    opt("2 Tx message_______", 5, 1, 4),
    quit(7, 5),
    kEnd,
};

STRUCT_ITEM FT_items[] = {
    opt("0 Read/write BSS________", 1, 1, 2), opt("1 Start Tx______________", 1, 27, 10),
    opt("2 Read/write child______", 2, 1, 3), opt("3 Abort Tx______________", 2, 27, 11),
    opt("4 Zoom child____________", 3, 1, 4), opt("5 Abort Rx______________", 3, 27, 12),
    opt("6 Display child Tx queue", 4, 1, 5), opt("7 FT status_____________", 4, 27, 13),
    opt("8 Scan child Tx queue___", 5, 1, 6), opt("9 Transparent mode______", 5, 27, 14),
    opt("a Reset FT module_______", 6, 1, 7), opt("b Enable transparent RX_", 6, 27, 15),
    opt("c Configure child_______", 7, 1, 8), opt("d Disable transparent RX", 7, 27, 16),
    opt("e Load file_____________", 8, 1, 9), quit(10, 6),
    kEnd,
};

// All menus share menu_dummy_data as their data: the items are buttons and blanks, with no values
// of their own to edit.
STRUCT_DESC menu_desc_of(const char* title, win::StructFn fnc, STRUCT_ITEM* items, std::int16_t x, std::int16_t y,
                         std::int16_t x1, std::int16_t y1) {
  STRUCT_DESC d;
  d.name = title;
  d.fnc = fnc;
  d.items = items;
  d.x = x;
  d.y = y;
  d.x1 = x1;
  d.y1 = y1;
  d.data = menu_dummy_data;
  return d;
}

STRUCT_DESC VEXIL_struct = menu_desc_of(vexil_title, VEXIL_menu_fnc, VEXIL_items, 1, 2, 54, 19);
STRUCT_DESC DRIVER_struct = menu_desc_of(" Driver menu ", DRIVER_menu_fnc, DRIVER_items, 2, 3, 53, 16);
STRUCT_DESC LAPB_struct = menu_desc_of(" LAPB menu ", LAPB_menu_fnc, LAPB_items, 3, 4, 66, 18);
STRUCT_DESC LAPD_struct = menu_desc_of(" LAPD menu ", LAPD_menu_fnc, LAPD_items, 4, 5, 67, 23);
STRUCT_DESC X25_struct = menu_desc_of(" X25 menu ", X25_menu_fnc, X25_items, 5, 5, 61, 24);
STRUCT_DESC BISYNC_struct = menu_desc_of(" BiSync menu ", BISYNC_menu_fnc, BISYNC_items, 7, 8, 29, 17);
STRUCT_DESC FT_struct = menu_desc_of(" FT menu ", FT_menu_fnc, FT_items, 9, 10, 60, 21);

// Scan and zoom options by menu; lists end with 0.
constexpr std::uint8_t kScanCodes[kMenus][6] = {{0}, {12, 13}, {9, 10, 11}, {10, 11, 12, 13}, {15, 16, 17, 18, 19}, {0}, {6}};
// These are codes, not item indices. "FT status" (code 13) counts as a zoom along with "Zoom
// child" (code 4), so it is refused while history is recorded.
constexpr std::uint8_t kZoomCodes[kMenus][3] = {{0}, {4}, {5, 21}, {5, 29}, {5}, {0}, {4, 13}};

template <std::size_t N>
bool listed(const std::uint8_t (&codes)[N], int code) {
  // Zero is skipped because it fills the unused places of each row. Without that test code 0,
  // which stands for no item, would match in every menu.
  for (std::uint8_t c : codes)
    if (c != 0 && c == code) return true;
  return false;
}

// Guards the subscripts of the tables above, so it has to be tested before any of them is indexed.
bool valid_menu(int menu_id) { return menu_id >= 0 && menu_id < kMenus; }

int item_count(const STRUCT_DESC* d) {
  int n = 0;
  while (d->items[n].type != 0) ++n;
  return n;
}

// The mark must be exactly five characters, since it is copied without a terminator: a longer one
// would overwrite the end of the string, a shorter one would leave part of the old mark. The line
// is item 0 of the main menu and is redrawn only while that menu is open.
void set_record_mark(const char* mark) {
  std::memcpy(record_line + kRecordMark, mark, std::strlen(mark));
  if (menu_struct_ids[0]) win::wstruct_print_item(menu_struct_ids[0], 0);
}

}  // namespace

// The position is the menu number. It must agree with the number each callback below passes on,
// with the rows of kScanCodes and kZoomCodes, and with the first digit of the message to the
// board.
STRUCT_DESC* menu_structs[kMenus] = {&VEXIL_struct, &DRIVER_struct, &LAPB_struct, &LAPD_struct,
                                     &X25_struct,   &BISYNC_struct, &FT_struct};

// The callback receives only an action and a value, so each menu needs its own function to supply
// its number.
int VEXIL_menu_fnc(int act, int val) { return menu_action(0, act, val); }
int DRIVER_menu_fnc(int act, int val) { return menu_action(1, act, val); }
int LAPB_menu_fnc(int act, int val) { return menu_action(2, act, val); }
int LAPD_menu_fnc(int act, int val) { return menu_action(3, act, val); }
int X25_menu_fnc(int act, int val) { return menu_action(4, act, val); }
int BISYNC_menu_fnc(int act, int val) { return menu_action(5, act, val); }
int FT_menu_fnc(int act, int val) { return menu_action(6, act, val); }

int menu_open(std::int16_t menu_id) {
  if (!valid_menu(menu_id)) return 0;
  STRUCT_DESC* d = menu_structs[menu_id];
  // A menu that is already open is brought to the front instead of being opened twice. This comes
  // before the check for other windows, so that check cannot keep an open menu from being
  // activated.
  if (menu_struct_ids[menu_id] && d->wind) {
    win::wactive(d->wind);
    return 0;
  }
  if (check_open_vexil_windows()) return 0;
  menu_struct_ids[menu_id] = std::int16_t(win::wstruct_open(d));
  return 0;
}

void open_main_menu() {
  char rel[8];
  // The masks leave one hex digit each, so the text is always five characters: version 2, revision
  // 1 gives " 2.1 ". With its terminator it fills the six blanks exactly. It is written before
  // menu_open so that a newly opened window has the release in its title.
  std::snprintf(rel, sizeof rel, " %1x.%1x ", host::host_ver & 0xF, host::host_rev & 0xF);
  // Over the last six blanks of the title as built (also when called again).
  std::memcpy(vexil_title + kReleaseAt, rel, std::strlen(rel) + 1);
  menu_open(0);
}

int menu_action(int menu_id, int act, int val) {
  if (act != win::kActChosen || !valid_menu(menu_id)) return 0;
  // val is the index of the chosen item. Clearing the id after closing matters: menu_open takes a
  // nonzero id as a sign that the window may still be there.
  if (val == menu_desc[menu_id].quit) {
    win::wstruct_close(menu_struct_ids[menu_id]);
    menu_struct_ids[menu_id] = 0;
    return 0;
  }
  return send_menu_option(menu_id, val);
}

void check_scan_option(int menu_id, int code) {
  scan_menu_option = valid_menu(menu_id) && listed(kScanCodes[menu_id], code);
}

void check_zoom_option(int menu_id, int code) {
  zoom_menu_option = valid_menu(menu_id) && listed(kZoomCodes[menu_id], code);
}

// Returns 1 when the choice was the record switch, also when the prompt is cancelled or the file
// cannot be opened, so that the caller sends nothing. Returns 0 for any other option.
int check_record_displays(int menu_id, int code) {
  if (menu_id != 0 || code != 4) return 0;
  // The mark itself is the on/off state: " +   " is copied to index 17, which puts the "+" at 18.
  if (record_line[kRecordMark + 1] == '+') {
    if (record_displays_file) std::fclose(record_displays_file);
    record_displays_file = nullptr;
    set_record_mark("_____");
    return 1;
  }
  char name[kRecordFileName + 4] = {};
  // 27 is the Escape key: recording stays off and no file is touched. Otherwise the file is opened
  // with "w", which empties an existing file of that name.
  if (win::wprompt_str("ENTER HISTORY FILE NAME:", name, kRecordFileName, 1) == 27) return 1;
  std::FILE* f = std::fopen(name, "w");
  if (!f) {
    win::error_msg("can't open file");
    return 1;
  }
  // File and mark change only after the open has succeeded, so a failure leaves recording off.
  record_displays_file = f;
  set_record_mark(" +   ");
  return 1;
}

int send_menu_option(int menu_id, int option) {
  if (!valid_menu(menu_id)) return 0;
  // Indices outside the menu (the exit request) name no item: code 0.
  const STRUCT_DESC* d = menu_structs[menu_id];
  const int code = option >= 0 && option < item_count(d) ? d->items[option].len : 0;
  if (check_record_displays(menu_id, code)) return 0;
  check_scan_option(menu_id, code);
  check_zoom_option(menu_id, code);
  if (zoom_menu_option && vhistory_recording) {
    win::error_msg("zoom not allowed when recording history");
    return 0;
  }
  const char message[5] = {char('0' + menu_id), char('0' + code / 10 % 10), char('0' + code % 10), '\r', 0};
  struct_sequence(0, message);
  // The history holds only what reached the board: not a refused zoom, not
  // an option the stopped software never got.
  if (send_reply(message)) vhistory_record_option(menu_id, option);
  ready_for_option = 0;
  return 0;
}

int exit_fnc(std::int16_t) {
  // A zoom is stopped first: the board takes no option while it refreshes.
  leave_zoom();
  send_menu_option(0, -2 * menu_desc[0].deleted);
  // The monitor's reply marker ends the software and sets debugger_ready.
  if (session::vexil_sw_run) session::wait_until({.done = [] { return host::debugger_ready != 0; }, .sw = true});
  return 0;
}

void reset_menu_state() {
  for (int i = 0; i < kMenus; ++i)
    if (menu_struct_ids[i]) win::wstruct_close(menu_struct_ids[i]);
  if (record_displays_file) std::fclose(record_displays_file);
  std::memcpy(record_line + kRecordMark, "_____", 5);
  menu_state = MenuState{};
}

}  // namespace protosw
