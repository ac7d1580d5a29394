// The devices behind the library. Until the platform's keyboard, mouse and
// sound services are wired in here, the defaults are a display with no
// input, no mouse and a silent speaker.
#include "lib/wio.h"

#include "platform/idle.h"

namespace win {
namespace {
bool no_key() { return false; }
std::uint16_t no_read() { return 0; }
int no_shift() { return 0; }
bool no_mouse() { return false; }
void no_mouse_read(int*, int*, int*) {}
int no_count(int) { return 0; }
void no_mouse_set(int, int) {}
void no_tone(int, int) {}
void no_present() {}
bool colour_display() { return true; }
}  // namespace

Devices platform_devices() {
  return Devices{no_key,   no_read,      no_shift, no_mouse,   no_mouse_read,  no_count,
                 no_count, no_mouse_set, no_tone,  no_present, colour_display};
}

Devices devices = platform_devices();

void wait_input() {
  devices.present();
  // The terminal's descriptor wakes the wait; the bound keeps the loop
  // going where no descriptor is watched.
  platform::idle_wait(100);
}

}  // namespace win
