// Keyboard: the global key bindings of F1-F10, Ctrl+letter and Alt+letter,
// their legend on the bottom row (switched to the Ctrl or Alt bindings while
// the modifier is held), and the one input dispatch of the program.
#pragma once
#include <cstdint>

#include "lib/wtypes.h"

namespace win {

// CMD types.
constexpr std::int16_t kCmdCtrl = 4;   // val = ASCII + 96
constexpr std::int16_t kCmdAlt = 8;    // val = scan code
constexpr std::int16_t kCmdExt = 16;   // val = scan code
constexpr std::int16_t kCmdChar = 32;  // val = ASCII

// Scan codes.
constexpr std::int16_t kScanF1 = 59, kScanF6 = 64, kScanF10 = 68;
constexpr std::int16_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77;
constexpr std::int16_t kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanDel = 83;

// Alt with this letter writes a picture of the screen (gui-<time>.txt and
// .html); the library takes it before any binding.
constexpr char kSnapshotKey = 'p';

constexpr int kFKeys = 10, kLetterKeys = 25, kBindings = kFKeys + 2 * kLetterKeys;

extern const std::int16_t ALTMAP[26];

using UsrFn = int (*)(std::int16_t shift);
using UsrKbrdFn = int (*)(CMD* k);

// The bindings, their legends, the program's hooks and the input turn's state.
struct KbrdState {
  KBRD_CMD F_KEYS[kFKeys];
  KBRD_CMD CNTRL_KEYS[kLetterKeys];
  KBRD_CMD ALT_KEYS[kLetterKeys];
  CELL FLINE[80], CNTRLLINE[80], ALTLINE[80];  // the three legends, ready for row KEYS_LINE
  std::int16_t OldType = 0;                    // the legend on the screen: 4, 8, 16 (0 none yet)
  UsrFn usr_fnc = nullptr;                     // idle hook, with the shift state or 0
  UsrKbrdFn usr_kbrd_fnc = nullptr;            // keys nothing else took, no window active
  bool (*dialogue_over)() = nullptr;           // true: the field being edited lost its purpose, it ends as by Esc
  std::int16_t mouse_stat[3] = {0, 0, 0};      // column, row, buttons of this turn
  std::int16_t kbrd_move_win_active = 0;       // the keyboard move (Alt+M) is on
  std::int16_t move_dx = 0, move_dy = 0;       // how far that move has taken the outline
};
extern KbrdState kbrd;
inline KBRD_CMD (&F_KEYS)[kFKeys] = kbrd.F_KEYS;
inline KBRD_CMD (&CNTRL_KEYS)[kLetterKeys] = kbrd.CNTRL_KEYS;
inline KBRD_CMD (&ALT_KEYS)[kLetterKeys] = kbrd.ALT_KEYS;
inline CELL (&FLINE)[80] = kbrd.FLINE;
inline CELL (&CNTRLLINE)[80] = kbrd.CNTRLLINE;
inline CELL (&ALTLINE)[80] = kbrd.ALTLINE;
inline std::int16_t& OldType = kbrd.OldType;
inline UsrFn& usr_fnc = kbrd.usr_fnc;
inline UsrKbrdFn& usr_kbrd_fnc = kbrd.usr_kbrd_fnc;
inline std::int16_t (&mouse_stat)[3] = kbrd.mouse_stat;
inline std::int16_t& kbrd_move_win_active = kbrd.kbrd_move_win_active;
// Bindings empty, hooks unset, move mode off.
void kbrd_reset();

// One turn of input dispatch: 1 when it took an input or replayed one, 0
// when there was none (a loop whose turn found nothing else to do may then
// sleep, platform::idle_wait).
int handle_input();
int exec_handle_input_event(const std::int32_t r[4]);
int get_kbrd_input(CMD* k);
int kbrd_init();
int assign_kbrd_cmd(std::int16_t in_type, std::int16_t in_val, const char* name, std::int16_t type, KbrdFn func,
                    WIND* w);
int delete_kbrd_cmd(std::int16_t in_type, std::int16_t in_val);
int do_kbrd_cmd(const CMD* k);
int update_f_cmd();
int update_cntrl_cmd();
int update_alt_cmd();
int draw_f_cmd(std::int16_t pos, std::int16_t index, const KBRD_CMD* b);
int draw_cntrl_cmd(std::int16_t pos, std::int16_t index, const KBRD_CMD* b);
int draw_alt_cmd(std::int16_t pos, std::int16_t index, const KBRD_CMD* b);
int draw_cmds(std::int16_t kind);
int kbrd_move_win(const CMD* k);
char alt_char(std::int16_t scan);
std::int16_t alt_val(char letter);
int wait_for_key(std::int16_t display);

// All 60 bindings in save order (F-keys, Alt keys, Ctrl keys), for the screen
// save slots and the freeze.
void kbrd_copy_out(KBRD_CMD out[kBindings]);
void kbrd_copy_in(const KBRD_CMD in[kBindings]);

}  // namespace win
