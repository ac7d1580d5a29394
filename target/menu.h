// Module menus of the protocol-software screen: the state the console and
// the structure exchange read, the OPEN MENU entry function, the main menu
// opened with the screen, and the exit from the protocol software. The menu
// windows themselves come with the form windows; until then opening a menu
// does nothing.
#pragma once
#include <cstdint>

namespace target {

// 1 once the board reported its menu ready and waits for an option.
extern std::int16_t ready_for_option;
// Zoom state of the option just sent (0 none); 1 when it is a scan option.
extern std::int16_t zoom_menu_option;
extern std::int16_t scan_menu_option;

// Entry function of " OPEN MENU ": the menu of that module (0-6).
int menu_open(std::int16_t menu_id);
// The main module menu, opened once with the screen.
void open_main_menu();
// F2 "EXIT-470SW": ends the protocol software ("000\r") and waits until the
// monitor is back.
int exit_fnc(std::int16_t);

}  // namespace target
