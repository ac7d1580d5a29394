// The least of the protocol-software console: polls are answered with the
// given text or nothing, its console bytes are dropped (no protocol software
// screen exists yet), a reply goes out with the next poll, and the control
// poll opens the control menu while Ctrl is held.
#include "debugger/vdifs_stub.h"

#include <cstring>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "host/host.h"
#include "host/mng.h"
#include "lib/win.h"

namespace target {

std::int16_t prompt_asked = 0;
std::int16_t ready_for_option = 0;

void poll_console(int, char* answer) {
  host::send_msg(host::kCodeConsoleData, answer ? int(std::strlen(answer)) : 0, answer);
}

void to_console(std::uint8_t*, int) {}

int send_reply(const char* s) {
  char line[host::kPacketData + 1];
  std::strncpy(line, s, host::kPacketData);
  line[host::kPacketData] = 0;
  do {
    host::com_loop(line);
    control_poll(0);
  } while (!host::console_polled && dbg::vexil_sw_run);
  return dbg::vexil_sw_run;
}

int control_poll(std::int16_t) {
  if (!(win::devices.shift_state() & win::kShiftCtrl)) return 0;
  win::record_event(5, 4, win::devices.shift_state(), 0, 0, nullptr);
  win::menu_choose_with_cntrl = 1;
  win::usr_fnc = dbg::null_fnc;
  dbg::control_fnc(0);
  win::usr_fnc = control_poll;
  win::menu_choose_with_cntrl = 0;
  return 0;
}

void vexil_poll() { win::handle_input(); }
void vexil_start() { vstruct_reset(); }
void vexil_screen_init() {}
void vexil_screen_reinit() {}
int vexil_kbrd_fnc(win::CMD*) { return 0; }

int quit_fnc(std::int16_t) {
  if ((!dbg::k9_ready || dbg::vexil_sw_run) && !dbg::no_abort_on_exit) host::abort_fnc();
  host::goodbye();
}

void vstruct_reset() {}
void vhistory_auto_play() {}
void record_end_reassign() {}

}  // namespace target
