// A small program on the real terminal for the end-to-end test: a window, a
// message popup and an error popup through the window library; q ends it.
#include <cstdio>

#include "lib/win.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/terminal.h"

int main() {
  if (platform::terminal_open() != 0) return 1;
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(platform::terminal_fd());
  win::set_presenter(&platform::terminal_presenter());
  win::win_lib_open();
  win::WIND* w = win::wopen(0, nullptr, "DEMO WINDOW", 5, 3, 45, 10);
  win::wprintf(w, 1, "A text window\n");
  std::int16_t a = win::popup_msg(0, "Hello from the window library\nAnswer y or n");
  win::wprintf(w, 1, "answer %d\n", a);
  win::error_msg("An error popup");
  win::wprintf(w, 1, "press q to end\n");
  for (;;) {
    if (platform::key_waiting()) {
      if ((platform::read_key() & 0xFF) == 'q') break;
      continue;
    }
    win::wait_input();
  }
  win::win_lib_close();
  platform::terminal_close();
  return 0;
}
