// Frames, fills and the three modal dialogs: the message popup (also a
// yes/no question), the error popup and the one-field prompt. A dialog
// saves the screen under itself, waits for the user inside the call and
// puts the screen back.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

extern FRAME win_frame[4];
extern WIND_INIT msg_wi, error_wi, prompt_colors;

constexpr int kPopupBuf = 1024;  // the text of a popup, its end included

// The frame style and the popups' state.
struct FrameState {
  std::int16_t dframe = 0;          // style of inactive frames; the active one uses dframe + 1
  std::int16_t msg_active = 0;      // 0 none, 1 a popup waits, 2 and another is deferred
  std::int16_t save_type = 0;       // kind of the deferred popup
  std::int16_t popup_no_input = 0;  // popups do not wait for the user (menu-dialogue replay)
  char popup_buff[kPopupBuf] = {};       // text of the popup being shown
  char popup_save_buff[kPopupBuf] = {};  // text of the deferred popup
};
extern FrameState frames;
inline std::int16_t& dframe = frames.dframe;
inline std::int16_t& msg_active = frames.msg_active;
inline std::int16_t& save_type = frames.save_type;
inline std::int16_t& popup_no_input = frames.popup_no_input;
void frame_state_reset();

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
