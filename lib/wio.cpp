// The library's display: the presenter the program chose.
#include "lib/wio.h"

#include "platform/idle.h"

namespace win {
namespace {
platform::Presenter* g_presenter = nullptr;
}  // namespace

void set_presenter(platform::Presenter* p) { g_presenter = p; }

void present() {
  if (g_presenter) g_presenter->present(platform::screen());
}

bool display_colour() { return g_presenter ? g_presenter->colour() : true; }

int (*wait_serve)() = nullptr;

void wait_input() {
  const int served = wait_serve ? wait_serve() : -1;
  present();
  // The terminal's descriptor wakes the wait; the bound keeps the loop
  // going where no descriptor is watched. While there are boards to serve
  // the next turn comes soon (their links do not wake this sleep: the one
  // the dialogue concerns would wake it all the time).
  if (served >= 0)
    platform::idle_wait_input_for(served > 0 ? 0 : 20);
  else
    platform::idle_wait_input(100);
}

}  // namespace win
