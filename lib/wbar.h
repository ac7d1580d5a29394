// Scroll bars drawn on a frame line: an arrow, a track with a thumb, an
// arrow; their value changes by arrow keys or mouse presses. Also the user
// default switches of the library's menus.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

int bar_init(BAR* b, std::int16_t x, std::int16_t y, std::int16_t length, std::int16_t type, std::int16_t color,
             std::int16_t min, std::int16_t max, std::int16_t* val);
int bar_set_params(BAR* b, std::int16_t min, std::int16_t max, std::int16_t value);
int draw_bar(BAR b);
int bar_kbrd_input(BAR b, std::int16_t scan);
int bar_mouse_input(BAR b, std::int16_t col, std::int16_t row);

int Mfun_sound_on(std::int16_t);
int Mfun_sound_off(std::int16_t);
int Mfun_save_defaults(std::int16_t);
int Mfun_fixed_defaults(std::int16_t);
int Mfun_mouse_high_sensative(std::int16_t);
int Mfun_mouse_low_sensative(std::int16_t);

}  // namespace win
