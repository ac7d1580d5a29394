// The terminal as display, keyboard, mouse and bell, through ncursesw. The
// only module that includes curses.
//
// terminal_open() takes the terminal over: curses screen in raw mode, keypad,
// short ESC delay, mouse reports (with drags), the kitty keyboard protocol
// where the terminal has it (for held Ctrl/Alt), the Linux console's shift
// state. Every way out gives the terminal back as it was found: close,
// exit(), and fatal signals (the handler restores, then re-raises). The
// presenter shows the 80 x 25 screen at the top left and writes only changed
// cells; on a smaller terminal it says so instead.
#pragma once
#include "platform/input.h"
#include "platform/screen.h"

namespace platform {

struct TerminalOptions {
  int in_fd = 0, out_fd = 1;   // the terminal (the benchmark passes a pty)
  const char* term = nullptr;  // terminal type; nullptr: $TERM
  bool mouse = true;
  bool kitty = true;           // ask for the kitty keyboard protocol
  bool signals = true;         // restore the terminal on fatal signals
  bool mono = false;           // no colours even where the terminal has them (-M)
  // Rows of the cell screen the program draws on, from the top (hostcon's
  // text window has 24): a terminal that has them is big enough.
  int rows = kScreenRows;
};

// NO_COLOR is set and not empty: the user asks for no colours anywhere.
bool no_color_requested();

// 0, or -1 after a message on standard error (not a terminal, unknown type,
// a terminal that cannot address the cursor such as TERM=dumb). With mono
// or NO_COLOR the screen is shown in monochrome (reverse, bold, underline).
// Sets the character type locale from the environment.
int terminal_open(const TerminalOptions& o = {});
// What terminal_open would refuse, told before the program touches its
// files: no terminal on the descriptors, an unknown terminal type, one
// that cannot place the cursor. 0, or -1 after the message.
int terminal_check(const TerminalOptions& o = {});
bool terminal_active();
// Gives the terminal back exactly as found. Safe to call more than once.
void terminal_close();
// Runs hook first when a fatal signal ends the program, before the terminal
// is restored (nullptr: none). It may only do async-signal-safe work.
void terminal_set_signal_hook(void (*hook)(int));
// Lends the terminal out (a shell): as found at start, input not read.
// The keys typed ahead that the program has not read (typed into the popup
// that announces the shell, or during its pause) go with it: they are put
// back into the terminal's input in the order they were typed, so that the
// shell reads them and the program does not take them after it. Only
// characters go back; function keys and the stand-ins are dropped, and so
// is everything where the system takes no input back.
void terminal_suspend();
// Takes it back and redraws every cell at the next present().
void terminal_resume();

// Shows the screen; colour() is false on a terminal without colours.
Presenter& terminal_presenter();
// The terminal's keys and mouse (install with set_input_source).
InputSource& terminal_input();
// The descriptor that becomes readable with input (for idle_watch).
int terminal_fd();

// Colours in use: 16, 8 or 0 (monochrome).
int terminal_colours();
// True when glyphs go out as Unicode (UTF-8 locale), false: line drawing set.
bool terminal_unicode();
// True when held Ctrl/Alt can be seen (kitty protocol or Linux console).
bool terminal_sees_modifiers();
// True when held modifiers are only seen by asking (the Linux console): a
// wait for keys must then look again now and then.
bool terminal_polls_modifiers();
// The terminal bell.
void terminal_bell();

}  // namespace platform
