// The library's display: the presenter that shows the cell screen, and the
// sleep of a wait loop. Keys, shift state and the mouse come from the
// platform's input (platform/input.h), whatever source is behind it: the
// terminal, or a script in tests.
#pragma once
#include <cstdint>

#include "platform/screen.h"

namespace win {

constexpr int kShiftCtrl = 0x04;
constexpr int kShiftAlt = 0x08;

// The presenter that shows the screen (none: the cells are only kept); the
// program sets it once at start.
void set_presenter(platform::Presenter* p);
// Shows what changed on the screen.
void present();
// The display shows colours (true without a presenter).
bool display_colour();

// Shows the screen and sleeps until input may have arrived (the program
// watches the terminal's descriptor with platform::idle_watch): the
// library's wait loops call it once per turn that found nothing.
void wait_input();

// What the rest of the program does while a popup, prompt, menu or field
// editor waits for the user, once per turn before the sleep (hostwin
// serves the boards the dialogue does not concern): the work it found, or
// -1 when it has nothing to look after. Null: nothing.
extern int (*wait_serve)();

}  // namespace win
