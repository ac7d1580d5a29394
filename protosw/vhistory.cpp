// Recording and execution of menu dialogues. The recorder is called from
// the places where the dialogue happens (option sent, question answered,
// menu ready, record arrived, scan step, form item); the player runs a whole
// file from one poll step, waiting for the board between its lines with the
// board polled and the control menu alive.
#include "protosw/vhistory.h"

#include <cctype>
#include <cstring>
#include <functional>

#include "host/host.h"
#include "lib/win.h"
#include "protosw/menu.h"
#include "protosw/vdifs.h"
#include "protosw/vstruct.h"
#include "session/session.h"

namespace protosw {

// Turns a menu dialogue into text lines and plays such lines back as menu choices, replies and
// form edits. On the recording side the vhistory_record_* functions format a comment and an action
// line and hand them to vhistory_record, the one place that writes. On the playing side
// vhistory_play and vhistory_auto_play only open the file and set flags; vhistory_play_do later
// reads it line by line, parse_history_line checks each line, and vhistory_play_line passes it to
// an act_ function. Those functions report failure through the shared vh_error, not a return
// value. Both sides use the single vhistory_file pointer.
VhistoryState vhistory_state;

namespace {

constexpr int kNameField = 17;
constexpr int kLineChars = 99;      // longest line the player reads
constexpr std::size_t kQuestionCut = 55;
// This is what option_index gives for "(": 40 - 48 = -8. The value lies outside every item list,
// so the menu check has to admit it separately.
constexpr int kExitItem = -8;       // the exit request of the main menu
constexpr int kMaxScan = 1000;
constexpr char kAutoFile[] = "VEXILsw.hst";

// These names are references into vhistory_state, so the assignment in reset_vhistory_state resets
// them too.
auto& comments = vhistory_state.comments;
int& num_comments = vhistory_state.num_comments;
int& line_count = vhistory_state.line_count;

// May be called with no file open. The pointer is cleared so that a second call does not close the
// same file twice.
void close_file() {
  if (vhistory_file) std::fclose(vhistory_file);
  vhistory_file = nullptr;
}

bool ask_file_name() {
  char name[kNameField + 4] = {};
  if (win::wprompt_str("ENTER HISTORY FILE NAME:", name, kNameField, 1) == 27) return false;
  std::snprintf(vhistory_file_name, sizeof vhistory_file_name, "%s", name);
  return true;
}

// Only prepares the run; no line is read here. The record counters, zoom and stored dialogue of
// earlier work are cleared first, so that the replay does not start in the middle of an old read
// or write.
void play_from(std::FILE* f, bool slow) {
  vhistory_file = f;
  vstruct_medium_reset();
  vhistory_slow = slow;
  vhistory_playing = 1;
  num_comments = 0;
  line_count = 0;
}

// "# question: ..." keeps a question to its first line and 55 characters.
std::string cut_question(const char* q) {
  std::string s = q ? q : "";
  const std::size_t nl = s.find('\n');
  // Without a newline find returns npos, so the minimum is 55. A 60-character question becomes its
  // first 55 characters plus " ...". Stopping at the newline matters because a second line would
  // lack the "#" and be executed as an action.
  const std::size_t cut = std::min(nl, kQuestionCut);
  if (cut < s.size()) s = s.substr(0, cut) + " ...";
  return s;
}

// Both strings are passed even when the format has a single %s; printf ignores surplus arguments.
// Text beyond 511 characters is cut.
void recordf(const char* fmt, const std::string& a, const std::string& b = {}) {
  char line[512];
  std::snprintf(line, sizeof line, fmt, a.c_str(), b.c_str());
  vhistory_record(line);
}

std::string str(const char* s) { return s ? s : ""; }

// ---- playing ----

const char*& vh_error = vhistory_state.vh_error;

// Input-free popups are switched off first, as vhistory_play_do turned them on for the whole run.
void error_end(const char* text) {
  win::popup_no_input = 0;
  win::error_msg("%s, history execution terminated", text);
}

// Polls the board until done(); false (with vh_error set) when the software
// stops first, when its link fails, or when diverged() says the board went
// another way.
bool wait_board(const std::function<bool()>& done, const std::function<bool()>& diverged,
                const char* stopped = "out of synchronization with board") {
  bool off_course = false;
  // done() is asked before diverged(), so a board that satisfies both counts as on course.
  // Divergence also ends the wait, and off_course then tells the two endings apart.
  const auto settled = [&] {
    if (done()) return true;
    off_course = session::vexil_sw_run && diverged && diverged();
    return off_course;
  };
  if (session::wait_until({.done = settled, .sw = true}) == session::Ended::Done && !off_course) return true;
  vh_error = off_course ? "out of synchronization with board" : stopped;
  return false;
}

// Step by step: what the line will do, and the user's choice. 0 execute,
// 1 stop, 2 skip; the line may be corrected in place.
int ask_step(char* line, std::size_t size) {
  std::string text;
  // comments[1] is the older line, so it is printed first. num_comments may exceed 2, but only the
  // last two lines are kept.
  if (num_comments >= 2) text += std::string(comments[1]) + "\n";
  if (num_comments >= 1) text += std::string(comments[0]) + "\n";
  text += "\nACTION:  ";
  text += line;
  text += " \nchoose 0-4 (0)\n   0-CONFIRM\n   1-STOP\n";
  text += "   2-SKIP\n   3-NEW VALUE\n   4-EXECUTE ALL\n";
  num_comments = 0;
  char answer[8] = {};
  const int ended = sw_prompt(text.c_str(), answer, 3, 0);
  if (ended < 0) return 1;  // the software stopped: so does its replay
  // ESC on an empty answer becomes "0" and confirms the action, just as a bare return does through
  // the default case.
  if (ended == 27) std::strncat(answer, "0", sizeof answer - 1 - std::strlen(answer));
  switch (answer[0]) {
    case '1':
      win::popup_no_input = 0;  // the execution ends here: the user sees why
      win::popup_msg(0, "history execution stoped");
      return 1;
    case '2': return 2;
    case '4':
      vhistory_slow = 0;
      return 0;
    case '3': {
      // The correction starts from at most the first 51 characters of the line. ESC here leaves
      // the line itself untouched, and it is executed as it was.
      char fixed[52] = {};
      std::snprintf(fixed, sizeof fixed, "%s", line);
      const int fix = sw_prompt("correct action value:", fixed, 50, 0);
      if (fix < 0) return 1;
      if (fix != 27) std::snprintf(line, size, "%s", fixed);
      return 0;
    }
    default: return 0;
  }
}

int items_of(const win::STRUCT_DESC* d) {
  // The item list ends at an entry of type 0, which is not counted, so the result is also the
  // first invalid index.
  int n = 0;
  while (d->items[n].type) ++n;
  return n;
}

void act_menu(const HistoryAction& a) { menu_action(a.a, win::kActChosen, a.b); }

void act_confirm() {
  // A question arriving instead of the menu means the board is on another path, and nothing is
  // sent then. Clearing ready_for_option after the reply makes a later wait look for a new menu.
  if (!wait_board([] { return ready_for_option != 0; }, [] { return prompt_asked != 0; })) return;
  send_reply("r\r");
  ready_for_option = 0;
}

void act_reply(const HistoryAction& a) {
  prompt_asked = 0;
  // A menu that was ready before the wait says nothing about divergence; only one that becomes
  // ready during it does.
  const bool ready = ready_for_option != 0;
  if (!wait_board([] { return prompt_asked != 0; }, [ready] { return !ready && ready_for_option != 0; })) return;
  // Copied because sending runs board polls, which may overwrite last_question. struct_sequence
  // needs the question to resolve a bare return: with "(12)" in the question, "\r" is stored as
  // "12\r".
  const std::string question = last_question;
  send_reply(a.text.c_str());
  struct_sequence(1, a.text.c_str(), question.c_str());
  prompt_asked = 0;  // answered: a later question is a new one
}

void act_number(const HistoryAction& a) {
  // The number is the absolute frame, not the advance: at frame 12 an answer of 3 was recorded as
  // 15, and the reply is the question byte followed by "15\r".
  char reply[16];
  std::snprintf(reply, sizeof reply, "%c%d\r", char(kGuiQuestion), a.a);
  frame_number_wanted = 0;
  send_reply(reply);
  prompt_asked = 0;  // the scan's question is answered
}

void act_wait(const HistoryAction& a) {
  struct_received = -1;
  const int id = a.a;
  const bool ready = ready_for_option != 0;
  // The result is not needed here, since a failed wait leaves its reason in vh_error for
  // vhistory_play_line.
  wait_board([id] { return struct_received == id; }, [ready] { return !ready && ready_for_option != 0; });
}

void act_structure(const HistoryAction& a) {
  // The id is used as an index without a check because parse_history_line has already limited it
  // to 0 up to kStructSlots - 1. The item's upper bound depends on the open form and is checked
  // below.
  const int id = a.a;
  const int wid = vstruct_id[id];
  win::STRUCT_DESC* d = vstructs[id];
  if (!wid || !d) {
    vh_error = "action on not open structure";
    return;
  }
  int item = a.b;
  if (item >= items_of(d)) {
    vh_error = "structure item id is too big";
    return;
  }
  // A group stands for its field, as the recorder writes it.
  if ((d->items[item].type & win::kItemBitGroup) && d->items[item].ofs >= 0) item = d->items[item].ofs;
  const win::STRUCT_ITEM& it = d->items[item];
  if (it.type & win::kItemButton) {
    num_structs_read = 0;
    // Read before the press, because a quit or stop button frees the form and its items. A scan is
    // not waited for: it stays pending until the following N line supplies the frame.
    const bool scan = it.title && std::strcmp(it.title, "scan") == 0;
    vstruct_press(id, item);
    if (!scan && !wait_board([] { return !struct_in_read && !struct_in_write; }, nullptr, "execution interrupted"))
      return;
    if (!session::vexil_sw_run) {
      vh_error = "execution interrupted";
      return;
    }
  } else if ((it.type & win::kItemField) && !(it.type & win::kItemReadOnly)) {
    // A value of exactly it.len characters is allowed, since each field has one more byte for the
    // terminator: a length of 8 occupies 9 bytes. The new value reaches the board only when a
    // write button is pressed.
    if (a.text.size() > it.len) {
      vh_error = "structure item value is too long";
      return;
    }
    char* v = d->data + it.ofs;
    char old[256] = {};
    std::memcpy(old, v, it.len);
    std::memcpy(v, a.text.c_str(), a.text.size() + 1);
    if (it.len <= 8) session::check_x_val(v, old, it.len);
    win::wstruct_print_item(wid, item);
  } else {
    vh_error = "bad structure action";
    return;
  }
  // The pressed button may have closed the form, so the window is redrawn only if the id still
  // belongs to it.
  if (vstruct_id[id] == wid) win::wstruct_update(wid);
}

}  // namespace

// ---- reading ----

char option_char(int index) {
  // Index 9 gives "9" and 10 gives 0x60, the backquote; 11 to 25 give "a" to "o". Index 26 gives
  // "q", so "p" is never written. The exit index -8 gives "(".
  if (index < 10) return char('0' + index);
  if (index <= 25) return char(0x56 + index);
  return char(0x57 + index);
}

int option_index(char c) {
  // The unsigned type keeps bytes above 0x7F from comparing as negative numbers and passing for
  // digits.
  const auto u = std::uint8_t(c);
  if (u <= '9') return u - '0';
  // Both "p" and "q" read as 26: 112 - 86 and 113 - 87.
  if (u <= 'p') return u - 86;
  return u - 87;
}

HistoryAction parse_history_line(std::string_view line) {
  HistoryAction a;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // This also covers an empty view, so line[0] below is valid.
  if (line.find_first_not_of(" \t") == std::string_view::npos) return a;  // blank: nothing to do
  if (line[0] == '#') {
    a.letter = '#';
    a.text = std::string(line);
    return a;
  }
  // The letter must stand in the first column; an indented action gets a blank as its letter and
  // is refused. Only the first character counts, so "menu 0 3" reads as M.
  a.letter = char(std::toupper(std::uint8_t(line[0])));
  // The arguments start after the first run of blanks.
  std::string args;
  const std::size_t blank = line.find_first_of(" \t");
  if (blank != std::string_view::npos) {
    const std::size_t from = line.find_first_not_of(" \t", blank);
    if (from != std::string_view::npos) args = std::string(line.substr(from));
  }
  int n = 0;
  char c = 0;
  switch (a.letter) {
    case 'C': break;
    case 'M':
      // The menu range is checked before menu_structs is indexed below. "0 3" gives menu 0, item
      // 3.
      if (std::sscanf(args.c_str(), "%d %c", &a.a, &c) < 2 || a.a < 0 || a.a >= kMenus) {
        a.error = "bad menu action";
        break;
      }
      a.b = option_index(c);
      // An item of the menu, or the main menu's exit request.
      n = items_of(menu_structs[a.a]);
      if (!(a.b >= 0 && a.b < n) && !(a.a == 0 && a.b == kExitItem)) a.error = "bad menu action";
      break;
    case 'N':
      if (std::sscanf(args.c_str(), "%d", &a.a) < 1 || a.a < 0 || a.a > kMaxScan) a.error = "bad scan number";
      break;
    // With no argument the reply is a lone carriage return, which takes the question's default.
    case 'R': a.text = args + "\r"; break;
    case 'S':
      // The value is the rest of the line after one blank, blanks and all;
      // an empty one clears the field.
      if (std::sscanf(args.c_str(), "%d %d%n", &a.a, &a.b, &n) < 2 || (args[std::size_t(n)] != 0 && args[std::size_t(n)] != ' ')) {
        a.error = "bad structure action";
      } else if (a.a < 0 || a.a >= kStructSlots) {
        a.error = "structure id is too big";
      } else if (a.b < 0) {
        a.error = "structure item id is too big";
      } else {
        // n is the offset just after the second number. For "3 5 0A" it is 3, and the text from
        // offset 4 is "0A"; for "3 5" the minimum keeps the start at the string's end and gives an
        // empty value.
        a.text = args.substr(std::min(args.size(), std::size_t(n) + 1));
      }
      break;
    case 'W':
      if (std::sscanf(args.c_str(), "%d", &a.a) < 1)
        a.error = "bad structure wait action";
      else if (a.a < 0 || a.a >= kStructSlots)
        a.error = "structure id too big";
      break;
    default: a.error = "invalid action"; break;
  }
  return a;
}

// ---- recording ----

void vhistory_record(const char* text) {
  if (!vhistory_recording || !vhistory_file) return;
  std::fprintf(vhistory_file, "%s\n", text);
  // Flushed per line, so the file holds the dialogue so far even if the program ends abruptly.
  std::fflush(vhistory_file);
}

void vhistory_record_option(int menu_id, int option) {
  if (!vhistory_recording || menu_id < 0 || menu_id >= kMenus) return;
  const win::STRUCT_DESC* d = menu_structs[menu_id];
  // The exit request has a negative index and no title; it is still recorded, as "M  0 (" for the
  // main menu.
  const bool item = option >= 0 && option < items_of(d);
  recordf("# menu: %s   option: %s", str(d->name), item ? str(d->items[option].title) : std::string());
  char line[16];
  std::snprintf(line, sizeof line, "M  %d %c", menu_id, option_char(option));
  vhistory_record(line);
}

void vhistory_record_reply(const char* question, const char* answer) {
  if (!vhistory_recording) return;
  recordf("# question: %s", cut_question(question));
  recordf("# reply: %s", str(answer));
  recordf("R  %s", str(answer));
}

void vhistory_record_confirm() {
  vhistory_record("# confirm board");
  vhistory_record("C");
}

void vhistory_record_struct_receive(int id) {
  // Records of a replay are the replay's own: its button press stands for them.
  if (!vhistory_recording || struct_in_read || struct_in_write) return;
  vhistory_record("# wait for structure from board");
  recordf("W  %s", std::to_string(id));
}

void vhistory_record_number(const char* question, int n) {
  if (!vhistory_recording) return;
  recordf("# question: %s", str(question));
  recordf("# answer: %s", std::to_string(n));
  recordf("N  %s", std::to_string(n));
}

void vhistory_record_structure(const win::STRUCT_DESC* dsc, int item) {
  if (!vhistory_recording || !dsc || item < 0 || item >= items_of(dsc)) return;
  const int id = vstruct_of_window(win::wstruct_id(dsc));
  const win::STRUCT_ITEM& it = dsc->items[item];
  std::string what, value;
  int index = item;
  if (it.type & win::kItemButton) {
    what = str(it.title);
    // A placeholder: act_structure does not look at the value of a button line.
    value = "0";
  } else if ((it.type & win::kItemBitGroup) && it.ofs >= 0) {
    // A group's ofs is the index of its field, while the field's ofs is a position in the form's
    // data. The recorded line therefore names the field and carries its whole value. The text
    // starts a new line with its own "#" to stay a comment.
    const win::STRUCT_ITEM& p = dsc->items[it.ofs];
    index = it.ofs;
    value = dsc->data + p.ofs;
    what = "\n#\tfield: " + str(it.title) + " (by flag " + str(p.title) + ")  value: " + value;
  } else {
    value = dsc->data + it.ofs;
    what = "field: " + str(it.title) + " value: " + value;
  }
  recordf("# structure: %s   %s", str(dsc->name), what);
  char line[256];
  std::snprintf(line, sizeof line, "S  %d %d %s", id, index, value.c_str());
  vhistory_record(line);
}

// ---- the HISTORY menu ----

int vhistory_start_record(std::int16_t) {
  if (vhistory_recording) {
    win::error_msg("history recording already active");
    return 0;
  }
  if (!ask_file_name()) return 0;
  // Mode "w" empties an existing file of that name at once.
  std::FILE* f = std::fopen(vhistory_file_name, "w");
  if (!f) {
    win::error_msg("can't open history file");
    return 0;
  }
  close_file();
  vhistory_file = f;
  vhistory_recording = 1;
  return 0;
}

int vhistory_end_record(std::int16_t) {
  if (!vhistory_recording) {
    win::error_msg("no history recording was on");
    return 0;
  }
  vhistory_recording = 0;
  close_file();
  return 0;
}

int vhistory_play(std::int16_t entry) {
  if (vhistory_recording) {
    win::error_msg("can't execute, history recording is active");
    return 0;
  }
  if (!ask_file_name()) return 0;
  std::FILE* f = std::fopen(vhistory_file_name, "r");
  if (!f) {
    win::error_msg("can't open history file");
    return 0;
  }
  close_file();
  play_from(f, entry == 3);
  return 0;
}

void vhistory_auto_play() {
  if (vhistory_recording || vhistory_playing) return;
  std::FILE* f = std::fopen(kAutoFile, "r");
  // A missing file is normal here and is not reported.
  if (!f) return;
  play_from(f, false);
}

int vhistory_play_line(const char* text) {
  char line[kLineChars + 1];
  std::snprintf(line, sizeof line, "%s", text);
  line[std::strcspn(line, "\r\n")] = 0;
  HistoryAction a = parse_history_line(line);
  if (a.letter == 0) return 0;
  if (a.letter == '#') {
    // Keeps the newest comment in slot 0 and the one before it in slot 1.
    std::memcpy(comments[1], comments[0], sizeof comments[0]);
    std::snprintf(comments[0], sizeof comments[0], "%s", line);
    ++num_comments;
    return 0;
  }
  if (vhistory_slow) {
    switch (ask_step(line, sizeof line)) {
      case 1: return 1;
      // A skipped line is no failure, so the run continues with the next one.
      case 2: return 0;
      default: a = parse_history_line(line); break;  // the line as it stands now
    }
  }
  // Also clears the error of an earlier run or line. A line corrected to a blank or a comment
  // carries no error but matches no case below, so it ends as "invalid action".
  vh_error = a.error;
  if (!vh_error) {
    switch (a.letter) {
      case 'C': act_confirm(); break;
      case 'M': act_menu(a); break;
      case 'N': act_number(a); break;
      case 'R': act_reply(a); break;
      case 'S': act_structure(a); break;
      case 'W': act_wait(a); break;
      default: vh_error = "invalid action"; break;
    }
  }
  if (!vh_error) return 0;
  error_end(vh_error);
  return 1;
}

void vhistory_play_do() {
  if (!vhistory_playing || !vhistory_file) return;
  win::popup_no_input = 1;
  // Room for 99 characters, the newline and the terminator. A buffer without a newline is
  // therefore an overlong line, unless the file ended there.
  char buf[kLineChars + 2];
  std::string last;
  bool stopped = false;
  while (std::fgets(buf, sizeof buf, vhistory_file)) {
    ++line_count;
    // Kept for the closing message, which names the line that stopped the run.
    last = buf;
    if (!std::strchr(buf, '\n') && !std::feof(vhistory_file)) {
      // Longer than a line may be: the rest is skipped and the line refused.
      for (int c; (c = std::fgetc(vhistory_file)) != EOF && c != '\n';) {
      }
      error_end("invalid action");
      stopped = true;
      break;
    }
    if (vhistory_play_line(buf)) {
      stopped = true;
      break;
    }
  }
  win::popup_no_input = 0;
  vhistory_playing = 0;
  close_file();
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  if (stopped)
    win::popup_msg(0, "at line %d: %s", line_count, last.c_str());
  else
    win::popup_msg(0, "history execution finished");
}

void vhistory_stop() {
  vhistory_recording = vhistory_playing = vhistory_slow = 0;
  win::popup_no_input = 0;
  close_file();
}

void reset_vhistory_state() {
  // Stopping comes first because the assignment overwrites vhistory_file, and an open file could
  // then no longer be closed.
  vhistory_stop();
  vhistory_state = VhistoryState{};
}

}  // namespace protosw
