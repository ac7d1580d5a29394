// The seam between the host core and the program's front end: the few calls
// the core makes into the screen side, set once by each program's main.
// A null member means the front end has nothing there; the core then does
// the least its caller allows (no popup, console data dropped, ...).
#pragma once
#include <cstdint>

namespace host {

struct FrontEnd {
  // Monitor output parser: 0 pass on to the console, 1 consumed, 2 consumed and prompt seen.
  int (*check_output)(std::uint8_t* data, int len) = nullptr;
  // Console poll of board k: must answer with one code-512 packet (answer may be null).
  void (*poll_console)(int board, char* answer) = nullptr;
  // Console data for the protocol-software console.
  void (*to_console)(std::uint8_t* data, int len) = nullptr;
  // Called while a serial packet is late (every 100 ms of silence): reads
  // the keys; true when the user asked to stop waiting (exit, abort, the
  // control menu), which ends the packet through the failure path.
  bool (*link_wait_keys)() = nullptr;
  // The error form of the popup, waiting for a key.
  void (*error_popup)(const char* text) = nullptr;
  // A front end of its own for the broken link (hostcon); replaces the core's.
  void (*comm_failure)() = nullptr;
  void (*k9_print_status)(int) = nullptr;
  // Another program (pid) began loading into board k over the shared card,
  // or (pid 0) its load ended: the board is busy meanwhile.
  void (*board_busy)(int board, long pid) = nullptr;
  // The target's serial line was opened again by a reset: the board keeps
  // its state and says nothing of its own, so the dialogue starts again.
  void (*line_back)() = nullptr;
  // Where the board's fatal-error report goes instead of standard output
  // (a full-screen front end owns the terminal).
  void (*fatal_out)(const char* text) = nullptr;
  // Opens the ZIC card (the port backend TERNA_ZIC names) when the command
  // line names its first card board: 0, or -1 after a message on standard
  // error. Boards on serial lines alone need no card.
  int (*open_card)() = nullptr;
  // A notice that needs no answer (a log that cannot be written): shown
  // without stopping the work; null: it goes to standard error.
  void (*notice)(const char* text) = nullptr;
  // Closing the screen at exit (win_lib_close or the console's restore).
  void (*close_screen)() = nullptr;
  // Command-line options of the windowed host.
  void (*force_mono)() = nullptr;
  void (*sound_off)() = nullptr;
  void (*record_start)() = nullptr;
  void (*play_start)(int mode) = nullptr;
};

extern FrontEnd frontend;

}  // namespace host
