// A small program on the real terminal for the end-to-end test of menus: a
// pulldown bar fixed on row 1 over three menus, F10 bound to open it, and a
// window that tells which entry ran; q ends it.
#include "lib/win.h"
#include "platform/idle.h"
#include "platform/input.h"
#include "platform/terminal.h"

namespace {
win::WIND* out = nullptr;
bool quit = false;

const char* const kTitles[] = {"FILE", "EDIT", "VIEW"};
const char* const kEntries[3][3] = {{" Open", " Save", " Close"}, {" Cut", " Copy", " Paste"},
                                    {" Zoom", " Split", " Tile"}};

template <int M>
int chose(std::int16_t entry) {
  win::wprintf(out, 1, "chose %s:%s\n", kTitles[M], kEntries[M][entry]);
  return 0;
}

int on_key(win::WIND*, win::CMD k) {
  if (k.type == win::kCmdChar && k.val == 'q') quit = true;
  return 0;
}
}  // namespace

int main() {
  if (platform::terminal_open() != 0) return 1;
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(platform::terminal_fd());
  win::set_presenter(&platform::terminal_presenter());
  win::win_lib_open();

  const win::MenuFn fns[] = {chose<0>, chose<1>, chose<2>};
  win::MENU* menus[3];
  win::PLDN_ENTRY titles[3];
  for (int m = 0; m < 3; ++m) {
    win::ENTRY ent[3];
    for (int e = 0; e < 3; ++e) ent[e] = win::ENTRY{kEntries[m][e], kEntries[m][e][1], 0, 1, fns[m]};
    menus[m] = win::create_menu(nullptr, kTitles[m], 3, 0, ent, 16);
    titles[m] = win::PLDN_ENTRY{kTitles[m], kTitles[m][0], 0, menus[m]};
  }
  menus[1]->ent[2].enable = 0;  // Paste: nothing to paste
  win::PULLDOWN* bar = win::create_pulldown(nullptr, 3, 0, titles);
  win::pulldown_fix(bar);
  win::assign_kbrd_cmd(win::kCmdExt, win::kScanF10, "MENU", 2, win::treat_pulldown, nullptr);
  win::draw_cmds(8);
  win::draw_cmds(16);

  out = win::wopen(0, nullptr, " CHOICES ", 20, 8, 70, 20);
  out->fnc = on_key;
  win::wprintf(out, 1, "F10 or a click on the bar; q ends\n");
  while (!quit) {
    if (!win::handle_input()) win::wait_input();
  }
  win::wclose(out);
  win::pulldown_unfix();
  delete bar;
  for (win::MENU* m : menus) delete m;
  win::win_lib_close();
  platform::terminal_close();
  return 0;
}
