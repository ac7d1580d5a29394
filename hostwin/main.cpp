// hostwin: the windowed host on the terminal. The command line and logs
// are the host core's; the debugger front end takes over from there and
// hands the board's console to the protocol-software front end through the
// session both share.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "debugger/ui.h"
#include "debugger/vexil.h"
#include "host/host.h"
#include "host/mng/pcap.h"
#include "host/seam.h"
#include "lib/win.h"
#include "platform/cmdline.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/ports.h"
#include "platform/terminal.h"
#include "protosw/vdifs.h"
#include "session/session.h"
#include "card/host_ports.h"

namespace {

// Said on the terminal once the screen is given back (a replay whose
// screen pictures could not be written).
char closing_note[200] = {};

void close_screen() {
  // A replayed F5 or exit ends the replay with the program: its screen is
  // kept as at the end of the file.
  if (win::play_inputs) {
    win::stop_play();
    if (win::snap_screen() != 0)
      std::snprintf(closing_note, sizeof closing_note, "cannot write gui.scr and its pictures: %s", std::strerror(errno));
  }
  win::win_lib_close();
  platform::terminal_close();
  if (closing_note[0]) std::fprintf(stderr, "%s\n", closing_note);
}

// The end of a replay ends the program, as an unattended run.
void replay_ended(const char* problem) {
  if (problem) std::snprintf(closing_note, sizeof closing_note, "%s", problem);
  host::goodbye();
}

void usage() {
  std::printf(
      "Usage: hostwin [--pcap FILE] [--files-root DIR] [-M] [-Q] [-S] [-HR|-HP|-HS]\n"
      "               [--] board...\n"
      "\n"
      "The windowed host: a debugger screen on the target board's monitor (the\n"
      "first board named), trace and management messages into vexil.ev, errors\n"
      "into vexil.err.\n"
      "\n"
      "Options:\n"
      "  --pcap FILE   also write every traced frame into FILE (pcapng, for\n"
      "       tshark or Wireshark: tshark -r FILE)\n"
      "  -M   monochrome (also when NO_COLOR is set)\n"
      "  -Q   no sound\n"
      "  -S   switch to the protocol-software screen when 470SW or a go command\n"
      "       starts the protocol software (a go of your own program stays on the\n"
      "       debugger screen, its output shown as it runs)\n"
      "  -HR, -HP, -HS   record input events into gui.hst (Alt-Y stops) / replay\n"
      "       them / replay them slowly, one a second; the screen at the end of a\n"
      "       replay goes to gui.scr, and as pictures to gui.txt and gui.html\n"
      "  --files-root DIR  the folder that the board's file requests stay in\n"
      "       (default: the working directory)\n"
      "  -h, --help   this text\n"
      "  --version    the suite version\n"
      "  --           the end of the options: what follows is a board argument\n"
      "The letter options may be typed in lower case; a value is given as\n"
      "--opt VALUE or --opt=VALUE.\n"
      "\n"
      "%s%s%s"
      "\n"
      "Keys: the REGISTERS window opens at start; type monitor commands in the\n"
      "COMMAND window (Enter sends, Esc drops the line, Up/Down scroll its\n"
      "history). F1 GO, F2 TRACE, F5 or Alt-X quit, F8 470SW (a command that\n"
      "runs for long shows its output; F8 aborts it), F10 the menu bar; F3 R0:R7\n"
      "the offset registers; F4 MACRO the macro window (a name loads a macro;\n"
      "Ins edits the name and body lines, W writes, D deletes, Q closes).\n"
      "MEMORY -> DUMP and DISASSEMBLY ask for an address and open a form on the\n"
      "board's memory: edit words, characters or instructions in place (Ins the\n"
      "first field, Tab/arrows the next, Enter ends), then q quit, w write,\n"
      "c cancel (read again), n next, p previous. The PROGRAM window follows\n"
      "the PC (activated: Up, Down, PgUp, PgDn look around, Home back to the\n"
      "PC); BREAKPOINTS lists the monitor's breakpoints, edited in place and set\n"
      "again with w (write), c (cancel) reads them again. In every form Esc\n"
      "leaves the field being edited. Holding Ctrl opens the control menu\n"
      "(shell, abort, reset, hard reset, input to the user program, exit), also\n"
      "while the host waits for the board; a wait longer than a second takes F5\n"
      "(quit) and F8 (abort the board). Alt-P writes the screen as it is to\n"
      "gui-<date>-<time>.txt and .html, on every screen.\n"
      "The protocol-software screen (-S): F2 leaves the software, F10 its bar\n"
      "(MENUS, HISTORY, CONTROL). A record is a form: w writes it to the board,\n"
      "r reads it again, s scans to another frame, stop ends a zoom; a right\n"
      "press on a field opens its flags window or value names. HISTORY records\n"
      "the dialogue into a file and executes it again (step by step if asked);\n"
      "VEXILsw.hst in the current directory is executed when F8 starts it.\n%s"
      "\n"
      "%s",
      host::kBoardArgumentsHelp, card::kHostCardHelp, host::kEnvironmentHelp, platform::stand_in_help().c_str(),
      host::kHostExitHelp);
}

}  // namespace

int main(int argc, char** argv) {
  platform::set_program_name(argv[0]);
  if (host::info_option(argc, argv, "hostwin", usage)) return 0;
  const char* pcap_path = nullptr;
  // The letter options are read by the command line in their place.
  const platform::OptionRule options[] = {
      {"--pcap", "a file name", &pcap_path},
      {"--files-root", "a folder", nullptr, true},
      {"-M", nullptr, nullptr, true, true},
      {"-Q", nullptr, nullptr, true, true},
      {"-S", nullptr, nullptr, true, true},
      {"-HR", nullptr, nullptr, true, true},
      {"-HP", nullptr, nullptr, true, true},
      {"-HS", nullptr, nullptr, true, true},
  };
  argc = platform::take_options(argc, argv, options);
  if (argc < 0) return platform::kExitUsage;
  dbg::install_frontend();
  protosw::install_frontend();
  host::frontend.close_screen = close_screen;
  // A log in trouble is told in one popup once the link is quiet, as the
  // board's own fault reports are: the work goes on meanwhile.
  host::frontend.notice = [](const char* text) { session::board_fault((std::string(" ") + text + "  ").c_str(), false); };
  // While a popup, prompt, menu or field editor waits for the user, the
  // boards it does not concern are served all the same.
  win::wait_serve = host::serve_other_boards;
  // Input recording and replay: gui.hst, and gui.scr at the end of a replay.
  host::frontend.record_start = [] { win::record_start(); };
  host::frontend.play_start = [](int mode) { win::play_start(std::int16_t(mode)); };
  // A replay's pass: the replay paces itself and reads the keys (a key or
  // held Ctrl stops it), so the turn neither sleeps nor reads them.
  win::history_hooks.poll = [] {
    session::wait_until({.max_ms = 0, .control = false, .keys = false});
    if (host::debugger_ready) dbg::imply_abort_reset(0);
    return int(host::debugger_ready);
  };
  win::history_hooks.sw_running = session::sw_running;
  win::history_hooks.replay_ended = replay_ended;
  // The card is opened when the command line names a board on it.
  host::frontend.open_card = card::open_host_ports;
  host::process_args(argc, argv);
  host::refuse_without_boards("hostwin");
  // NO_COLOR asks what -M asks: the window library's monochrome colours and
  // a presenter that shows no colour at all.
  if (platform::no_color_requested()) win::force_mono_mode = 1;
  platform::TerminalOptions to;
  to.mono = win::force_mono_mode != 0;
  // Whatever can still refuse the start comes before the logs are emptied:
  // a refused start, or a second host in this folder, leaves them as they were.
  if (platform::terminal_check(to) != 0) return 1;
  host::host_claim_logs();
  if (pcap_path && host::pcap_open(pcap_path, "hostwin") != 0) return 1;
  host::host_open_files();
  host::TargetBoard = 0;
  if (platform::terminal_open(to) != 0) return 1;
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(platform::terminal_fd());
  win::set_presenter(&platform::terminal_presenter());
  dbg::debugger_main();
}
