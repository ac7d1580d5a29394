// The monitor dialogue. Every console chunk of the target board passes
// check_output: notices first, then the echo of the line sent, then the
// reply marker; what is the monitor's is kept in board_output until the
// debugger screen reads it as reply lines.
#include "debugger/vexil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "debugger/history.h"
#include "debugger/ui.h"
#include "host/host.h"
#include "host/seam.h"
#include "monitor/replies.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "session/session.h"

namespace dbg {

VexilState vexil_state;
const char reset_msg[20] = "VEXIL Monitor/Debug";
const char abort_msg[17] = "Exception: ABORT";

namespace {
// The board's fatal-error report joins the board's fault reports; the
// broken link's popup (the core logged it) joins them when it ends a burst,
// and shows at once otherwise.
void error_popup(const char* text) {
  if (session::board_faults_pending())
    session::board_fault(text, false);  // the failure the reports before it led to
  else
    win::popup_msg(1, "%s", text);
}
void fatal_out(const char* text) { session::board_fault(text); }
void force_mono() { win::force_mono_mode = 1; }
void sound_off() { win::Mfun_sound_off(0); }

bool& notice_marker_seen = vexil_state.notice_marker_seen;
bool& status_owed = vexil_state.status_owed;
bool& go_pending = vexil_state.go_pending;
bool& draining = vexil_state.draining;
constexpr std::uint8_t kReleaseCode = 0x8A;  // then major and minor, bit 7 set
constexpr std::uint8_t kGuiQuery = 0xB0;     // is a windowed host there?

bool software_greets(const std::uint8_t* s, int len) {
  for (int i = 0; i < len; ++i) {
    if (s[i] == kGuiQuery) return true;
    if (s[i] == kReleaseCode && i + 2 < len && (s[i + 1] & 0x80) && (s[i + 2] & 0x80)) return true;
  }
  return false;
}

void start_software_screen() {
  vexil_sw_run = 1;
  session::sw_started();
  check_vexil_output();
  session::sw.start();
}

bool monitor_ready() { return host::debugger_ready != 0; }

// The running state begins: busy status, and for a shown command the
// command line (unless it is on the screen) and a line on how to get out.
// True when it wrote the command line.
bool running_started(const char* cmd, Shown shown) {
  k9_print_status(0);
  if (shown == Shown::No) return false;
  // The command line goes above its output now, not after the reply.
  if (shown == Shown::Output) {
    char text[134];
    std::snprintf(text, sizeof text, "> %s", cmd);
    term_out(text);
  }
  term_out("  (running: F8 aborts it, F5 quits)");
  win::wflush(term_win);
  return shown == Shown::Output;
}

bool is_marker(const char* p) { return mon::ends_with_marker(std::string_view(p, mon::kMarkerLen)); }

void forget_echo() {
  expect_echo[0] = 0;
  data_len = 0;
  data[0] = 0;
}

// The notice's first line without its line end and without "Exception: "
// (the popup says that), at most 60 characters.
std::string notice_line(const char* s, int len) {
  if (len >= 11 && std::memcmp(s, "Exception: ", 11) == 0) {
    s += 11;
    len -= 11;
  }
  std::string l(s, std::size_t(std::min(len, 60)));
  const auto end = l.find_first_of("\r\n");
  if (end != std::string::npos) l.resize(end);
  for (char& c : l)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '.';
  return l;
}

void close_wait_win() {
  if (!wait_win) return;
  win::wclose(wait_win);
  wait_win = nullptr;
}
}  // namespace

void install_frontend() {
  host::frontend.check_output = check_output;
  host::frontend.error_popup = error_popup;
  host::frontend.k9_print_status = k9_print_status;
  host::frontend.line_back = line_back;
  host::frontend.fatal_out = fatal_out;
  host::frontend.force_mono = force_mono;
  host::frontend.sound_off = sound_off;
  // While a serial packet is late, held Ctrl (or its stand-in) gives up the
  // packet so that the control menu opens.
  host::frontend.link_wait_keys = [] { return (platform::shift_state() & platform::kShiftCtrl) != 0; };
  // Another program loading into the target board: the status says so
  // until the load ends (the monitor answers between its blocks).
  host::frontend.board_busy = [](int board, long pid) {
    if (board != host::TargetBoard) return;
    if (pid)
      platform::screen().write_text(64, 1, " BOARD LOADING   ", 0xaf);
    else
      k9_print_status(k9_ready);
  };
  session::install_waits();
}

void debugger_main() {
  win::usr_fnc = session::sw.control_poll;
  win::usr_kbrd_fnc = session::sw.kbrd_fnc;
  win::win_lib_open();
  if (win::force_mono_mode) win::MONO_CARD = 1;
  create_screen();
  run_ui();
}

void run_ui() {
  for (;;) {
    const unsigned long seen = host::packets_seen;
    const int taken = win::handle_input();
    if (host::com_loop(nullptr)) imply_abort_reset(0);
    if (!taken && !platform::key_waiting()) idle_turn(seen);
  }
}

int check_output(std::uint8_t* bytes, int len) {
  const char* s = reinterpret_cast<const char*>(bytes);
  check_abort_reset(s, len);
  if (check_echo(s, len)) return 1;
  const bool marker = len >= 4 && is_marker(s + len - 4);
  if (go_pending && !marker && !vexil_sw_run && software_greets(bytes, len)) {
    go_pending = false;
    start_software_screen();
  }
  if (!marker && check_vexil_output()) return 0;
  if (marker) go_pending = false;
  vexil_sw_run = 0;
  check_debugger_screen();
  const int r = keep_output(s, len) ? 2 : 1;
  if (r == 2 && status_owed) {
    status_owed = false;
    k9_print_status(1);
  }
  return r;
}

int keep_output(const char* s, int len) {
  // The chunk's text ends at a NUL byte; only text is kept.
  int t = int(strnlen(s, std::size_t(std::max(len, 0))));
  if (t > MAX_OUTPUT) {
    s += t - MAX_OUTPUT;
    t = MAX_OUTPUT;
  }
  const int n = board_out_i + t - MAX_OUTPUT;
  if (n <= 0) {
    std::memcpy(board_output + board_out_i, s, std::size_t(t));
    board_out_i = std::int16_t(board_out_i + t);
  } else {
    std::memcpy(board_output + board_out_i, s, std::size_t(t - n));
    std::memcpy(board_output, s + (t - n), std::size_t(n));
    board_out_i = std::int16_t(n);
    board_output_long = 1;
  }
  board_output[board_out_i] = 0;
  return check_output_end(s, t);
}

int check_output_end(const char* s, int len) {
  const bool found = (board_out_i >= 4 && is_marker(board_output + board_out_i - 4)) ||
                     (len >= 4 && is_marker(s + len - 4));
  if (!found) return 0;
  if (board_out_i >= 4)
    board_output[board_out_i - 4] = 0;
  else
    board_output[MAX_OUTPUT + board_out_i - 4] = 0;
  notice_marker_seen = true;
  return 1;
}

int check_echo(const char* s, int len) {
  const int n = int(std::strlen(expect_echo)) - 1;
  if (vexil_sw_run) {
    forget_echo();
    return 0;
  }
  if (len >= 134) {
    session::board_fault("output line longer then 132 bytes");
    host::CommFailure();
    return 0;
  }
  if (!s) {
    forget_echo();
    return 0;
  }
  if (!expect_echo[0]) return 0;
  if (len <= 0) return 1;
  const int room = int(sizeof data) - 1 - data_len;
  const int take = std::min(len, room);
  std::memcpy(data + data_len, s, std::size_t(take));
  data_len = std::int16_t(data_len + take);
  data[data_len] = 0;
  if (data_len > n && std::memcmp(data, expect_echo, std::size_t(n)) == 0 && (data[n] == '\n' || data[n] == '\r')) {
    forget_echo();
  } else if (data_len > n) {
    session::board_fault("invalid command echo");
    forget_echo();
  }
  return 1;
}

void check_abort_reset(const char* s, int len) {
  if (!s || len < 10) return;
  const int before = host::abort_reset_done;
  const char* tail = len > 18 ? s + len - 18 : s;
  const int tail_len = std::min(len, 18);
  int found = 0;
  if (tail_len >= 16 && std::memcmp(tail, abort_msg, 16) == 0) {
    if (!draining) win::popup_msg(0, "\n     ABORT done     \n");
    found = 1;
  } else if (len >= 18 && std::memcmp(s, reset_msg, 18) == 0) {
    if (!draining) win::popup_msg(0, "\n     RESET done     \n");
    found = 2;
  } else if ((len >= 11 && std::memcmp(s, "Exception: ", 11) == 0) ||
             (len >= 17 && std::memcmp(s, "Exception Vector ", 17) == 0)) {
    // The monitor's notice line (what happened, where) goes into the popup.
    if (!draining) win::error_msg("\n   Exception happened   \n\n   %s   \n", notice_line(s, len).c_str());
    found = 3;
  }
  if (!found) return;
  host::abort_reset_done = found;
  notice_marker_seen = false;
  if (found != before) {
    check_echo(nullptr, 0);
    vexil_sw_run = 0;
    go_pending = false;
    session::sw.reset();
  }
}

void imply_abort_reset(int in_command) {
  if (!host::abort_reset_done) return;
  // From the main loop the marker of the notice is still to come, unless it
  // already arrived with or after the notice.
  if (!in_command && !notice_marker_seen) host::debugger_ready = 0;
  session::wait_until({.done = monitor_ready});
  // The notice is done before the windows refresh: their commands end in
  // board_send, which would otherwise take the same notice up again.
  host::abort_reset_done = 0;
  board_to_term();
  k9_refresh_windows();
  k9_make_not_busy();
  k9_print_status(1);
}

bool board_send(const char* cmd, Shown shown) {
  // Only the command the user sees shows its output while it runs; a
  // window's own commands keep theirs for the window.
  const bool verbose = shown != Shown::No;
  bool line_written = false;
  // A link that is down takes no command: the debugger stays as it is, and
  // the user is told (once, not for each window's refresh behind it).
  if (host::link_down[host::TargetBoard]) {
    if (!k9_refresh_on) win::error_msg(" The board's link is down.\n  A reset (control menu) connects it again  ");
    return false;
  }
  // The board's failure ends every wait below: no reply comes over a link
  // that failed, and the reset's notice makes the debugger ready again.
  const long failures = long(host::link_failures[host::TargetBoard]);
  k9_make_busy();
  check_sw_start(cmd);
  std::snprintf(expect_echo, sizeof expect_echo, "%.80s\r", cmd);
  data_len = 0;
  data[0] = 0;
  char line[sizeof expect_echo];
  std::memcpy(line, expect_echo, sizeof line);
  host::debugger_ready = 0;
  // The line leaves as the answer to the board's next console poll; a pass
  // in which the board did not poll would lose it, so the passes go on
  // until one did. A notice forgets the echo: the board restarted its
  // dialogue and the line is not sent any more.
  session::Ended ended = session::wait_until(
      {.answer = line, .done = [] { return host::console_polled || !expect_echo[0] || host::debugger_ready; },
       .since = failures});
  // 470SW with -S: PLEASE WAIT until the software asks its first question.
  if (ended == session::Ended::Done && !sw_init_wait(1)) {
    ended = session::wait_until({.done = [] { return sw_init_wait(0) != 0; }, .since = failures, .wake = [] { return 1000; }});
    if (ended != session::Ended::Done) close_wait_win();
  }
  // A reply that takes longer than a second is a program running on the
  // board (GO, or 470SW without -S): the user sees its output and keeps a
  // way out (the wait's keys). Until then keys stay queued for after the
  // reply. While the software has its own screen, that screen takes the
  // keys.
  const std::int64_t asked = platform::now_ms();
  bool running = false;
  const auto step = [&] {
    if (vexil_sw_run) return session::sw.poll() != 0;
    if (!running && platform::now_ms() - asked >= kRunningAfterMs) {
      running = true;
      line_written = running_started(cmd, shown);
    }
    if (running && verbose) board_to_term_running();
    return false;
  };
  // A few times a second the running output is shown, and soon when lines
  // wait to be drawn.
  const auto wake = [&running] { return running ? (show_running_output(false) ? 20 : 200) : -1; };
  if (ended == session::Ended::Done)
    session::wait_until({.done = monitor_ready, .since = failures, .wake = wake, .step = step});
  if (running) show_running_output(true);
  imply_abort_reset(1);
  return line_written;
}

void check_sw_start(const char* cmd) {
  // An empty line starts again what the monitor's last command started.
  std::string& repeated = vexil_state.repeated_cmd;
  if (!cmd[0]) cmd = repeated.c_str();
  else if (cmd[0] != ' ') repeated = cmd;
  if (!k9_was_ready) return;
  char u[100];
  std::snprintf(u, sizeof u, "%s", cmd);
  for (char* p = u; *p; ++p) *p = char(std::toupper(static_cast<unsigned char>(*p)));
  no_abort_on_exit = std::strncmp(u, "PDL", 3) == 0;
  go_pending = false;
  if (host::run_user_sw) return;
  const bool go = u[0] == 'G' && (u[1] == 0 || std::strchr("OTND ", u[1]));
  const bool software = std::strcmp(u, "470SW") == 0;
  vexil_sw_run = 0;
  // A go may start the protocol software or a program of the user's: the
  // board's first words tell (check_output).
  if (go) go_pending = true;
  if (!software) return;
  start_software_screen();
  if (std::strcmp(cmd, "470sw") == 0) session::sw.auto_play();
}

int sw_init_wait(int start) {
  if (host::run_user_sw || !vexil_sw_run) return 1;
  if (start) {
    first = std::int32_t(platform::calendar_seconds());
    wait = 0;
    close_wait_win();
    wait_win = win::wopen(17, &win::prompt_colors, "", 20, 8, 60, 16);
    win::win_print_frame(wait_win, 'n');
    win::wxyprintf(wait_win, 15, 4, 0x1070, "PLEASE WAIT");
    session::sw.clear_ready();
    return 0;
  }
  second = std::int32_t(platform::calendar_seconds());
  wait = std::difftime(std::time_t(second), std::time_t(first));
  if (session::sw.ready() || wait >= 20.0) {
    close_wait_win();
    return 1;
  }
  return 0;
}

int check_vexil_output() {
  if (!vexil_sw_run) return 0;
  if (debugger_screen_on) {
    k9_make_not_busy();
    debugger_screen = win::win_lib_save();
    if (vexil_sw_screen) {
      win::win_lib_restore(vexil_sw_screen);
      session::sw.screen_reinit();
    } else {
      session::sw.screen_init();
      win::record_end_reassign();
    }
    debugger_screen_on = 0;
  }
  return 1;
}

void check_debugger_screen() {
  if (debugger_screen_on) return;
  debugger_screen_on = 1;
  if (!debugger_screen) {
    create_screen();
    return;
  }
  close_wait_win();
  vexil_sw_screen = win::win_lib_save();
  win::win_lib_restore(debugger_screen);
  k9_print_status(0);
  status_owed = true;
}

namespace {
// Takes what the board says up to its reply marker, with the echo awaited
// before forgotten. A board that polls its console twice having said
// nothing is at its prompt already (a program or a boot would talk between
// the polls): the drain ends there. A board that neither polls nor talks is given up after 101
// passes; each pass that found nothing waits a little, so that the passes
// span a moment of the board's time rather than a moment of the host's. A board
// that talks but never shows its prompt keeps the drain going: after a
// second F5 quits (and F8 aborts the board), as in a long command. A link
// that fails ends it.
void drain_to_prompt() {
  check_echo(nullptr, 0);
  const std::int16_t start_i = board_out_i;
  int passes = 0, polls = 0;
  host::console_polled = 0;  // a poll of an earlier pass says nothing of now
  session::wait_until({.done =
                           [&] {
                             if (host::debugger_ready) return true;
                             const bool quiet = board_out_i == start_i && !board_output_long;
                             if (quiet && host::console_polled) ++polls;
                             return quiet && (polls >= 2 || ++passes > 101);
                           },
                       .wake = [] { return 2; }});
}

void drop_output() {
  board_out_i = 0;
  board_output[0] = 0;
  board_output_long = 0;
}
}  // namespace

void clean_old_output() {
  draining = true;
  drain_to_prompt();
  draining = false;
  host::abort_reset_done = 0;
  drop_output();
}

void line_back() {
  // Software started on the board keeps its own screen and dialogue.
  if (vexil_sw_run) return;
  drain_to_prompt();
  // A board that was started again greets: its notice ends as a reset's.
  if (host::abort_reset_done) {
    imply_abort_reset(1);
    return;
  }
  // The same board: what it said meanwhile answered commands that are gone.
  drop_output();
  k9_make_not_busy();
  k9_refresh_windows();
  k9_print_status(1);
}

int vexil_fnc(std::int16_t) {
  send_verbose_cmd("470sw");
  return 0;
}

void reset_debugger() {
  reset_ui_state();
  reset_history_state();
  reset_vexil_state();
}

void reset_vexil_state() {
  session::reset_session_state();
  vexil_state = VexilState{};
}

}  // namespace dbg
