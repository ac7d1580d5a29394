// The protocol-software console. to_console takes the target board's
// console bytes in order; vexil_output assembles the GUI messages among
// them and acts on each when its end byte (or, for a structure record, its
// last counted byte) arrives. Every reply leaves as the answer to the
// board's next console poll, so acting on a message may run polling passes
// of its own before the bytes behind it are looked at.
#include "protosw/vdifs.h"

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "host/mng.h"
#include "host/seam.h"
#include "platform/input.h"
#include "session/session.h"

namespace protosw {

VdifsState vdifs_state;

namespace {

bool& record_too_big = vdifs_state.record_too_big;
auto& key_areas = vdifs_state.key_areas;
int& n_key_areas = vdifs_state.n_key_areas;

win::ENTRY vexil_menu_ents[7] = {
    {" VEXIL menu", 'V', 1, 1, menu_open},         {" Driver menu", 'r', 2, 1, menu_open},
    {" LAPB menu", 'B', 3, 1, menu_open},          {" LAPD menu", 'D', 4, 1, menu_open},
    {" X25 menu", 'X', 5, 1, menu_open},           {" BISYNC menu", 'I', 6, 1, menu_open},
    {" FILE TRANSFER menu", 'F', 8, 1, menu_open},
};

win::ENTRY vexil_history_ents[4] = {
    {" RECORD TO HISTORY FILE ", 'R', 1, 1, vhistory_start_record},
    {" STOP RECORD ", 'S', 2, 1, vhistory_end_record},
    {" EXECUTE HISTORY FILE ", 'E', 3, 1, vhistory_play},
    {" SLOW EXECUTE HISTORY FILE ", 'S', 4, 1, vhistory_play},
};

int key_area_mouse(std::int16_t col, std::int16_t, win::WIND*, std::int16_t) {
  for (int i = 0; i < n_key_areas; ++i)
    if (col >= key_areas[i].x && col <= key_areas[i].x1) return key_areas[i].func(0);
  return 0;
}

void bind_key(std::int16_t type, std::int16_t val, const char* name, std::int16_t ofst, win::KbrdFn func) {
  win::assign_kbrd_cmd(type, val, name, 2, func, nullptr);
  if (type != win::kCmdExt || n_key_areas == int(std::size(key_areas))) return;
  // The legend shows "Fn-" (F10: "F10-") before the name.
  const std::int16_t x = std::int16_t(ofst + 1);
  const std::int16_t x1 = std::int16_t(x + std::strlen(name) + (val >= win::kScanF10 ? 3 : 2));
  key_areas[n_key_areas++] = VdifsState::KeyArea{x, x1, func};
  win::assign_mouse_cmd(x, win::KEYS_LINE, x1, win::KEYS_LINE, 2, key_area_mouse, nullptr);
}

void reset_collector() {
  data_type = 0;
  struct_id = 0xFF;
  data_len = 0;
  record_too_big = false;
}

bool is_gui(std::uint8_t c) { return (c & 0xA0) == 0xA0; }

void ask_question(const char* question) {
  prompt_asked = 1;
  std::snprintf(last_question, sizeof last_question, "%s", question);
  if (ignore_prompts) {
    --ignore_prompts;
    return;
  }
  if (vhistory_playing) return;
  // The field holds kAnswerField - 2 characters; room for "!" and "\r".
  char answer[kAnswerField + 4] = {};
  const std::int16_t same_line = std::strlen(question) <= kSameLineQuestion;
  const int ended = sw_prompt(question, answer, kAnswerField, same_line);
  if (ended < 0) return;  // the software stopped: the question is gone with it
  if (ended == 27) std::strcat(answer, "!");
  vhistory_record_reply(question, answer);
  std::strcat(answer, "\r");
  send_reply(answer);
  struct_sequence(1, answer, question);
}

void menu_ready() {
  vhistory_record_confirm();
  ++win::windows_open;
  win::record_event(7, 1, 0, 0, 0, nullptr);
  ready_for_option = 1;
  if (!vhistory_playing) send_reply("r\r");
}

void record_done() {
  const int id = data_buf[1];
  struct_id = 0xFF;
  if (record_too_big) {
    // Not kept: the board waits for its reply all the same.
    record_too_big = false;
    send_reply("r\r");
    return;
  }
  struct_sequence(2, id);
  vhistory_record_struct_receive(id);
  vstruct_display(id, data_buf + 4);
  struct_received = std::int16_t(id);
}

// The end of the message being assembled.
void message_done() {
  const std::uint8_t type = data_type;
  // The next message may arrive while this one is acted on (replies poll
  // the board), into the same buffer: the text is taken out first.
  data_type = 0;
  if (type == kGuiRecord) {
    record_done();
    return;
  }
  char text[kDataBuf];
  std::memcpy(text, data_buf, data_len);
  text[data_len] = 0;
  switch (type) {
    case kGuiError:
      popup_received = 1;
      win::error_msg("%s", text);
      break;
    case kGuiMessage:
      popup_received = 1;
      win::popup_msg(0, "%s", text);
      break;
    case kGuiQuestion:
      ask_question(text);
      break;
    case kGuiMenuReady:
      menu_ready();
      break;
    default:
      session::board_fault("unknown gui message type");
      host::CommFailure();
      break;
  }
}

}  // namespace

int vexil_output(std::uint8_t c) {
  if (!session::vexil_sw_run) {
    // Nothing of the software's is taken once it stopped; what it left
    // half-sent is dropped.
    reset_collector();
    return is_gui(c) ? 1 : 0;
  }
  if (!is_gui(c) && data_type == 0) return 0;
  if (data_type == kGuiRecord) {
    if (struct_id == 0xFF) {
      data_buf[0] = kGuiRecord;
      data_buf[1] = c;
      struct_id = c;
      data_len = 2;
      struct_len = std::uint16_t(4 + vstruct_receive_len(c));
      if (struct_len >= kDataBuf) {
        record_too_big = true;
        session::board_fault("structure data too big");
      }
      return 1;
    }
    if (data_len < kDataBuf) data_buf[data_len] = c;
    ++data_len;
    if (data_len != struct_len) return 1;
    message_done();
    return 1;
  }
  if (c == kGuiQuery) {
    send_reply("1\r");
    return 1;
  }
  if (!is_gui(c)) {
    // A text longer than the buffer is cut; the message still ends at its end byte.
    if (data_len < kDataBuf - 1) data_buf[data_len++] = c;
    return 1;
  }
  if (c == kGuiEnd) {
    message_done();
    return 1;
  }
  data_type = c;
  data_len = 0;
  if (c == kGuiRecord) struct_id = 0xFF;
  return 1;
}

void to_console(std::uint8_t* s, int len) {
  // Replies run polling passes that overwrite the packet buffer: work on a copy.
  std::uint8_t chunk[host::kPacketData];
  len = std::clamp(len, 0, int(sizeof chunk));
  std::memcpy(chunk, s, std::size_t(len));
  for (int i = 0; i < len; ++i) {
    const std::uint8_t c = chunk[i];
    if (vexil_output(c)) continue;
    if (c == 0x83 || c == 0x84) {
      if (len - i - 1 < 2) return;
      i += 2;
    } else if (c == 0x89) {
      if (len - i - 1 < 1) return;
      session::board_fault("can't change target board");
      i += 1;
    } else if (c == 0x8A) {
      if (len - i - 1 < 2) return;
      host::print_revision(chunk[i + 1] & 0x7F, chunk[i + 2] & 0x7F);
      i += 2;
    }
    // 0x85-0x88 and plain text: the screen shows no console text.
  }
}

void poll_console(int, char* answer) {
  // A structure record carries its own length, which send_msg reads.
  int len = 0;
  if (answer && std::uint8_t(answer[0]) != kGuiRecord) len = int(std::strlen(answer));
  host::send_msg(host::kCodeConsoleData, len, answer);
}

int sw_prompt(const char* question, char* value, std::int16_t len, std::int16_t same_line) {
  const auto keep = win::kbrd.dialogue_over;
  win::kbrd.dialogue_over = [] { return !session::sw_running(); };
  const int r = win::wprompt_str(question, value, len, same_line);
  win::kbrd.dialogue_over = keep;
  return session::sw_running() ? r : -1;
}

int send_reply(const char* s) {
  // Once the software stopped, nothing meant for it may reach the board: the
  // monitor would take it as a command (an empty line repeats the last one).
  if (!session::sw_running()) return 0;
  // A copy the passes may convert (a record's length goes out in board order
  // and is put back for every further board).
  char line[host::kPacketData + 1] = {};
  if (std::uint8_t(s[0]) == kGuiRecord) {
    std::uint16_t n;
    std::memcpy(&n, s + 2, 2);
    std::memcpy(line, s, std::min<std::size_t>(n, host::kPacketData));
  } else {
    std::strncpy(line, s, host::kPacketData);
  }
  // The board's failure ends the wait: the answer is not delivered. A
  // reply made inside one of the passes (a record arriving meanwhile) takes
  // the polls of its own passes; this one goes at a poll of this wait's.
  const session::Ended ended =
      session::wait_until({.answer = line, .done = [] { return host::console_polled != 0; }, .sw = true});
  return ended == session::Ended::Done && session::vexil_sw_run;
}

int control_poll(std::int16_t shift_given) {
  // The state handed in counts with the one held now: a replay hands in
  // the recorded state of the Ctrl that opened the menu.
  const int shift = shift_given | platform::shift_state();
  if (!(shift & win::kShiftCtrl)) return 0;
  // A zoom or an open flags window keeps Ctrl for itself.
  if (zoom_menu_option || win::bit_struct_id) return 0;
  win::record_event(5, 4, shift, 0, 0, nullptr);
  win::menu_choose_with_cntrl = 1;
  win::usr_fnc = session::null_fnc;
  session::control_fnc(0);
  win::usr_fnc = control_poll;
  win::menu_choose_with_cntrl = 0;
  return 0;
}

int vexil_poll() {
  zoom_freeze();
  vhistory_play_do();
  return win::handle_input();
}

void vexil_start() {
  reset_collector();
  vstruct_reset();
}

void vexil_screen_init() {
  n_key_areas = 0;
  bind_key(win::kCmdExt, 0x3C, "EXIT-470SW", 1, exit_fnc);
  bind_key(win::kCmdExt, 0x3F, "QUIT", 15, quit_fnc);
  bind_key(win::kCmdAlt, 'x', "QUIT", 15, quit_fnc);
  bind_key(win::kCmdExt, win::kScanF10, "MENU", 23, win::treat_pulldown);
  win::OldType = 0;
  win::draw_cmds(win::kCmdExt);
  create_vexil_popups();
  open_main_menu();
  vexil_screen_reinit();
}

void vexil_screen_reinit() {}

void create_vexil_popups() {
  if (!vexil_menus[0]) {
    vexil_menus[0] = win::create_menu(nullptr, " OPEN MENU ", 7, 1, vexil_menu_ents, 20);
    vexil_menus[1] = win::create_menu(nullptr, " HISTORY ", 4, 1, vexil_history_ents, 30);
    vexil_menus[2] = win::create_menu(nullptr, " CONTROL ", 7, 0, session::control_entries, 25);
  }
  const win::PLDN_ENTRY pullies[3] = {
      {"  MENUS  ", 'M', 0x3B, vexil_menus[0]},
      {" HISTORY ", 'H', 0x3C, vexil_menus[1]},
      {" CONTROL ", 'C', 0x3D, vexil_menus[2]},
  };
  if (!vexil_pulldown) vexil_pulldown = win::create_pulldown(nullptr, 3, 1, pullies);
  win::pulldown_fix(vexil_pulldown);
}

int vexil_kbrd_fnc(win::CMD*) { return 0; }

void install_frontend() {
  host::frontend.poll_console = poll_console;
  host::frontend.to_console = to_console;
  session::sw.control_poll = control_poll;
  session::sw.kbrd_fnc = vexil_kbrd_fnc;
  session::sw.send_reply = send_reply;
  session::sw.start = vexil_start;
  session::sw.auto_play = vhistory_auto_play;
  session::sw.poll = vexil_poll;
  session::sw.screen_init = vexil_screen_init;
  session::sw.screen_reinit = vexil_screen_reinit;
  session::sw.reset = vstruct_reset;
  session::sw.ready = [] { return int(prompt_asked || ready_for_option); };
  session::sw.clear_ready = [] { prompt_asked = ready_for_option = 0; };
  session::install_waits();
}

void reset_vdifs_state() {
  reset_menu_state();
  reset_vstruct_state();
  reset_vhistory_state();
  for (win::MENU* m : vexil_menus) delete m;
  delete vexil_pulldown;
  vdifs_state = VdifsState{};
}

}  // namespace protosw
