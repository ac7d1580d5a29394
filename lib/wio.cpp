// The devices behind the library: the platform's keyboard and mouse driver,
// the presenter the program chose, and the error tone.
#include "lib/wio.h"

#include "platform/idle.h"
#include "platform/input.h"

namespace win {
namespace {
platform::Presenter* g_presenter = nullptr;
ToneFn g_tone = nullptr;

void present_screen() {
  if (g_presenter) g_presenter->present(platform::screen());
}
bool presenter_colour() { return g_presenter ? g_presenter->colour() : true; }
void tone(int hz, int ms) {
  if (g_tone) g_tone(hz, ms);
}
}  // namespace

void set_presenter(platform::Presenter* p) { g_presenter = p; }
void set_tone(ToneFn f) { g_tone = f; }

Devices platform_devices() {
  return Devices{platform::key_waiting,    platform::read_key,      platform::shift_state,
                 platform::last_key_shift, platform::mouse_reset,   platform::mouse_read,
                 platform::mouse_presses,  platform::mouse_releases, platform::mouse_set,
                 tone,                     present_screen,          presenter_colour};
}

Devices devices = platform_devices();

void wait_input() {
  devices.present();
  // The terminal's descriptor wakes the wait; the bound keeps the loop
  // going where no descriptor is watched.
  platform::idle_wait(100);
}

}  // namespace win
