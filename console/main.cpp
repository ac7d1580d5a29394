// hostcon: the console host on the terminal.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <cmath>
#include <cstring>

#include "console/batch.h"
#include "console/conlog.h"
#include "console/hostcon.h"
#include "host/host.h"
#include "host/mng/pcap.h"
#include "host/mng/modules.h"
#include "host/seam.h"
#include "platform/clock.h"
#include "platform/cmdline.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/ports.h"
#include "platform/terminal.h"
#include "card/host_ports.h"

namespace {

void on_break(int) { con::break_seen = 1; }

// --timeout SEC: seconds above 0 (fractions too), as ms; -1 when unusable.
int timeout_ms(const char* text) {
  char* end = nullptr;
  const double secs = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(secs) || secs <= 0 || secs > 1e6) return -1;
  return int(std::lround(secs * 1000));
}

// The batch mode: no terminal; the console on standard output, the lines
// of standard input to the board.
[[noreturn]] void run_batch(int timeout, const char* pcap_path, const char* log_path) {
  struct sigaction sa {};
  sa.sa_handler = con::batch_stop;  // no SA_RESTART: the idle wait wakes for it
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  host::host_claim_logs();
  if (pcap_path && host::pcap_open(pcap_path, "hostcon") != 0) std::exit(1);
  if (log_path && con::conlog_open(log_path) != 0) std::exit(1);
  host::host_open_files(true);
  std::atexit([] { con::conlog_close(); });
  host::TargetBoard = 0;
  con::BatchConfig cfg;
  cfg.timeout_ms = timeout;
  host::goodbye(con::batch_run(cfg));
}

void present() {
  con::win.sync();  // the console text written since the screen was last shown
  platform::terminal_presenter().present(platform::screen());
}
void suspend() { platform::terminal_suspend(); }
void resume() {
  platform::terminal_resume();
  con::mono = platform::terminal_colours() == 0;
}
void close_screen() { platform::terminal_close(); }
void comm_failure() { con::CommFailure(host::CurrentBoard); }
// The board's fatal-error report appears on the console screen, where a
// PC's standard output would have put it.
void fatal_out(const char* text) { con::win.write(text); }

void usage() {
  std::printf(
      "Usage: hostcon [--pcap FILE] [--log FILE] [--files-root DIR] [--] board...\n"
      "       hostcon --batch [--timeout SEC] [options] [--] board...\n"
      "\n"
      "The console host: the target board's console on this terminal, keystrokes\n"
      "to the board, trace and management messages into vexil.ev, errors into\n"
      "vexil.err. It starts in its legend menu (Enter leaves it).\n"
      "With --batch there is no screen (scripts, CI, board farms): the board's\n"
      "console text goes to standard output as it comes, each line of standard\n"
      "input goes to the board as its next console line. A line that is exactly\n"
      "~. ends hostcon, ~a aborts the board, ~r resets it, ~h hard-resets it;\n"
      "~~ sends a line that begins with ~. At the end of the input hostcon ends\n"
      "once the board is back at its prompt.\n"
      "\n"
      "Options:\n"
      "  -h, --help   this text\n"
      "  --version    the suite version\n"
      "  --pcap FILE  also write every traced frame into FILE (pcapng, for\n"
      "               tshark or Wireshark: tshark -r FILE)\n"
      "  --log FILE   write the board's console text into FILE, one line at a\n"
      "               time, stamped with the host time and the board number\n"
      "  --files-root DIR  the folder that the board's file requests stay in\n"
      "               (default: the working directory)\n"
      "  --batch      no screen: standard input and output are the console\n"
      "  --timeout SEC  with --batch: a board that sends nothing for SEC seconds\n"
      "               (polls included) ends hostcon with status 3\n"
      "  --           the end of the options: what follows is a board argument\n"
      "A value is given as --opt VALUE or --opt=VALUE.\n"
      "\n"
      "%s%s%s"
      "\n"
      "Control keys (never sent to the board):\n"
      "  Ctrl-A abort   Ctrl-R reset   Ctrl-Y hard reset   Ctrl-B probe boards\n"
      "  (and open a link again that went away)   Ctrl-T select target\n"
      "  Ctrl-W send a file to the target's console, a line per poll (LO, VE)\n"
      "  Ctrl-E shell   Ctrl-L or Ctrl-F legend menu   Ctrl-X exit\n"
      "  Ctrl-S / Ctrl-Q: of the keys typed ahead while the board is busy, those\n"
      "  after a Ctrl-S are dropped, up to a Ctrl-Q (typed alone they do nothing)\n"
      "Ctrl-C goes to the board.\n"
      "Holding Alt opens the legend menu where the terminal reports held keys\n"
      "(kitty keyboard protocol, Linux console); elsewhere Alt with any key does.\n"
      "%s"
      "\n"
      "%s"
      "With --batch: 3 the board stopped answering (--timeout) or its link failed.\n",
      host::kBoardArgumentsHelp, card::kHostCardHelp, host::kEnvironmentHelp, platform::stand_in_help().c_str(),
      host::kHostExitHelp);
}

}  // namespace

int main(int argc, char** argv) {
  platform::set_program_name(argv[0]);
  if (host::info_option(argc, argv, "hostcon", usage)) return 0;
  const char* pcap_path = nullptr;
  const char* log_path = nullptr;
  const char* timeout_text = nullptr;
  const platform::OptionRule options[] = {
      {"--pcap", "a file name", &pcap_path},
      {"--log", "a file name", &log_path},
      {"--files-root", "a folder", nullptr, true},
      {"--batch", nullptr, nullptr, true},
      {"--timeout", "a number of seconds", &timeout_text},
  };
  argc = platform::take_options(argc, argv, options);
  if (argc < 0) return platform::kExitUsage;
  const bool batch = platform::take_flag(argc, argv, "--batch");
  int timeout = -1;
  if (timeout_text) {
    if (!batch) {
      std::fprintf(stderr, "--timeout works with --batch only\n");
      return platform::kExitUsage;
    }
    timeout = timeout_ms(timeout_text);
    if (timeout < 0) {
      std::fprintf(stderr, "--timeout needs a number of seconds above 0, not %s\n", timeout_text);
      return platform::kExitUsage;
    }
  }
  host::accept_options = false;
  host::event_source_file = "event";
  host::serial_stop_bits = 2;
  host::frontend.comm_failure = comm_failure;
  host::frontend.board_busy = con::board_busy;
  host::frontend.link_wait_keys = con::keys_while_waiting;
  host::frontend.close_screen = close_screen;
  host::frontend.fatal_out = fatal_out;
  host::frontend.notice = con::notice;
  // The card is opened when the command line names a board on it.
  host::frontend.open_card = card::open_host_ports;
  con::argv_ = argv;
  host::process_args(argc, argv);
  host::refuse_without_boards("hostcon");
  if (batch) run_batch(timeout, pcap_path, log_path);

  struct sigaction sa {};
  sa.sa_handler = on_break;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);

  // The console's text window is rows 1-24: an 80 x 24 terminal will do.
  platform::TerminalOptions to;
  to.rows = con::kWinRows;
  // Whatever can still refuse the start comes before the logs are emptied:
  // a refused start, or a second host in this folder, leaves them as they were.
  if (platform::terminal_check(to) != 0) return 1;
  host::host_claim_logs();
  if (pcap_path && host::pcap_open(pcap_path, "hostcon") != 0) return 1;
  if (log_path && con::conlog_open(log_path) != 0) return 1;
  // vexil.err unbuffered; the event log flushed after each entry.
  host::host_open_files(true);
  con::key_queue.clear();
  std::atexit([] { con::conlog_close(); });  // the line still pending
  // A terminating signal still logs the line that was pending.
  platform::terminal_set_signal_hook([](int) { con::conlog_write_pending_on_signal(); });

  if (platform::terminal_open(to) != 0) return 1;
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(platform::terminal_fd());
  con::mono = platform::terminal_colours() == 0;
  con::term.present = present;
  con::term.suspend = suspend;
  con::term.resume = resume;
  con::term.bell = platform::terminal_bell;
  con::screen_setup();

  for (bool& p : con::pending) p = false;
  con::legend_menu();
  host::TargetBoard = 0;

  std::int64_t last_present = 0;
  while (!con::pending[con::kExit]) {
    char key;
    const int k = con::read_key(&key);
    if (con::pending[con::kExit]) break;
    bool work = k != 0;
    for (bool p : con::pending) work = work || p;
    con::take_pending();
    if (k == 1 && !con::queue_key(key) && con::term.bell) con::term.bell();
    if (con::board_pass() > 0) work = true;
    // A key read inside the pass (a late packet, a failure's pause) may
    // have asked for something: no sleep before it is taken.
    for (bool p : con::pending) work = work || p;
    // While data streams in, the screen is shown at most every 20 ms; a
    // turn that found nothing shows it and sleeps until the terminal, a
    // link or the simulated board has something.
    const std::int64_t now = platform::now_ms();
    if (!work || now - last_present >= 20) {
      present();
      last_present = now;
    }
    if (!work && !platform::key_waiting()) platform::idle_wait(-1);
  }
  host::goodbye();
}
