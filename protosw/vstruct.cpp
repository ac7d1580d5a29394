#include "protosw/vstruct.h"

#include "lib/win.h"
#include "protosw/tables/tables.h"
#include "protosw/menu.h"
#include "protosw/vdifs.h"
#include "protosw/vhistory.h"

namespace protosw {

std::int16_t ignore_prompts = 0;

int vstruct_receive_len(int id) {
  const tables::STRUCTURE* st = tables::find_structure(id);
  if (!st) {
    win::error_msg("unknown structure received from board (fatal error)");
    return 1;
  }
  return tables::struct_data_bytes(*st) + 2 * tables::struct_alt_fields(*st);
}

void vstruct_display(int, const std::uint8_t*) { send_reply("r\r"); }

void struct_sequence(int, const char*, const char*) {}
void struct_sequence(int, int) {}

int check_open_vexil_windows() {
  int n = 0;
  for (const win::STRUCT_DESC* d : win::structs) n += d != nullptr;
  if (n <= 20) return 0;
  win::error_msg("can't open window - too many windows are open");
  return 1;
}

void zoom_freeze() {}

void vstruct_small_reset() {
  ignore_prompts = 0;
  prompt_asked = 0;
  struct_received = -1;
  ready_for_option = 0;
}

void vstruct_medium_reset() {
  vstruct_small_reset();
  zoom_menu_option = scan_menu_option = 0;
  struct_sequence(4);
}

void vstruct_reset() {
  vstruct_medium_reset();
  vhistory_playing = vhistory_recording = 0;
}

}  // namespace protosw
