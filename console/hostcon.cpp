// Console host: key queue, control keys, console pass-through with the
// board's screen-control bytes, legend menu, target selection, and the pass
// over the boards.
#include "console/hostcon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "console/conlog.h"
#include "host/host.h"
#include "host/mng.h"
#include "host/zeb.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/shell.h"

namespace con {

KeyQueue key_queue;
bool pending[kPendingCount];
volatile std::sig_atomic_t break_seen = 0;
int gui_query = 0;
TextWindow win;
bool mono = false;
char** argv_ = nullptr;
Terminal term;
TextTap text_tap;

namespace {

// The second character of an extended key (the PC gives 0, then the scan code).
int extended_second = -1;

// Control keys outside the menu and the command each marks.
struct ControlKey {
  char key;
  Pending cmd;
};
constexpr ControlKey kControlKeys[] = {
    {1, kAbort}, {2, kProbe}, {5, kShell}, {6, kLegend}, {12, kLegend},
    {18, kReset}, {20, kSelect}, {23, kSendFile}, {24, kExit}, {25, kHardReset},
};

const ControlKey* control_key(char c) {
  for (const auto& k : kControlKeys)
    if (k.key == c) return &k;
  return nullptr;
}

// The legend menu: its options in screen order and what each asks for.
struct LegendOption {
  const char* text;
  int cmd;  // a Pending value, or -1 for none
  char key;  // the control key that chooses it at once
};
constexpr LegendOption kLegendOptionsTable[] = {
    {"Enter/exit legend menu   (cntrl-L)", -1, 12},
    {"Escape to shell          (cntrl-E)", kShell, 5},
    {"Abort target TERNA       (cntrl-A)", kAbort, 1},
    {"Reset target TERNA       (cntrl-R)", kReset, 18},
    {"Hard reset target TERNA  (cntrl-Y)", kHardReset, 25},
    {"Probe all boards         (cntrl-B)", kProbe, 2},
    {"Select target TERNA      (cntrl-T)", kSelect, 20},
    {"Send file to target      (cntrl-W)", kSendFile, 23},
    {"Exit host program        (cntrl-X)", kExit, 24},
};
constexpr int kLegendOptions = int(sizeof kLegendOptionsTable / sizeof kLegendOptionsTable[0]);
constexpr int kLegendFirstRow = 12;
constexpr int kLegendColumn = 14;

// The notice of the console host, in the legend frame and after the release line.
constexpr const char* kFrameNotice[] = {
    "        *   Console host for Linux: boards on ZIC or COM  *\n",
    "        *   Logs: vexil.err (errors), vexil.ev (events)   *\n",
};
constexpr char kReleaseNotice[] = "TERNA-470 console host for Linux\n";

// Console-output parser state that spans packets: a control byte waiting
// for its parameters, or bytes of the query echo still to drop.
struct OutState {
  std::uint8_t op = 0;
  std::uint8_t param[2] = {0, 0};
  int have = 0, need = 0;
  int drop = 0;
};
OutState out_state;

// The file being sent: its text with line ends as carriage returns.
struct FileFeed {
  std::string name, text;
  std::size_t pos = 0;
  unsigned lines = 0;
  bool active = false;
};
FileFeed feed;
constexpr std::size_t kMaxSendFile = 16u << 20;

void write_text(const char* s) { win.write(s); }

// The console's text, to the log and the tap.
void text_put(std::uint8_t c) {
  conlog_put(host::CurrentBoard, c);
  if (text_tap.put) text_tap.put(host::CurrentBoard, c);
}
void text_break() {
  conlog_break(host::CurrentBoard);
  if (text_tap.brk) text_tap.brk(host::CurrentBoard);
}
void text_cleared() {
  conlog_cleared(host::CurrentBoard);
  if (text_tap.cleared) text_tap.cleared(host::CurrentBoard);
}

void present() {
  if (term.present) term.present();
}

}  // namespace

std::uint8_t highlight() { return mono ? 0x70 : 0x71; }

void send_console_data(int board, int len) {
  host::pmsg->code = host::kCodeConsoleData;
  host::pmsg->len = std::uint16_t(len);
  host::swapPMSG(host::pmsg);
  if (host::pwrite(board, reinterpret_cast<unsigned char*>(host::pmsg), 4 + len) < 4 + len) {
    host::note_link_lost(board);
    host::CurrentBoard = std::int16_t(board);
    host::CommFailure();
  }
}

bool KeyQueue::push(char c) {
  if (count == kSize) return false;
  q[wr] = c;
  wr = (wr + 1) % kSize;
  ++count;
  return true;
}

bool KeyQueue::pop(char* c) {
  if (count == 0) return false;
  *c = q[rd];
  rd = (rd + 1) % kSize;
  --count;
  return true;
}

namespace {
std::deque<char> key_backlog;
}

bool queue_key(char c) {
  if (key_backlog.empty() && key_queue.push(c)) return true;
  if (key_backlog.size() >= kKeyBacklog) return false;
  key_backlog.push_back(c);
  return true;
}

bool next_key(char* c) {
  if (!key_queue.pop(c)) {
    if (key_backlog.empty()) return false;
    *c = key_backlog.front();
    key_backlog.pop_front();
    return true;
  }
  // The queue has room again: the oldest waiting key moves up into it.
  if (!key_backlog.empty()) {
    key_queue.push(key_backlog.front());
    key_backlog.pop_front();
  }
  return true;
}

void reset_console() {
  key_queue.clear();
  key_backlog.clear();
  for (bool& p : pending) p = false;
  break_seen = 0;
  gui_query = 0;
  out_state = OutState{};
  extended_second = -1;
  win = TextWindow{};
  feed = FileFeed{};
}

int read_key(char* key) {
  if (break_seen) {
    break_seen = 0;
    *key = 3;
    return 1;
  }
  if (extended_second >= 0) {
    *key = char(extended_second);
    extended_second = -1;
    return 1;
  }
  if (platform::shift_state() & platform::kShiftAlt) {
    pending[kLegend] = true;
    platform::release_latches();
    return 0;
  }
  if (!platform::key_waiting()) return 0;
  platform::Key k = platform::read_key_event();
  if (k.shift & platform::kShiftAlt) {
    // Alt typed with a key: the terminal's way of showing Alt held.
    pending[kLegend] = true;
    return 0;
  }
  if (k.ascii == 0) {
    *key = 0;
    extended_second = k.scan;
    return 1;
  }
  if (const ControlKey* c = control_key(char(k.ascii))) {
    pending[c->cmd] = true;
    return 0;
  }
  *key = char(k.ascii);
  return 1;
}

namespace {
bool any_pending() {
  for (bool p : pending)
    if (p) return true;
  return false;
}
}  // namespace

bool keys_while_waiting() {
  // Every key waiting is taken as the main loop would take it, until a
  // control key asks for something: the keys after it are its own (the
  // target dialogue's digit, the legend menu's choice) and stay unread.
  // The link actions and exit end the wait.
  for (int i = 0; i < KeyQueue::kSize && !any_pending() && (break_seen || platform::key_waiting()); ++i) {
    char key;
    if (read_key(&key) == 1 && !queue_key(key) && term.bell) term.bell();
  }
  return pending[kExit] || pending[kAbort] || pending[kReset] || pending[kHardReset];
}

namespace {

// The next line of the file, or as much of it as the packet still takes.
int feed_line(int at) {
  int i = at;
  while (i < host::kPacketData && feed.pos < feed.text.size()) {
    const char c = feed.text[feed.pos++];
    host::pmsg->data[i++] = std::uint8_t(c);
    if (c == '\r') {
      ++feed.lines;
      break;
    }
  }
  if (feed.pos >= feed.text.size()) {
    feed.active = false;
    write_text(("\n File " + feed.name + " sent (" + std::to_string(feed.lines) + " lines)\n").c_str());
  }
  return i;
}
}  // namespace

bool file_active() { return feed.active; }

bool start_file(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    write_text(("\n Can't open " + name + ": " + std::strerror(errno) + "\n").c_str());
    return false;
  }
  std::string raw;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && raw.size() <= kMaxSendFile) raw.append(buf, n);
  const bool failed = std::ferror(f);
  const int err = errno;
  std::fclose(f);
  if (failed || raw.size() > kMaxSendFile) {
    write_text(("\n Can't send " + name + ": " + (failed ? std::strerror(err) : "larger than 16 MiB") + "\n").c_str());
    return false;
  }
  // CR LF, LF and CR each end a line with one carriage return, as Enter does.
  feed = FileFeed{};
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    feed.text += raw[i] == '\n' ? '\r' : raw[i];
  }
  if (!feed.text.empty() && feed.text.back() != '\r') feed.text += '\r';
  feed.name = name;
  feed.active = !feed.text.empty();
  write_text(("\n Sending " + name + " to board " + std::to_string(host::TargetBoard) + " (cntrl-W stops it)\n").c_str());
  return true;
}

void stop_file(const char* why) {
  if (!feed.active) return;
  feed.active = false;
  write_text(("\n File " + feed.name + " " + why + " after " + std::to_string(feed.lines) + " lines\n").c_str());
}

void send_file_key() {
  if (feed.active) return stop_file("stopped");
  write_text("\n File to send to the target board (Esc: none): ");
  std::string name;
  for (char k; wait_key(&k, false);) {
    if (k == 27) return write_text("\n");
    if (k == '\r' || k == '\n') break;
    if ((k == 8 || k == 127) && !name.empty()) {
      name.pop_back();
      write_text("\b \b");
    } else if (static_cast<unsigned char>(k) >= 32 && k != 127 && name.size() < 255) {
      name += k;
      const char s[2] = {k, 0};
      write_text(s);
    }
  }
  if (name.empty()) return write_text("\n");
  start_file(name);
}

int console_answer() {
  int i = 0;
  bool paused = false;
  char k;
  // An answer holds what one packet carries; keys past that wait for the next poll.
  while (i < host::kPacketData) {
    if (!next_key(&k) && !read_key(&k)) break;
    if (k == 17) {
      paused = false;
    } else if (k == 19) {
      paused = true;
    } else if (k == 1 || k == 12 || k == 18 || k == 20 || k == 23 || k == 24 || k == 25) {
      // control keys that reached the queue are never sent
    } else if (!paused) {
      host::pmsg->data[i++] = std::uint8_t(k);
    }
  }
  // Typed keys go first; a file being sent gives a line when none are waiting.
  if (i == 0 && feed.active) i = feed_line(i);
  return i;
}

namespace {
// A byte that console_out only writes at the cursor, in a run of text.
bool plain_text(std::uint8_t b) { return b < 0x80 && b != 0x08 && b != 0x09 && !(b == '0' && gui_query == 2); }
}  // namespace

void console_out(const std::uint8_t* data, int len) {
  OutState& st = out_state;
  for (int n = 0; n < len; ++n) {
    const std::uint8_t b = data[n];
    if (st.drop > 0) {
      --st.drop;
      continue;
    }
    if (st.need > 0) {
      st.param[st.have++] = b;
      if (st.have < st.need) continue;
      st.need = 0;
      switch (st.op) {
        case 0x83:
          win.gotoxy((st.param[1] & 0x7F) + 1, (st.param[0] & 0x7F) + 1);
          text_break();
          break;
        case 0x84:
          win.gotoxy(1, kWinRows - (st.param[0] & 0x7F));
          text_break();
          break;
        case 0x89:
          // Only a board of the command line can become the target.
          if (host::board_configured(st.param[0] & 0x7F)) {
            host::TargetBoard = std::int16_t(st.param[0] & 0x7F);
          } else if (host::err_file) {
            std::fprintf(host::err_file, "Warning: board asked for target board %d, which is not configured\n",
                         st.param[0] & 0x7F);
            std::fflush(host::err_file);
          }
          break;
        case 0x8A:
          release_check(st.param[0] & 0x7F, st.param[1] & 0x7F);
          break;
      }
      continue;
    }
    if (b == 0xB0) {
      gui_query = 1;
    } else if (b == '0' && gui_query == 2) {
      gui_query = 0;
      st.drop = 2;
    } else if (b == 0x09) {
      text_put(b);
      int col = win.wherex();
      int next = ((col - 1) / 8 + 1) * 8 + 1;
      for (; col < next && col <= kWinCols; ++col) win.put(' ');
    } else if (b == 0x08) {
      text_put(b);
      if (win.wherex() > 1) {
        win.gotoxy(win.wherex() - 1, win.wherey());
        win.put(' ');
        win.gotoxy(win.wherex() - 1, win.wherey());
      }
    } else if (b < 0x80) {
      // A run of text: shown as a whole, logged byte by byte.
      int end = n + 1;
      while (end < len && plain_text(data[end])) ++end;
      win.put_text(data + n, std::size_t(end - n));
      if (conlog_on() || text_tap.put)
        for (int k = n; k < end; ++k) text_put(data[k]);
      n = end - 1;
    } else if (b == 0x80 || b == 0x82) {
      win.clear();
      text_cleared();
    } else if (b == 0x81) {
      host::goodbye();
    } else if (b == 0x83 || b == 0x84 || b == 0x8A) {
      st.op = b;
      st.have = 0;
      st.need = 2;
    } else if (b == 0x89) {
      st.op = b;
      st.have = 0;
      st.need = 1;
    } else if (b == 0x85) {
      const int col = win.wherex(), row = win.wherey();
      for (int i = 0; i < kWinCols - col; ++i) win.put(' ');
      win.gotoxy(col, row);
    } else if (b == 0x86) {
      const int col = win.wherex(), row = win.wherey();
      for (int r = row, c = col; r < kWinRows; ++r, c = 1) {
        win.gotoxy(c, r);
        for (int i = 0; i < kWinCols - c; ++i) win.put(' ');
      }
      win.gotoxy(col, row);
    } else if (b == 0x87) {
      win.set_attr(highlight());
    } else if (b == 0x88) {
      win.set_attr(kNormal);
    } else {
      char line[64];
      std::snprintf(line, sizeof line, "bad string type (%x) len = %d\n", b, len - n - 1);
      write_text(line);
      if (text_tap.notice) text_tap.notice(line);
    }
  }
  // The screen follows when it is next shown (win.sync), not per packet.
}

void release_check(int c1, int c2) {
  host::release_product = "TERNA-470";
  host::release_notice = kReleaseNotice;
  host::print_revision(c1, c2);
}

void CommFailure(int board) {
  char line[96];
  win.set_attr(highlight());
  std::snprintf(line, sizeof line, "\n Communication failure with board %d. (Press control-B to retry)\n",
                host::args[board].zeb);
  write_text(line);
  win.set_attr(kNormal);
  if (host::err_file) {
    std::fprintf(host::err_file, "Communication failure with board %d\n", board);
    std::fflush(host::err_file);
  }
  host::args[board].flags |= host::kFailed;
  host::p_watch(board, false);  // what it still sends would wake every idle wait at once
  present();
  // The pause reads the keys: a control key typed meanwhile ends it
  // (every board of a card that went away fails in turn, and eight pauses
  // that heard nothing would hold the user for 16 s).
  for (int waited = 0; waited < kFailurePauseMs; waited += 50) {
    keys_while_waiting();
    if (any_pending()) break;
    platform::wait_ms(50);
  }
}

void notice(const char* text) {
  win.set_attr(highlight());
  write_text("\n ");
  write_text(text);
  write_text("\n");
  win.set_attr(kNormal);
}

int wait_key(char* key, bool alt_is_ctrl_l) {
  present();
  for (;;) {
    if (!platform::input_source()) return 0;
    if (alt_is_ctrl_l && (platform::shift_state() & platform::kShiftAlt)) {
      // Held Alt counts when it is let go; a latched stand-in at once.
      platform::release_latches();
      while (platform::shift_state() & platform::kShiftAlt) {
        present();
        platform::idle_wait_input(50);
      }
      *key = 12;
      return 1;
    }
    if (platform::key_waiting()) {
      platform::Key k = platform::read_key_event();
      if (alt_is_ctrl_l && (k.shift & platform::kShiftAlt)) {
        *key = 12;
        return 1;
      }
      if (k.ascii == 0) {
        // The extended key's scan code, as the menu reads the second character.
        *key = char(k.scan);
        return 1;
      }
      *key = char(k.ascii);
      return 1;
    }
    present();
    platform::idle_wait_input(-1);
  }
}

void legend_menu() {
  win.set_attr(kNormal);
  win.clear();
  char title[96];
  std::snprintf(title, sizeof title, "        *      TERNA-470 Host Interface Environment (%d.%d) *\n", host::host_ver,
                host::host_rev);
  write_text("\n");
  write_text("        ***************************************************\n");
  write_text(title);
  for (const char* n : kFrameNotice) write_text(n);
  write_text("        * * * * * * * * * * * * * * * * * * * * * * * * * *\n");
  write_text("        *                                                 *\n");
  write_text("        *  Press ALT (or cntrl-L) to enter this menu      *\n");
  write_text("        *  Scroll with arrow keys or j (down) and k (up)  *\n");
  write_text("        *  Press <RETURN> to perform the current option   *\n");
  write_text("        *                                                 *\n");
  for (const auto& o : kLegendOptionsTable) {
    write_text("        *    ");
    write_text(o.text);
    write_text("           *\n");
  }
  write_text("        ***************************************************\n");
  // Under it, which card the boards are on.
  const std::vector<std::string> card = host::card_note_lines(kWinCols - 2);
  if (!card.empty()) write_text("\n");
  for (const std::string& line : card) write_text((" " + line + "\n").c_str());

  // The Alt that opened the menu is not the one that closes it.
  platform::release_latches();
  while (platform::input_source() && (platform::shift_state() & platform::kShiftAlt)) {
    present();
    platform::idle_wait_input(50);
  }

  int n = 0;
  int chosen = -1;
  auto show = [&](int opt, std::uint8_t attr) {
    win.gotoxy(kLegendColumn, kLegendFirstRow + opt);
    win.set_attr(attr);
    write_text(kLegendOptionsTable[opt].text);
    win.set_attr(kNormal);
  };
  while (chosen < 0) {
    show(n, highlight());
    win.gotoxy(kLegendColumn - 2, kLegendFirstRow + n);
    char k;
    if (!wait_key(&k, true)) break;
    bool direct = false;
    for (int i = 0; i < kLegendOptions; ++i) {
      if (k == kLegendOptionsTable[i].key || (k == 6 && i == 0)) {
        chosen = i;
        direct = true;
        break;
      }
    }
    if (direct) break;
    if (k == '\r' || k == '\n') {
      chosen = n;
    } else if (k == 'A' || k == 'H' || k == 'k') {
      show(n, kNormal);
      n = (n + kLegendOptions - 1) % kLegendOptions;
    } else if (k == 'B' || k == 'P' || k == 'j') {
      show(n, kNormal);
      n = (n + 1) % kLegendOptions;
    }
  }
  if (chosen >= 0 && kLegendOptionsTable[chosen].cmd >= 0) pending[kLegendOptionsTable[chosen].cmd] = true;
  win.clear();
}

void select_target() {
  win.clear();
  char line[160];
  std::snprintf(line, sizeof line, "Current board number is %d\n\n", host::TargetBoard);
  write_text(line);
  write_text("   Target group is:\n\n");
  for (int j = 0; j < host::num_boards; ++j) {
    const host::ARGS& a = host::args[j];
    if (a.flags & host::kSerialDevice)
      std::snprintf(line, sizeof line, "    %d:  %s", j, argv_ ? argv_[a.zeb] : "?");
    else
      std::snprintf(line, sizeof line, "    %d:  ZIC %x,  ZEB %x", j, a.zic, a.zeb);
    write_text(line);
    if (a.flags & host::kFailed) write_text("     (FAILED)");
    write_text("\n");
  }
  for (;;) {
    write_text("\n\nEnter board number ('!' to abort):   ");
    char k;
    if (!wait_key(&k, false) || k == '!') break;
    const int d = k - '0';
    if (k >= '0' && k <= '9' && d < host::num_boards) {
      if (!(host::args[d].flags & host::kFailed)) {
        host::TargetBoard = std::int16_t(d);
        break;
      }
      std::snprintf(line, sizeof line, "%d\nNot allowed (communication has failed)\n", d);
      write_text(line);
    } else {
      write_text("???");
    }
  }
  win.clear();
}

void board_busy(int board, long pid) {
  if (board != host::TargetBoard) return;
  char line[96];
  if (pid)
    std::snprintf(line, sizeof line, "\n Board %d busy: program %ld is loading it\n", board, pid);
  else
    std::snprintf(line, sizeof line, "\n Board %d: the load has ended\n", board);
  write_text(line);
  present();
}

int gui_query_answer() {
  if (gui_query != 1) return 0;
  // The board asked whether a windowed host is present: say no. Typed keys
  // stay queued for the next poll.
  gui_query = 2;
  host::pmsg->data[0] = '0';
  host::pmsg->data[1] = '\r';
  return 2;
}

std::string board_name(int j) {
  char line[160];
  if (!host::board_configured(j)) {
    std::snprintf(line, sizeof line, "board %d", j);
  } else if (host::args[j].flags & host::kSerialDevice) {
    std::snprintf(line, sizeof line, "board %d (%s)", j, argv_ ? argv_[host::args[j].zeb] : "?");
  } else {
    std::snprintf(line, sizeof line, "board %d (ZIC %x, ZEB %x)", j, host::args[j].zic, host::args[j].zeb);
  }
  return line;
}

int board_pass() {
  host::watch_loads();
  int handled = 0;
  for (int j = 0; j < host::num_boards; ++j) {
    host::CurrentBoard = std::int16_t(j);
    if (host::args[j].flags & host::kFailed) continue;
    if (host::read_msg(j) != 0) continue;
    ++handled;
    switch (host::pmsg->code) {
      case host::kCodeConsolePoll: {
        int len = 0;
        if (j == host::TargetBoard) {
          len = gui_query_answer();
          if (len == 0) len = console_answer();
        }
        send_console_data(j, len);
        break;
      }
      case host::kCodeConsoleData:
        if (j == host::TargetBoard) console_out(host::pmsg->data, host::pmsg->len);
        break;
      default:
        host::treat_mng_msg();
        break;
    }
  }
  return handled;
}

void take_pending() {
  const int t = host::TargetBoard;
  // The link actions need a configured target (there is none without boards).
  if (!host::board_configured(t)) pending[kAbort] = pending[kReset] = pending[kHardReset] = false;
  // The board that took the file is stopped or restarted, or is no longer
  // the one the keys go to.
  if (pending[kAbort] || pending[kReset] || pending[kHardReset] || pending[kSelect]) stop_file("stopped");
  if (pending[kAbort]) {
    pending[kAbort] = false;
    host::pselect(t);
    host::pabort(t);
  } else if (pending[kReset]) {
    pending[kReset] = false;
    host::pselect(t);
    host::preset(t);
  } else if (pending[kHardReset]) {
    pending[kHardReset] = false;
    host::pselect(t);
    host::phardreset(t);
  } else if (pending[kLegend]) {
    pending[kLegend] = false;
    legend_menu();
  } else if (pending[kProbe]) {
    pending[kProbe] = false;
    // A board that went away and came back gets its link opened again; one
    // that still cannot be reached stays failed. The boards of a card that
    // is still gone share its one line.
    std::string told;
    for (int k = 0; k < host::num_boards; ++k) {
      std::string why;
      if (host::relink(k, &why) >= 0) {
        // The idle wait watches its line again.
        if (host::args[k].flags & host::kFailed) host::p_watch(k, true);
        host::args[k].flags &= std::uint8_t(~host::kFailed);
        continue;
      }
      host::args[k].flags |= host::kFailed;
      if (why != told) write_text(("\n Board " + std::to_string(k) + ": " + why + "\n").c_str());
      told = why;
    }
  } else if (pending[kShell]) {
    pending[kShell] = false;
    run_shell();
  } else if (pending[kSelect]) {
    pending[kSelect] = false;
    select_target();
  } else if (pending[kSendFile]) {
    pending[kSendFile] = false;
    send_file_key();
  }
}

void screen_setup() {
  win.set_attr(kNormal);
  win.clear();
}

void run_shell() {
  if (term.suspend) term.suspend();
  std::fputs("\n\nType 'exit' to return\n", stdout);
  std::fflush(stdout);
  const int status = platform::run_shell();
  const int err = errno;
  if (term.resume) term.resume();
  screen_setup();
  if (status < 0)
    write_text((std::string("\n Can't start the shell ") + platform::user_shell() + ": " + std::strerror(err) + "\n").c_str());
}

}  // namespace con
