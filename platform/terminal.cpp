// The terminal through ncursesw: presenter, key and mouse reader, bell, and
// the restoring of the terminal on every way out. All module state is in one
// record; curses appears nowhere else in the suite.
#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <linux/tiocl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string_view>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/glyphs.h"
#include "platform/idle.h"
#include "platform/keys.h"
#include "platform/shown.h"

namespace platform {
namespace {

// Sequences curses does not send itself: mouse tracking with presses,
// releases and drags (1000, 1002) reported in the SGR form (1006), and the
// kitty keyboard protocol (query, push flags, pop). The flags pushed:
// 1 disambiguate, 2 press/release events, 8 every key as an escape code,
// 16 with its text (so shifted characters are right on any layout).
constexpr const char* kMouseOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1002l\033[?1006l\033[?1000l";
constexpr const char* kKittyQuery = "\033[?u\033[c";
constexpr const char* kKittyPush = "\033[>27u";
constexpr const char* kKittyPop = "\033[<u";
constexpr int kEscDelayMs = 25;
constexpr int kReplyWaitMs = 150;

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGBUS, SIGFPE, SIGILL};

// Curses key codes -> terminal keys.
struct CursesKey {
  int code;
  TermKey key;
  std::uint8_t mods;
};
constexpr CursesKey kCursesKeys[] = {
    {KEY_UP, TermKey::Up, 0},           {KEY_DOWN, TermKey::Down, 0},     {KEY_LEFT, TermKey::Left, 0},
    {KEY_RIGHT, TermKey::Right, 0},     {KEY_HOME, TermKey::Home, 0},     {KEY_END, TermKey::End, 0},
    {KEY_IC, TermKey::Ins, 0},          {KEY_DC, TermKey::Del, 0},        {KEY_PPAGE, TermKey::PgUp, 0},
    {KEY_NPAGE, TermKey::PgDn, 0},      {KEY_ENTER, TermKey::Enter, 0},   {KEY_BTAB, TermKey::BackTab, 0},
    {KEY_BACKSPACE, TermKey::Backspace, 0},
    {KEY_SR, TermKey::Up, kModShift},   {KEY_SF, TermKey::Down, kModShift}, {KEY_SLEFT, TermKey::Left, kModShift},
    {KEY_SRIGHT, TermKey::Right, kModShift}, {KEY_SHOME, TermKey::Home, kModShift},
    {KEY_SEND, TermKey::End, kModShift}, {KEY_SIC, TermKey::Ins, kModShift}, {KEY_SDC, TermKey::Del, kModShift},
    {KEY_SPREVIOUS, TermKey::PgUp, kModShift}, {KEY_SNEXT, TermKey::PgDn, kModShift},
    {KEY_A1, TermKey::Home, 0},         {KEY_A3, TermKey::PgUp, 0},       {KEY_C1, TermKey::End, 0},
    {KEY_C3, TermKey::PgDn, 0},
};
// Modified cursor keys have no fixed codes: curses numbers them from the
// terminfo names (kUP5 = Ctrl+Up ...), looked up at start.
struct ExtendedName {
  const char* name;
  TermKey key;
};
constexpr ExtendedName kExtendedNames[] = {
    {"kUP", TermKey::Up},   {"kDN", TermKey::Down}, {"kLFT", TermKey::Left}, {"kRIT", TermKey::Right},
    {"kHOM", TermKey::Home}, {"kEND", TermKey::End}, {"kIC", TermKey::Ins},  {"kDC", TermKey::Del},
    {"kPRV", TermKey::PgUp}, {"kNXT", TermKey::PgDn},
};
// Function keys past F12 are F1-F12 with modifiers, twelve at a time.
constexpr std::uint8_t kFunctionKeyMods[] = {0, kModShift, kModCtrl, kModCtrl | kModShift, kModAlt,
                                             kModAlt | kModShift};
constexpr TermKey kFunctionKeys[] = {TermKey::F1, TermKey::F2, TermKey::F3, TermKey::F4,
                                     TermKey::F5, TermKey::F6, TermKey::F7, TermKey::F8,
                                     TermKey::F9, TermKey::F10, TermKey::F11, TermKey::F12};

class TerminalPresenter : public Presenter {
 public:
  void present(Screen& s) override;
  bool colour() const override;
};

class TerminalInput : public InputSource {
 public:
  void poll(std::deque<InputEvent>& out) override;
  int held_shift() override;
  bool has_mouse() const override;
};

struct Term {
  bool open = false, suspended = false;
  int in_fd = 0, out_fd = 1;
  SCREEN* scr = nullptr;
  FILE* in = nullptr;
  FILE* out = nullptr;
  termios saved{};
  bool saved_ok = false;
  bool unicode = false;
  int colours = 0;
  int pair_base = 0;  // curses pair of colour_pair() 0
  std::bitset<256> pairs_made;
  bool mouse = false, kitty = false, linux_console = false;
  std::string mouse_prefix;  // the start of a mouse report, as curses names it (kmous)
  std::vector<CursesKey> extended;
  KeyDecoder dec;
  std::deque<InputEvent> early;  // keys typed while the start-up replies came
  ShownCells shown;
  bool resized = false, too_small = false;
  int rows_used = kScreenRows;  // rows of the cell screen the program draws on
  bool presented_once_after_reset = true;  // the first present draws whatever the damage says
  std::int64_t last_full_read = 0, last_check = 0;  // input polls (ms)
  int cursor_state = -1;  // curs_set value in force
  bool signals = false;
  struct sigaction old_actions[sizeof(kFatalSignals) / sizeof(int)]{};
  TerminalPresenter presenter;
  TerminalInput input;
};

Term& T() {
  static Term t;
  return t;
}

// What the signal handlers use, in one record: prepared while no handler
// of ours can run, since a handler may only use write(), tcsetattr() and
// flags of sig_atomic_t. Reset when the terminal is closed (the hook a
// program set stays).
struct SignalPath {
  // What the fatal-signal handler writes, and to where.
  char restore[512] = {};
  std::size_t restore_len = 0;
  termios saved_termios{};
  volatile sig_atomic_t restore_armed = 0;
  int restore_fd = 1, restore_in_fd = 0;
  // The window changed size: curses reports it as a key only when asked,
  // so the next input poll asks it. The handler curses installed still runs.
  volatile sig_atomic_t winched = 0;
  struct sigaction curses_winch {};
  bool winch_installed = false;
  void (*hook)(int) = nullptr;  // the program's, run first (terminal_set_signal_hook)
};
SignalPath sigpath;

void signal_path_reset() {
  void (*hook)(int) = sigpath.hook;
  sigpath = SignalPath{};
  sigpath.hook = hook;
}

void write_all(int fd, const char* s, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    s += w;
    n -= std::size_t(w);
  }
}
void write_str(int fd, const char* s) { write_all(fd, s, std::strlen(s)); }

const char* cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return (s == nullptr || s == reinterpret_cast<char*>(-1)) ? "" : s;
}

// The sequences that undo what the program set: kitty flags, mouse modes,
// attributes, hidden cursor, keypad mode and the alternate screen.
void prepare_restore() {
  std::string r;
  if (T().kitty) r += kKittyPop;
  if (T().mouse) r += kMouseOff;
  r += cap("sgr0");
  r += cap("cnorm");
  r += cap("rmkx");
  r += cap("rmcup");
  if (r.size() >= sizeof(sigpath.restore)) r.resize(sizeof(sigpath.restore) - 1);
  std::memcpy(sigpath.restore, r.data(), r.size());
  sigpath.restore_len = r.size();
  sigpath.restore_fd = T().out_fd;
  sigpath.restore_in_fd = T().in_fd;
  sigpath.saved_termios = T().saved;
  sigpath.restore_armed = T().saved_ok ? 1 : 0;
}

void on_fatal_signal(int sig) {
  if (sigpath.hook) sigpath.hook(sig);
  if (sigpath.restore_armed) {
    sigpath.restore_armed = 0;
    write_all(sigpath.restore_fd, sigpath.restore, sigpath.restore_len);
    tcsetattr(sigpath.restore_in_fd, TCSANOW, &sigpath.saved_termios);
  }
  // Put back the action found at start and deliver the signal again.
  Term& t = T();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == sig) sigaction(sig, &t.old_actions[i], nullptr);
  raise(sig);
}

void on_winch(int sig) {
  sigpath.winched = 1;
  const auto h = sigpath.curses_winch.sa_handler;
  if (h != SIG_DFL && h != SIG_IGN && !(sigpath.curses_winch.sa_flags & SA_SIGINFO)) h(sig);
}

// After newterm, which puts its own handler in place.
void install_winch() {
  if (sigpath.winch_installed) return;
  struct sigaction sa {};
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  if (sigaction(SIGWINCH, nullptr, &sigpath.curses_winch) != 0) return;
  sa.sa_flags = sigpath.curses_winch.sa_flags & SA_RESTART;
  if (sigpath.curses_winch.sa_flags & SA_SIGINFO) return;  // not one we can pass on
  sigpath.winch_installed = sigaction(SIGWINCH, &sa, nullptr) == 0;
}

void remove_winch() {
  if (!sigpath.winch_installed) return;
  sigaction(SIGWINCH, &sigpath.curses_winch, nullptr);
  sigpath.winch_installed = false;
}

void install_signals() {
  Term& t = T();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(kFatalSignals[i], nullptr, &t.old_actions[i]);
    // A handler the program installed (hostcon's break handler) stays.
    if (t.old_actions[i].sa_handler == SIG_DFL) sigaction(kFatalSignals[i], &sa, nullptr);
  }
  t.signals = true;
}

void remove_signals() {
  Term& t = T();
  if (!t.signals) return;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction cur {};
    sigaction(kFatalSignals[i], nullptr, &cur);
    if (cur.sa_handler == on_fatal_signal) sigaction(kFatalSignals[i], &t.old_actions[i], nullptr);
  }
  t.signals = false;
}

bool wait_readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

void find_extended_keys() {
  Term& t = T();
  t.extended.clear();
  for (const ExtendedName& e : kExtendedNames)
    for (int m = 2; m <= 8; ++m) {
      std::string name = std::string(e.name) + char('0' + m);
      const char* s = cap(name.c_str());
      int code = *s ? key_defined(s) : 0;
      if (code > 0) t.extended.push_back({code, e.key, std::uint8_t((m - 1) & 7)});
    }
}

bool map_curses_key(int code, TermKey& key, std::uint8_t& mods) {
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    int n = code - KEY_F(1);
    if (std::size_t(n / 12) >= std::size(kFunctionKeyMods)) return false;
    key = kFunctionKeys[n % 12];
    mods = kFunctionKeyMods[n / 12];
    return true;
  }
  for (const CursesKey& k : kCursesKeys)
    if (k.code == code) {
      key = k.key;
      mods = k.mods;
      return true;
    }
  for (const CursesKey& k : T().extended)
    if (k.code == code) {
      key = k.key;
      mods = k.mods;
      return true;
    }
  return false;
}

void read_replies() {
  // Start-up queries: the kitty keyboard flags, then the device attributes,
  // which every terminal answers; the wait ends with that answer.
  Term& t = T();
  write_str(t.out_fd, kKittyQuery);
  std::deque<InputEvent> early;
  int left = kReplyWaitMs;
  while (!t.dec.attributes_reply() && left > 0) {
    if (!wait_readable(t.in_fd, 10)) {
      left -= 10;
      continue;
    }
    wint_t wch;
    int r;
    while ((r = wget_wch(stdscr, &wch)) != ERR) {
      if (r == KEY_CODE_YES) {
        TermKey k;
        std::uint8_t mods = 0;
        if (map_curses_key(int(wch), k, mods)) t.dec.feed_key(k, mods, early);
      } else {
        t.dec.feed_char(char32_t(wch), early);
      }
    }
  }
  // Keys typed meanwhile are not lost: the first poll hands them out.
  t.early.insert(t.early.end(), early.begin(), early.end());
  if (t.dec.kitty_reply()) {
    write_str(t.out_fd, kKittyPush);
    t.kitty = true;
  }
}

bool linux_shift(int fd, int& bits) {
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return false;
  int s = std::uint8_t(arg);
  // KG_CTRL (bit 2), KG_ALT (bit 3), KG_CTRLL/KG_CTRLR (bits 6, 7).
  bits = ((s & 0xC4) ? kShiftCtrl : 0) | ((s & 0x08) ? kShiftAlt : 0);
  return true;
}

void set_cursor(int state) {
  if (T().cursor_state != state) {
    curs_set(state);
    // A hidden cursor need not be put back after each update.
    leaveok(stdscr, state == 0 ? TRUE : FALSE);
    T().cursor_state = state;
  }
}

chtype acs_of(Acs a) {
  // acs_map is filled by curses at start: the table is built on first use.
  static const chtype kAcsChars[] = {
      ' ',          ACS_ULCORNER, ACS_URCORNER, ACS_LLCORNER, ACS_LRCORNER, ACS_LTEE,    ACS_RTEE,
      ACS_BTEE,     ACS_TTEE,     ACS_HLINE,    ACS_VLINE,    ACS_PLUS,     ACS_CKBOARD, ACS_BLOCK,
      ACS_DIAMOND,  ACS_BULLET,   ACS_DEGREE,   ACS_PLMINUS,  ACS_LARROW,   ACS_RARROW,  ACS_UARROW,
      ACS_DARROW,   ACS_LEQUAL,   ACS_GEQUAL,   ACS_PI,       ACS_STERLING,
  };
  return kAcsChars[std::size_t(a)];
}

void put_cells(int row, int col, const Cell* cells, int n) {
  Term& t = T();
  if (row > t.rows_used) return;  // a row the program does not use may lie below the terminal
  for (int i = 0; i < n; ++i) {
    const Cell& c = cells[i];
    CellStyle st = cell_style(c.attr, t.colours);
    int pair = t.colours ? colour_pair(st, t.colours) + t.pair_base : 0;
    if (pair > 0 && !t.pairs_made[std::size_t(pair)]) {
      init_pair(short(pair), short(st.fg), short(st.bg));
      t.pairs_made[std::size_t(pair)] = true;
    }
    attr_t a = (st.bold ? A_BOLD : 0) | (st.blink ? A_BLINK : 0) | (st.reverse ? A_REVERSE : 0) |
               (st.underline ? A_UNDERLINE : 0);
    int y = row - 1, x = col - 1 + i;
    if (t.unicode) {
      wchar_t w[2] = {wchar_t(cp437_to_unicode(c.ch)), 0};
      cchar_t cc;
      setcchar(&cc, w, a, short(pair), nullptr);
      mvwadd_wch(stdscr, y, x, &cc);
    } else {
      Fallback f = cp437_fallback(c.ch);
      chtype ch = f.acs != Acs::None ? acs_of(f.acs) : chtype(std::uint8_t(f.ascii));
      mvwaddch(stdscr, y, x, ch | a | COLOR_PAIR(pair));
    }
  }
}

void TerminalPresenter::present(Screen& s) {
  Term& t = T();
  if (!t.open || t.suspended) return;
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  bool small = rows < t.rows_used || cols < kScreenCols;
  if (t.resized || small != t.too_small) {
    t.resized = false;
    t.too_small = small;
    werase(stdscr);
    clearok(curscr, TRUE);
    t.shown.invalidate();
    t.presented_once_after_reset = true;
    if (small) {
      char msg[160];
      std::snprintf(msg, sizeof msg, "This terminal has %d x %d cells; the screen needs %d x %d. Please enlarge it.",
                    cols, rows, kScreenCols, t.rows_used);
      // Word-wrapped to the width there is, so that all of it can be read.
      std::string_view rest = msg;
      for (int row = 0; row < rows && !rest.empty() && cols > 0; ++row) {
        std::size_t n = std::min<std::size_t>(rest.size(), std::size_t(cols));
        if (n < rest.size()) {
          const std::size_t blank = rest.substr(0, n + 1).rfind(' ');
          if (blank != std::string_view::npos && blank > 0) n = blank;
        }
        mvwaddnstr(stdscr, row, 0, rest.data(), int(n));
        rest.remove_prefix(n);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      }
    }
  }
  if (small) {
    set_cursor(0);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  // Nothing changed since the last time: no curses update at all (an idle
  // host presents every turn).
  bool damaged = s.cursor_dirty();
  for (int r = 1; r <= kScreenRows && !damaged; ++r) damaged = s.row_dirty(r);
  if (!damaged && !t.presented_once_after_reset) return;
  t.presented_once_after_reset = false;
  t.shown.update(s, put_cells);
  bool cursor_in = s.cursor_col() >= 1 && s.cursor_col() <= kScreenCols && s.cursor_row() >= 1 &&
                   s.cursor_row() <= kScreenRows;
  if (s.cursor_visible() && cursor_in) {
    set_cursor(1);
    wmove(stdscr, s.cursor_row() - 1, s.cursor_col() - 1);
  } else {
    set_cursor(0);
  }
  wnoutrefresh(stdscr);
  doupdate();
  s.clear_damage();
}

bool TerminalPresenter::colour() const { return T().colours > 0; }

void TerminalInput::poll(std::deque<InputEvent>& out) {
  Term& t = T();
  if (!t.early.empty()) {
    out.insert(out.end(), t.early.begin(), t.early.end());
    t.early.clear();
  }
  if (!t.open || t.suspended) return;
  // Hosts ask for input several times a turn; when the terminal has
  // nothing (curses buffers nothing once it has said ERR), skip curses and
  // its signal juggling. A resize, which curses reports without input,
  // makes the next poll ask curses (where the size signal can be caught).
  const std::int64_t now = now_ms();
  if (!t.dec.in_sequence() && (sigpath.winch_installed ? !sigpath.winched : now - t.last_full_read < 250)) {
    // Asked again within the same turn; but a wait that woke for the
    // terminal is answered at once, or it would wake again and again.
    const bool woke = idle_input_woke(t.in_fd);
    if (!woke && now - t.last_check < 2) return;
    if (idle_quiet(t.in_fd)) return;  // the wait that just ended saw nothing
    t.last_check = now;
    if (!wait_readable(t.in_fd, 0)) return;
  }
  sigpath.winched = 0;
  t.last_full_read = t.last_check = now;
  bool waited = false;
  for (int guard = 0; guard < 4096; ++guard) {
    wint_t wch;
    int r = wget_wch(stdscr, &wch);
    if (r == ERR) {
      // The rest of a sequence split in transit: wait for it once, briefly.
      if (t.dec.in_sequence() && !waited) {
        waited = true;
        if (wait_readable(t.in_fd, kEscDelayMs)) continue;
      }
      t.dec.flush(out);
      break;
    }
    if (r != KEY_CODE_YES) {
      t.dec.feed_char(char32_t(wch), out);
    } else if (wch == KEY_MOUSE) {
      // Curses matched the start of a mouse report; the rest follows as
      // characters, and the decoder reads the whole report.
      for (char c : t.mouse_prefix) t.dec.feed_char(char32_t(std::uint8_t(c)), out);
    } else if (wch == KEY_RESIZE) {
      t.resized = true;
    } else {
      TermKey k;
      std::uint8_t mods = 0;
      if (map_curses_key(int(wch), k, mods)) t.dec.feed_key(k, mods, out);
    }
  }
}

int TerminalInput::held_shift() {
  Term& t = T();
  int bits = 0;
  if (t.open && t.linux_console && linux_shift(t.in_fd, bits)) return bits;
  return -1;
}

bool TerminalInput::has_mouse() const { return T().mouse; }

void leave_terminal() {
  Term& t = T();
  if (t.kitty) write_str(t.out_fd, kKittyPop);
  if (t.mouse) write_str(t.out_fd, kMouseOff);
  endwin();
  if (t.saved_ok) tcsetattr(t.in_fd, TCSANOW, &t.saved);
}

void enter_terminal() {
  Term& t = T();
  doupdate();  // curses takes the terminal back
  if (t.mouse) write_str(t.out_fd, kMouseOn);
  if (t.kitty) write_str(t.out_fd, kKittyPush);
  clearok(curscr, TRUE);
  t.shown.invalidate();
  t.presented_once_after_reset = true;
  t.cursor_state = -1;
}

}  // namespace

namespace {

void say_no_terminal() {
  std::fprintf(stderr, "The screen needs a terminal: standard input and output are not one.\n");
}
void say_unknown_type(const char* term) {
  std::fprintf(stderr, "Unknown terminal type \"%s\": set TERM to the terminal in use (e.g. xterm-256color).\n",
               term ? term : "");
}
void say_no_cursor(const char* term) {
  std::fprintf(stderr,
               "The terminal \"%s\" cannot place the cursor; this program needs a full-screen terminal\n"
               "(e.g. TERM=xterm-256color).\n",
               term ? term : "");
}
bool can_place_cursor() {
  const char* cup = tigetstr("cup");
  return cup && cup != reinterpret_cast<char*>(-1);
}

}  // namespace

int terminal_open(const TerminalOptions& o) {
  Term& t = T();
  if (t.open) return 0;
  if (!isatty(o.in_fd) || !isatty(o.out_fd)) {
    say_no_terminal();
    return -1;
  }
  std::setlocale(LC_CTYPE, "");
  t.in_fd = o.in_fd;
  t.rows_used = std::clamp(o.rows, 1, kScreenRows);
  t.out_fd = o.out_fd;
  t.saved_ok = tcgetattr(o.in_fd, &t.saved) == 0;
  int in = dup(o.in_fd), outfd = dup(o.out_fd);
  t.in = in >= 0 ? fdopen(in, "r") : nullptr;
  t.out = outfd >= 0 ? fdopen(outfd, "w") : nullptr;
  if (!t.in || !t.out) {
    std::fprintf(stderr, "Cannot open the terminal: %s\n", std::strerror(errno));
    if (t.in) std::fclose(t.in);
    else if (in >= 0) close(in);
    if (t.out) std::fclose(t.out);
    else if (outfd >= 0) close(outfd);
    t.in = t.out = nullptr;
    return -1;
  }
  const char* term = o.term ? o.term : std::getenv("TERM");
  // Ours go in before curses starts: it would put its own in place (which
  // exit instead of dying of the signal) where it finds none.
  if (o.signals) install_signals();
  t.scr = newterm(term, t.out, t.in);
  if (t.scr) install_winch();
  if (!t.scr) {
    remove_signals();
    say_unknown_type(term);
    std::fclose(t.in);
    std::fclose(t.out);
    t.in = t.out = nullptr;
    return -1;
  }
  set_term(t.scr);
  // A full screen needs cursor addressing; a dumb terminal would only get
  // a stream of garbage.
  if (!can_place_cursor()) {
    endwin();
    delscreen(t.scr);
    t.scr = nullptr;
    remove_signals();
    remove_winch();
    say_no_cursor(term);
    std::fclose(t.in);
    std::fclose(t.out);
    t.in = t.out = nullptr;
    return -1;
  }
  t.open = true;
  t.suspended = false;
  const char* cs = nl_langinfo(CODESET);
  t.unicode = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  t.colours = 0;
  t.pairs_made.reset();
  if (!o.mono && !no_color_requested() && has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 128) t.colours = 16;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64) t.colours = 8;
    // Grey on black gets a pair of its own where there are pairs to spare:
    // then the terminal's own default colours stay untouched and the reset
    // after each update is shorter. Else pair 0 is made grey on black.
    int needed = t.colours == 16 ? 128 : 64;
    t.pair_base = COLOR_PAIRS > needed ? 1 : 0;
    if (t.colours && t.pair_base == 0) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    if (t.colours && t.pair_base == 1) use_default_colors();
  }
  find_extended_keys();
  t.mouse = false;
  if (o.mouse) {
    // The reports are decoded here, not by curses: curses keeps only one of
    // several reports that arrive in one read, so a quick click or drag
    // (or one over a slow link) would lose its press.
    // An xterm without kmous in its entry still reports: its reports then
    // reach the decoder as plain characters.
    const char* km = tigetstr("kmous");
    t.mouse_prefix = km && km != reinterpret_cast<char*>(-1) ? km : "";
    t.mouse = !t.mouse_prefix.empty() || (term && std::strstr(term, "xterm"));
    if (t.mouse) write_str(t.out_fd, kMouseOn);
  }
  int bits;
  t.linux_console = linux_shift(t.in_fd, bits);
  t.kitty = false;
  t.dec = KeyDecoder{};
  t.resized = true;
  t.cursor_state = -1;
  wnoutrefresh(stdscr);
  doupdate();
  if (o.kitty && !t.linux_console) read_replies();
  prepare_restore();
  static bool at_exit = false;
  if (!at_exit) {
    at_exit = true;
    std::atexit([] { terminal_close(); });
  }
  return 0;
}

bool terminal_active() { return T().open && !T().suspended; }

void terminal_set_signal_hook(void (*hook)(int)) { sigpath.hook = hook; }

void terminal_close() {
  Term& t = T();
  if (!t.open) return;
  sigpath.restore_armed = 0;
  if (!t.suspended) leave_terminal();
  remove_signals();
  remove_winch();
  delscreen(t.scr);
  t.scr = nullptr;
  std::fclose(t.in);
  std::fclose(t.out);
  t.in = t.out = nullptr;
  t.open = t.suspended = false;
  t.kitty = t.mouse = false;
  signal_path_reset();
}

namespace {
// The keys typed ahead, as the characters the terminal sent.
std::string typed_ahead() {
  Term& t = T();
  // Whatever waits on the descriptor is read first (the next poll reads in
  // full), or it would come before the keys put back behind it.
  sigpath.winched = 1;
  t.last_full_read = t.last_check = 0;
  std::string text;
  for (const Key& k : take_keys())
    if (k.ascii != 0 && k.ascii < 0x80 && !is_stand_in(k)) text += char(k.ascii);
  return text;
}
}  // namespace

void terminal_suspend() {
  Term& t = T();
  if (!t.open || t.suspended) return;
  const std::string typed = typed_ahead();
  leave_terminal();
  t.suspended = true;
  sigpath.restore_armed = 0;
  // Put back once the terminal's own modes are in force, so that they
  // treat the characters as if typed now (Enter ends a line).
  for (const char c : typed)
    if (::ioctl(t.in_fd, TIOCSTI, &c) != 0) break;
}

void terminal_resume() {
  Term& t = T();
  if (!t.open || !t.suspended) return;
  t.suspended = false;
  enter_terminal();
  sigpath.restore_armed = t.saved_ok ? 1 : 0;
}

Presenter& terminal_presenter() { return T().presenter; }
InputSource& terminal_input() { return T().input; }
int terminal_fd() { return T().in_fd; }
int terminal_colours() { return T().colours; }

bool no_color_requested() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}
bool terminal_unicode() { return T().unicode; }
bool terminal_sees_modifiers() { return T().kitty || T().linux_console; }
bool terminal_polls_modifiers() { return T().open && T().linux_console; }

void terminal_bell() {
  if (terminal_active()) beep();
}

}  // namespace platform

// The terminal description functions: term.h names every capability as a
// macro, so it comes last, after everything that could use such a name.
#include <term.h>

namespace platform {

int terminal_check(const TerminalOptions& o) {
  if (!isatty(o.in_fd) || !isatty(o.out_fd)) {
    say_no_terminal();
    return -1;
  }
  const char* term = o.term ? o.term : std::getenv("TERM");
  // The terminal's description is read and dropped again; curses itself
  // starts only in terminal_open.
  TERMINAL* before = cur_term;
  int err = 0;
  if (setupterm(term, o.out_fd, &err) != OK) {
    say_unknown_type(term);
    return -1;
  }
  const bool cup = can_place_cursor();
  del_curterm(cur_term);
  set_curterm(before);
  if (!cup) {
    say_no_cursor(term);
    return -1;
  }
  return 0;
}

}  // namespace platform
