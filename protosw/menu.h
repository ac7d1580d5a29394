// Module menus of the protocol-software screen: one form window per module
// of the board software (the controller, driver, LAPB, LAPD, X.25, BISYNC,
// file transfer) whose buttons are its numbered options. Choosing an option
// sends the menu digit, two code digits and a carriage return as the next
// console reply; the main menu's "Record displays" is handled on the host and
// copies every structure shown to a text file. Also the exit from the
// protocol software.
#pragma once
#include <cstdint>
#include <cstdio>

#include "lib/wstruct.h"

namespace protosw {

struct MENU_DESC {
  std::int16_t quit;       // index of the " quit menu " item
  std::int16_t deleted;    // 4 main menu, 2 module menus: the exit request is item -2 * deleted of menu 0
  std::int16_t first_col;  // options in the left column
};

constexpr int kMenus = 7;
extern MENU_DESC menu_desc[8];
extern std::int16_t vexil_menu_num;
extern win::STRUCT_DESC* menu_structs[kMenus];
extern char menu_dummy_data[4];

// The menus' state, one record (reset_menu_state); the menu tables above
// are the screen's constant layout.
struct MenuState {
  std::int16_t menu_struct_ids[8] = {};  // form-window id of each open menu; 0 closed
  // 1 once the board reported its menu ready and waits for an option.
  std::int16_t ready_for_option = 0;
  // Zoom state of the option just sent (0 none, 1 sent); 1 when it is a scan option.
  std::int16_t zoom_menu_option = 0;
  std::int16_t scan_menu_option = 0;
  // Receives a text copy of every structure shown; null when off.
  std::FILE* record_displays_file = nullptr;
};
extern MenuState menu_state;
inline std::int16_t (&menu_struct_ids)[8] = menu_state.menu_struct_ids;
inline std::int16_t& ready_for_option = menu_state.ready_for_option;
inline std::int16_t& zoom_menu_option = menu_state.zoom_menu_option;
inline std::int16_t& scan_menu_option = menu_state.scan_menu_option;
inline std::FILE*& record_displays_file = menu_state.record_displays_file;

int VEXIL_menu_fnc(int act, int val);
int DRIVER_menu_fnc(int act, int val);
int LAPB_menu_fnc(int act, int val);
int LAPD_menu_fnc(int act, int val);
int X25_menu_fnc(int act, int val);
int BISYNC_menu_fnc(int act, int val);
int FT_menu_fnc(int act, int val);

// Entry function of " OPEN MENU ": opens the menu of that module (0-6), or
// brings it to the front when it is open.
int menu_open(std::int16_t menu_id);
// The main module menu with the host's release in its title, opened once
// with the screen.
void open_main_menu();
// act 3 on item val: the quit item closes the window, any other sends its option.
int menu_action(int menu_id, int act, int val);
int send_menu_option(int menu_id, int option);
void check_scan_option(int menu_id, int code);
void check_zoom_option(int menu_id, int code);
// 1 when the option is the main menu's "Record displays" (handled here).
int check_record_displays(int menu_id, int code);
// F2 "EXIT-470SW": ends the protocol software ("000\r") and waits until the
// monitor is back.
int exit_fnc(std::int16_t);

// State at program start (tests): closes the menus and the displays file.
void reset_menu_state();

}  // namespace protosw
