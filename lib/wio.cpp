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

void wait_input() {
  present();
  // The terminal's descriptor wakes the wait; the bound keeps the loop
  // going where no descriptor is watched.
  platform::idle_wait_input(100);
}

}  // namespace win
