// A whole input recording played into the window library, past the line
// reader: a bar with its menus, a menu of its own, a prompt, a log window
// and a structure-less screen take the replayed keys, presses, window
// moves, menu choices, popup answers, field edits and pauses. No crash, no
// overrun, and the replay always ends (within its lines, or stopped with
// its popup); a popup it leaves is answered as a user would.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "lib/win.h"
#include "platform/clock.h"
#include "platform/input.h"

using namespace win;

namespace {

char field[40];
WIND* log_win = nullptr;

int noted(std::int16_t i) {
  wprintf(log_win, 1, "did %d\n", int(i));
  return 0;
}
const ENTRY kSubEntries[] = {{"FIRST", 'F', 0, 1, noted}, {"SECOND", 'S', 0, 1, noted}};
int own_menu(std::int16_t) {
  std::unique_ptr<MENU> m(create_menu(nullptr, "OWN", 2, 0, kSubEntries, 20));
  do_menu(30, 5, m.get(), 0);
  return 0;
}
int prompt(std::int16_t) {
  wprompt_str("TEXT:", field, 20, 1);
  return 0;
}
int question(std::int16_t) {
  popup_msg(0, " really? ");
  return 0;
}

// Answers what a replay leaves waiting (a popup, a prompt): a blank, then
// Esc, as a user who reads it would, never while the replay runs (a key
// would stop it).
class Answers : public platform::Presenter {
 public:
  void present(platform::Screen&) override {
    if (history.play_inputs || !in) return;
    const bool blank = ++shown % 2 != 0;
    in->key(blank ? ' ' : 27, blank ? platform::scan::Space : platform::scan::Esc);
  }
  bool colour() const override { return true; }
  platform::ScriptedInput* in = nullptr;
  unsigned shown = 0;
};

struct Screen {
  platform::ScriptedInput in;
  Answers answers;
  std::unique_ptr<MENU> file_menu, help_menu;
  std::unique_ptr<PULLDOWN> bar;
};

void build(Screen& s) {
  platform::screen().clear();
  win_lib_reset();
  win_lib_open();
  const ENTRY file_ent[] = {{"One", 'O', 0, 1, noted}, {"Two", 'T', 0, 1, noted}};
  const ENTRY help_ent[] = {{"GROUP A", 'A', 0, 1, own_menu}, {"ASK", 'K', 0, 1, question}};
  s.file_menu.reset(create_menu(nullptr, "", 2, 0, file_ent, 20));
  s.help_menu.reset(create_menu(nullptr, "", 2, 0, help_ent, 20));
  const PLDN_ENTRY titles[] = {{"FILE", 'F', 0, s.file_menu.get()}, {"HELP", 'H', 0, s.help_menu.get()}};
  s.bar.reset(create_pulldown(nullptr, 2, 0, titles));
  pulldown_fix(s.bar.get());
  log_win = wopen(0, nullptr, "LOG", 5, 3, 40, 12);
  wopen(0, nullptr, "OTHER", 30, 8, 70, 20);
  assign_kbrd_cmd(kCmdExt, kScanF1, "ONE", 2, noted, nullptr);
  assign_kbrd_cmd(kCmdExt, kScanF1 + 2, "OWN", 2, own_menu, nullptr);
  assign_kbrd_cmd(kCmdExt, kScanF1 + 3, "EDIT", 2, prompt, nullptr);
  assign_kbrd_cmd(kCmdExt, kScanF1 + 4, "ASK", 2, question, nullptr);
  assign_kbrd_cmd(kCmdExt, kScanF10, "MENU", 2, treat_pulldown, nullptr);
}

// The recording lives in a folder of its own: the replay reads gui.hst and
// writes its screen pictures where it runs. The fuzzer's own folder is
// given back after each input (its corpus paths may be relative).
struct Folder;
Folder& folder();
struct Folder {
  std::string mine, theirs;
  Folder() {
    char tmpl[] = "/tmp/replay_fuzz.XXXXXX";
    char here[4096];
    if (!::mkdtemp(tmpl) || !::getcwd(here, sizeof here)) std::abort();
    mine = tmpl;
    theirs = here;
    platform::use_manual_clock();
    // Removed at exit by a name that outlives this record.
    static char gone[sizeof tmpl];
    std::memcpy(gone, tmpl, sizeof tmpl);
    std::atexit([] { std::filesystem::remove_all(gone); });
  }
};
Folder& folder() {
  static Folder f;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (::chdir(folder().mine.c_str()) != 0) std::abort();
  static Screen s;
  platform::set_input_source(&s.in);
  s.answers.in = &s.in;
  set_presenter(&s.answers);
  build(s);
  std::FILE* f = std::fopen("gui.hst", "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (play_start(0) == 0) {
    // Every turn takes one line at least: a replay longer than its lines
    // (and the popups after it) is a replay that does not end.
    const std::size_t turns = 2 * (size + 8);
    for (std::size_t turn = 0; turn < turns && (history.play_inputs || platform::key_waiting()); ++turn)
      handle_input();
    if (history.play_inputs) std::abort();
  }
  while (platform::key_waiting()) platform::read_key();
  win_lib_reset();
  set_presenter(nullptr);
  platform::set_input_source(nullptr);
  if (::chdir(folder().theirs.c_str()) != 0) std::abort();
  return 0;
}
