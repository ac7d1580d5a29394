// Frames, fills and the three modal dialogs: the message popup (also a
// yes/no question), the error popup and the one-field prompt. A dialog
// saves the screen under itself, waits for the user inside the call and
// puts the screen back.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

extern FRAME win_frame[4];
extern std::int16_t dframe;  // style of inactive frames; the active one uses dframe + 1

extern WIND_INIT msg_wi, error_wi, prompt_colors;

extern std::int16_t msg_active;  // 0 none, 1 a popup waits, 2 and another is deferred
extern std::int16_t save_type;
extern std::int16_t popup_no_input;

int win_draw_frame(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
                   std::uint8_t attr, const char* title);
int win_fill(std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1, std::uint8_t ch,
             std::uint8_t attr);
int win_cls(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint8_t attr);
int win_fill_backg(std::int16_t x, std::int16_t y, std::int16_t x1, std::int16_t y1);
int win_init(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, const char* title,
             std::uint8_t attr, std::int16_t frame, std::uint8_t frame_attr);
int errorsound();

std::int16_t popup_msg(std::int16_t kind, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
int error_msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::int16_t wprompt_str(const char* question, char* value, std::int16_t len, std::int16_t same_line);

}  // namespace win
