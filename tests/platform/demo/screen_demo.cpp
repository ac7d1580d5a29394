// A small program on the real terminal for the end-to-end test: a double
// frame, the shades, arrows and coloured text; it shows every key and mouse
// report it gets and ends with 'q'.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/idle.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/terminal.h"

namespace {

// The edge loops leave out the corners, which are set on their own afterwards; with l 3 and r 44
// the horizontal bars fill columns 4 to 43. It needs l < r and t < b, since the corners are drawn
// whatever the loops did.
void draw_frame(platform::Screen& s, int l, int t, int r, int b, std::uint8_t attr) {
  for (int c = l + 1; c < r; ++c) {
    s.set(c, t, {0xCD, attr});
    s.set(c, b, {0xCD, attr});
  }
  for (int y = t + 1; y < b; ++y) {
    s.set(l, y, {0xBA, attr});
    s.set(r, y, {0xBA, attr});
  }
  s.set(l, t, {0xC9, attr});
  s.set(r, t, {0xBB, attr});
  s.set(l, b, {0xC8, attr});
  s.set(r, b, {0xBC, attr});
}

// Pads the text with blanks to 78 columns, so a short report wipes out what a longer one left on
// the same row.
void line(platform::Screen& s, int row, const char* text, std::uint8_t attr = 0x07) {
  char buf[81];
  std::snprintf(buf, sizeof buf, "%-78s", text);
  s.write_text(2, row, buf, attr);
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is opened, so the help goes to plain standard output.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::printf("usage: screen_demo\n%s", platform::stand_in_help().c_str());
    return 0;
  }
  if (platform::terminal_open() != 0) return 1;
  platform::set_input_source(&platform::terminal_input());
  platform::idle_watch_input(platform::terminal_fd());
  platform::mouse_reset();
  platform::Screen& s = platform::screen();
  s.clear(0x07);
  draw_frame(s, 3, 2, 44, 9, 0x1F);
  s.write_text(5, 2, " Glyphs ", 0x1E);
  const std::uint8_t shades[] = {0xB0, 0xB0, 0xB1, 0xB1, 0xB2, 0xB2, 0xDB, 0xDB, ' ', 0x18, 0x19, 0x1A, 0x1B};
  for (std::size_t i = 0; i < sizeof shades; ++i) s.set(5 + int(i), 4, {shades[i], 0x07});
  s.write_text(5, 5, "Red on blue", 0x14);
  s.write_text(5, 6, "Bright yellow", 0x0E);
  s.write_text(5, 7, "Blinking white", 0x8F);
  char info[100];
  std::snprintf(info, sizeof info, "Press keys; q ends. colours %d unicode %d modifiers %d",
                platform::terminal_colours(), platform::terminal_unicode(), platform::terminal_sees_modifiers());
  line(s, 12, info);
  s.show_cursor(false);
  // No button mask is -1, so the first pass differs and writes the mouse row even before the mouse
  // has moved.
  int mcol = 0, mrow = 0, mbtn = -1;
  for (;;) {
    if (platform::key_waiting()) {
      platform::Key k = platform::read_key_event();
      if (k.ascii == 'q') break;
      std::snprintf(info, sizeof info, "key %02X/%02X shift %02X", k.ascii, k.scan, k.shift);
      line(s, 14, info);
      if (k.ascii == 'b') platform::tone(500, 250);
      if (k.ascii == 's') {  // a shell, as the hosts run one
        // The shell gets the terminal between suspend and resume; its status then replaces the key
        // report on row 14.
        platform::terminal_suspend();
        int rc = std::system("echo in the shell; sleep 1");
        platform::terminal_resume();
        std::snprintf(info, sizeof info, "back from the shell (%d)", rc);
        line(s, 14, info);
      }
    }
    int col, row, btn;
    platform::mouse_read(&col, &row, &btn);
    if (col != mcol || row != mrow || btn != mbtn) {
      mcol = col, mrow = row, mbtn = btn;
      std::snprintf(info, sizeof info, "mouse %d,%d buttons %d", col, row, btn);
      line(s, 15, info);
    }
    // Asking for the presses resets their count, so the results are kept for both the test and the
    // text.
    int p = platform::mouse_presses(0), r = platform::mouse_releases(0);
    if (p || r) {
      std::snprintf(info, sizeof info, "left presses %d releases %d", p, r);
      line(s, 16, info);
    }
    std::snprintf(info, sizeof info, "shift state %02X", platform::shift_state());
    line(s, 17, info);
    platform::terminal_presenter().present(s);
    // One key is taken on each pass, so the wait is skipped while another is queued. Otherwise it
    // lasts at most 200 ms, after which the shift state is shown afresh.
    if (!platform::key_waiting()) platform::idle_wait(200);
  }
  platform::terminal_close();
  std::printf("screen_demo: done\n");
  return 0;
}
