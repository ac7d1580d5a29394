// A small program on the real terminal for the end-to-end test of the input
// dispatch: global bindings of an F-key, an Alt key and a Ctrl key, a mouse
// area, and plain keys reaching the active window; each logs what fired.
// q ends it.
#include <cstdio>

#include "lib/win.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/terminal.h"

namespace {
win::WIND* logw = nullptr;
bool done = false;

int on_f2(std::int16_t) { return win::wprintf(logw, 1, "F2 binding\n"), 1; }
int on_alt_x(std::int16_t) { return win::wprintf(logw, 1, "Alt-X binding\n"), 1; }
int on_ctrl_b(std::int16_t) { return win::wprintf(logw, 1, "Ctrl-B binding\n"), 1; }
int on_button(std::int16_t col, std::int16_t row, win::WIND*, std::int16_t right) {
  win::wprintf(logw, 1, "button %s at %d,%d\n", right ? "right" : "left", col, row);
  return 1;
}
int on_key(win::WIND*, win::CMD k) {
  if (k.type == win::kCmdChar && k.val == 'q') done = true;
  else if (k.type == win::kCmdChar) win::wprintf(logw, 1, "key %c\n", char(k.val));
  return 1;
}
}  // namespace

int main() {
  if (platform::terminal_open() != 0) return 1;
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(platform::terminal_fd());
  win::set_presenter(&platform::terminal_presenter());
  win::win_lib_open();
  logw = win::wopen(0, nullptr, "LOG", 2, 3, 50, 20);
  logw->fnc = on_key;
  win::assign_kbrd_cmd(win::kCmdExt, win::kScanF1 + 1, "Two", 2, on_f2, nullptr);
  win::assign_kbrd_cmd(win::kCmdAlt, 'x', "Xalt", 2, on_alt_x, nullptr);
  win::assign_kbrd_cmd(win::kCmdCtrl, 'b', "Bctl", 2, on_ctrl_b, nullptr);
  win::win_init(60, 5, 72, 7, "BUTTON", 0x1F, 1, 0x1E);
  win::assign_mouse_cmd(60, 5, 72, 7, 2, on_button, nullptr);
  win::wprintf(logw, 1, "ready\n");
  while (!done) {
    if (!win::handle_input()) win::wait_input();
  }
  win::win_lib_close();
  platform::terminal_close();
  return 0;
}
