// The library's view of the keyboard, the mouse, the speaker and the
// display: one record of functions, so that the window code never knows
// whether a terminal or a test script is behind it. Keys are PC keys: the
// ASCII code in the low byte and the scan code in the high byte.
#pragma once
#include <cstdint>

#include "platform/screen.h"

namespace win {

constexpr int kShiftCtrl = 0x04;
constexpr int kShiftAlt = 0x08;

struct Devices {
  bool (*key_waiting)();
  std::uint16_t (*read_key)();  // one must be waiting
  int (*shift_state)();         // held now: kShiftCtrl | kShiftAlt
  int (*last_key_shift)();      // Ctrl/Alt typed with the key read last
  bool (*mouse_reset)();        // true when there is a mouse
  // Position in cells (1-based) and button bits (bit 0 left, bit 1 right).
  void (*mouse_read)(int* col, int* row, int* buttons);
  int (*mouse_presses)(int button);   // presses counted since the last such query
  int (*mouse_releases)(int button);  // releases counted since the last such query
  void (*mouse_set)(int col, int row);
  void (*tone)(int hz, int ms);  // sounds for ms milliseconds, then returns
  void (*present)();             // show what changed on the screen
  bool (*colour)();              // the display shows colours
};

// The platform's devices show the screen through this presenter (none: the
// cells are only kept); the program sets it once at start.
void set_presenter(platform::Presenter* p);

// The devices in use; by default those of the platform.
extern Devices devices;
// The platform's devices, to put back after a test replaced them.
Devices platform_devices();

// Shows the screen and sleeps until input may have arrived (the program
// watches the terminal's descriptor with platform::idle_watch): the
// library's wait loops call it once per turn that found nothing.
void wait_input();

}  // namespace win
