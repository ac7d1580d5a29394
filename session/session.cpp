// The control menu, the shell, the wait turn and the session flags of
// hostwin, shared by the debugger screen and the protocol-software screen.
#include "session/session.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/idle.h"
#include "platform/shell.h"
#include "platform/terminal.h"

namespace session {

std::int16_t vexil_sw_run = 0;
std::int16_t no_abort_on_exit = 0;
std::int16_t k9_ready = 1;
win::MENU* control_menu = nullptr;

namespace {
// The user stopped the running software from the control menu.
bool sw_stopped_by_user = false;

int run_abort(std::int16_t) {
  if (vexil_sw_run) sw_stopped_by_user = true;
  host::abort_fnc();
  return 0;
}
int run_reset(std::int16_t) {
  if (vexil_sw_run) sw_stopped_by_user = true;
  host::soft_fnc();
  return 0;
}
int run_hard(std::int16_t) {
  if (vexil_sw_run) sw_stopped_by_user = true;
  host::hard_fnc();
  return 0;
}

int no_reply(const char*) { return 0; }
void nothing() {}
int not_ready() { return 0; }
int no_input() { return 0; }
int no_key(win::CMD*) { return 0; }
}  // namespace

SwConsole sw = {null_fnc, no_key, no_reply, nothing, nothing, no_input, nothing, nothing, nothing, not_ready, nothing};

win::ENTRY control_entries[7] = {
    {" E - Dos shell ", 'E', 1, 1, dos_fnc},
    {" A - Abort target ", 'A', 2, 1, run_abort},
    {" R - Reset target ", 'R', 3, 1, run_reset},
    {" H - Hard reset ", 'H', 4, 1, run_hard},
    {" I - User program input ", 'I', 5, 1, input_fnc},
    {" X - Exit ", 'X', 6, 1, quit_fnc},
    {"  ", 'Z', 7, 1, null_fnc},
};

int control_fnc(std::int16_t) {
  if (!control_menu) control_menu = win::create_menu(nullptr, " CONTROL FUNCTIONS ", 7, 6, control_entries, 40);
  if (!control_menu) return 0;
  control_menu->dflt = 6;
  // A replay gives the menu its recorded ending.
  win::do_menu(15, 6, control_menu, 0);
  return 0;
}

bool sw_running() {
  if (!vexil_sw_run) sw_stopped_by_user = false;
  // Over a link that failed the software can neither be asked nor answered.
  const int t = host::TargetBoard;
  const bool link_up = t < 0 || t >= host::kMaxBoards || !host::link_down[t];
  return vexil_sw_run && !sw_stopped_by_user && link_up;
}

void sw_started() { sw_stopped_by_user = false; }

int input_fnc(std::int16_t) {
  char text[64] = {};
  if (win::wprompt_str("ENTER STRING TO BE SENT TO BOARD:", text, 60, 0) == 27) return 0;
  std::strncat(text, "\n", sizeof text - std::strlen(text) - 1);
  // The software takes it as its reply; a program of the user's at its
  // next console poll.
  if (sw_running())
    sw.send_reply(text);
  else
    wait_until({.answer = text, .done = [] { return host::console_polled != 0; }});
  return 0;
}

int dos_fnc(std::int16_t) {
  win::popup_msg(-2, "\n    type EXIT to return    \n");
  win::win_lib_suspend();
  platform::terminal_suspend();
  const int status = platform::run_shell();
  const int err = errno;
  platform::terminal_resume();
  win::win_lib_resume();
  if (status < 0) win::error_msg("can't start the shell %s:\n%s", platform::user_shell(), std::strerror(err));
  return 0;
}

int null_fnc(std::int16_t) { return 0; }

void check_x_val(char* s, const char* old, int digits) {
  std::uint32_t v = 0;
  bool ended = false, bad = false;
  for (int i = 0; i < digits && s[i]; ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      ended = true;
    } else if (std::isxdigit(static_cast<unsigned char>(c)) && !ended) {
      v = v * 16 + std::uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    } else {
      bad = true;
      break;
    }
  }
  if (bad) {
    win::error_msg("invalid hexadecimal field value");
    std::memcpy(s, old, std::size_t(digits));
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%*.*lX", digits, digits, static_cast<unsigned long>(v));
  std::memcpy(s, text, std::size_t(std::min<int>(digits, int(std::strlen(text)))));
}

int quit_fnc(std::int16_t) {
  if ((!k9_ready || vexil_sw_run) && !no_abort_on_exit) host::abort_fnc();
  host::goodbye();
}

namespace {
// The board's fault reports not shown yet: the first of the burst and how
// many more came behind it.
struct Faults {
  std::string first;
  int more = 0;
  bool showing = false;
  std::int64_t last_ms = 0;  // when the last report came
};
// A burst is over when no report came for this long.
constexpr int kBurstQuietMs = 300;
constexpr int kBusyPresentMs = 100;  // screen updates while the link never rests
Faults faults;
}  // namespace

void board_fault(const char* text, bool log) {
  if (log && host::err_file) {
    std::fputs(text, host::err_file);
    if (!*text || text[std::strlen(text) - 1] != '\n') std::fputc('\n', host::err_file);
    std::fflush(host::err_file);
  }
  if (faults.first.empty())
    faults.first = *text ? text : " ";
  else
    ++faults.more;
  faults.last_ms = platform::now_ms();
}

int board_faults_pending() { return faults.first.empty() ? 0 : 1 + faults.more; }

bool show_board_faults() {
  if (faults.first.empty() || faults.showing) return false;
  faults.showing = true;
  std::string text = faults.first;
  if (faults.more > 0) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    text += "\n  (" + std::to_string(faults.more) + (faults.more == 1 ? " more board report" : " more board reports") +
            ", all in vexil.err)  ";
  }
  faults.first.clear();
  faults.more = 0;
  win::popup_msg(1, "%s", text.c_str());
  faults.showing = false;
  return true;
}

void idle_turn(unsigned long seen, int max_ms) {
  static int last_shift = 0;
  static std::int64_t presented_ms = 0;
  if (host::packets_seen != seen) {
    // A board that talks without a pause (a program printing in a loop)
    // still gets its output onto the terminal a few times a second.
    if (platform::now_ms() - presented_ms >= kBusyPresentMs) {
      win::present();
      presented_ms = platform::now_ms();
    }
    return;
  }
  // Fault reports wait until the link has been quiet for a while: then the
  // burst is over and one popup shows it.
  if (!faults.first.empty() && !faults.showing) {
    const std::int64_t quiet = platform::now_ms() - faults.last_ms;
    if (quiet >= kBurstQuietMs) {
      show_board_faults();
      return;
    }
    const int until = int(kBurstQuietMs - quiet);
    if (max_ms < 0 || until < max_ms) max_ms = until;
  }
  // A stand-in key latches a modifier without queueing a key: the next
  // turn must see it (legend, control menu) before the loop sleeps.
  const int shift = platform::shift_state();
  if (shift != last_shift) {
    last_shift = shift;
    return;
  }
  win::present();
  presented_ms = platform::now_ms();
  platform::idle_wait(max_ms);
}

void install_waits() {
  wait_hooks.control = [] { sw.control_poll(0); };
  wait_hooks.keys = running_keys;
  wait_hooks.quit = [] { quit_fnc(0); };
  wait_hooks.idle = idle_turn;
  wait_hooks.sw_running = sw_running;
}

void reset_session_state() {
  vexil_sw_run = no_abort_on_exit = 0;
  sw_stopped_by_user = false;
  k9_ready = 1;
  delete control_menu;
  control_menu = nullptr;
  faults = Faults{};
}

}  // namespace session
