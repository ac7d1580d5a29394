// The devices behind the library: the platform's keyboard, mouse driver and
// speaker, and the presenter the program chose.
#include "lib/wio.h"

#include "platform/idle.h"
#include "platform/input.h"
#include "platform/sound.h"

namespace win {
namespace {
platform::Presenter* g_presenter = nullptr;

void present_screen() {
  if (g_presenter) g_presenter->present(platform::screen());
}
bool presenter_colour() { return g_presenter ? g_presenter->colour() : true; }
}  // namespace

void set_presenter(platform::Presenter* p) { g_presenter = p; }

Devices platform_devices() {
  return Devices{platform::key_waiting,    platform::read_key,      platform::shift_state,
                 platform::last_key_shift, platform::mouse_reset,   platform::mouse_read,
                 platform::mouse_presses,  platform::mouse_releases, platform::mouse_set,
                 platform::tone_wait,      present_screen,          presenter_colour};
}

Devices devices = platform_devices();

void wait_input() {
  devices.present();
  // The terminal's descriptor wakes the wait; the bound keeps the loop
  // going where no descriptor is watched.
  platform::idle_wait(100);
}

}  // namespace win
