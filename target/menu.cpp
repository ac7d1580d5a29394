/*
 * Keeps the menu state and ends the protocol software: exit_fnc clears the option flags, sends the
 * exit reply and keeps the link running until the debugger is back.
 */
#include "target/menu.h"

#include "debugger/vexil.h"
#include "host/host.h"
#include "target/vdifs.h"

namespace target {

std::int16_t ready_for_option = 0;
std::int16_t zoom_menu_option = 0;
std::int16_t scan_menu_option = 0;

int menu_open(std::int16_t) { return 0; }

void open_main_menu() { menu_open(0); }

int exit_fnc(std::int16_t) {
  ready_for_option = 0;
  zoom_menu_option = scan_menu_option = 0;
  if (!send_reply("000\r")) return 0;
  // The monitor's reply marker ends the software and sets debugger_ready.
  while (!host::debugger_ready && host::num_boards > 0 && dbg::vexil_sw_run) {
    // Read before com_loop, so idle_turn gets the count from the start of this turn.
    const unsigned long seen = host::packets_seen;
    if (host::com_loop(nullptr)) break;
    control_poll(0);
    dbg::idle_turn(seen);
  }
  return 0;
}

}  // namespace target
