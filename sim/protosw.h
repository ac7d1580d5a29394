// The board's protocol software as the host sees it on the console: started
// by the monitor's "470SW", it sends its release and the windowed-host query,
// then serves the module menus. Windowed host ("1\r"): GUI messages (0xA2
// error, 0xA3 message, 0xA4 question, 0xA5 menu ready, 0xA6 structure
// record) ended by 0xA1; console host ("0\r"): the same dialogue as plain
// text with echo. "000\r" ends it and the monitor takes the console back.
//
// Dialogue, as a state machine fed by on_input():
//   query answer -> main menu text, menu ready -> "r\r" -> option "MCC\r"
//   option -> questions (each awaits a line; "!" before "\r" abandons)
//          -> records (each awaits "r\r", a written 0xA6 record, ESC during a
//             zoom, or 0xA4 frame "\r" during a scan) -> menu ready -> ...
// Records are built from the descriptor tables (protosw/tables): the id, the
// length (4 + data bytes), the data, then one (bit_adr index, group count)
// pair per alternate-table field. Their contents come from a deterministic
// model of the board (per structure and instance, seeded from the id and the
// answers that chose it); a written record replaces the stored one, so a
// re-read shows the change. Link options also send trace events (management
// messages of type 3 carrying an EVENT_INFO).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

// GUI message bytes inside the console data.
constexpr std::uint8_t kGuiEnd = 0xA1;
constexpr std::uint8_t kGuiError = 0xA2;
constexpr std::uint8_t kGuiMessage = 0xA3;
constexpr std::uint8_t kGuiQuestion = 0xA4;  // also the host's frame request in a scan
constexpr std::uint8_t kGuiMenuReady = 0xA5;
constexpr std::uint8_t kGuiRecord = 0xA6;
constexpr std::uint8_t kGuiQuery = 0xB0;
constexpr std::uint8_t kRelease = 0x8A;  // then major and minor with bit 7 set
constexpr std::uint8_t kEsc = 0x1B;
constexpr int kSwMajor = 0;
constexpr int kSwMinor = 3;
constexpr int kMaxAnswer = 64;       // longer lines are refused as a whole
constexpr int kMaxQuestions = 3;
constexpr int kZoomPaceMs = 200;  // a zoomed record is refreshed this often
// Console control bytes: cursor to row/column (0x83 r c, 0x84 r c from the
// bottom), clear to the end of the line (0x85) and of the window (0x86),
// highlight on (0x87) and off (0x88), target board (0x89 n); the parameter
// bytes carry bit 7.
constexpr std::uint8_t kCursor = 0x83, kCursorFromBottom = 0x84, kClearLine = 0x85, kClearRest = 0x86;
constexpr std::uint8_t kHighlight = 0x87, kNormal = 0x88, kTargetBoard = 0x89;
// Where the software lives in the board's ROM: a go command to this address
// starts it like "470SW".
constexpr std::uint32_t kSoftwareEntry = 0xFFF80000;
constexpr std::uint16_t kTraceEvent = 3;  // management message type of a trace event
constexpr int kEventInfoSize = 50;

// ---- option tables ----

enum class OptionKind : std::uint8_t { Plain, Zoom, Scan };

// What an option needs answered before it runs.
enum class Ask : std::uint8_t {
  None,
  Channel,  // SCC channel 0-3
  Smc,      // SMC 1-2
  SiTable,  // SI RAM table 0-31
  Link,     // LAPB / LAPD link 0-7
  Lchan,    // X.25 logical channel 1-15
  Intr,     // X.25 interface 0-1
  Child,    // FT child 0-3
  Address,  // hexadecimal address
  Count,    // decimal byte count
  Value,    // hexadecimal byte value
  Length,   // decimal frame length
  Mode,     // channel mode 0-3
  Module,   // module number (hexadecimal)
  File,     // a file name
};

// What an option does once its questions are answered.
enum class Act : std::uint8_t {
  Records,      // sends its structures (a zoom option repeats the first)
  Queue,        // every frame of a queue, one record each (`struct_id` 5 or 6)
  MemDisplay,   // message with a dump of board memory
  MemModify,    // writes a byte of board memory
  Message,      // message text only
  Connect,      // link up: state change, message and trace event
  Disconnect,   // link down
  Data,         // a data request on a link: message and trace event
  LocalBusy,    // local busy set / cleared (`arg` 1 / 0)
  ResetModule,  // back to the initial model for the module
};

struct MenuOption {
  int code;
  const char* text;  // the menu line shown by the board
  OptionKind kind;
  Act act;
  std::int16_t struct_ids[4];  // structures sent, -1 ends; see Act
  Ask asks[kMaxQuestions];
  int arg;  // Act-dependent
};

struct ModuleMenu {
  int id;
  const char* title;
  std::uint8_t module;  // board module number of its trace events
  std::span<const MenuOption> options;
};

// The seven module menus, by menu id 0-6.
std::span<const ModuleMenu> module_menus();
const MenuOption* find_option(int menu, int code);

// ---- the software ----

class ProtocolSoftware {
 public:
  // Console output toward the host; management packets (code, MSG bytes).
  std::function<void(std::string_view)> emit;
  std::function<void(std::uint16_t, std::string_view)> send_management;
  // Board memory for the memory options; none: they report an error.
  std::function<std::uint8_t(std::uint32_t)> read8;
  std::function<void(std::uint32_t, std::uint8_t)> write8;

  void start(std::int64_t now_ms);  // release, query
  // Time-driven work: the next refresh of a zoom.
  void step(std::int64_t now_ms);
  int next_event_ms(std::int64_t now_ms) const;
  // Milliseconds between the records of a zoom; 0: each at once after its
  // "r\r". The environment variable TERNA_ZOOM_MS sets it at start.
  int zoom_pace_ms = kZoomPaceMs;
  int board_number = 0;  // named by "Force standalone operation"
  void on_input(std::string_view bytes, std::int64_t now_ms);
  void stop();  // reset or abort of the board: gone at once
  bool running() const { return state_ != State::Off; }
  bool windowed() const { return windowed_; }

  // The data bytes the board holds for structure id, instance inst (built
  // on first use); the record as sent (header, data, trailer).
  std::vector<std::uint8_t>& data_of(int id, int inst);
  std::vector<std::uint8_t> record(int id, int inst);
  int frames_in_queue(int queue) const;

 private:
  enum class State { Off, Query, MenuReady, Option, Question, Record };
  struct Sent {
    int id, inst;
  };

  void line_done();
  void binary_done();
  void take_option(const std::string& text);
  void take_answer(const std::string& text);
  void take_record_reply(const std::string& text, bool scan);
  void ask_next();
  void run_option();
  void send_next_record();
  void menu_ready();
  void gui(std::uint8_t type, std::string_view text);
  void error(std::string_view text);
  void message(std::string_view text);
  void show_menu(int menu);
  void send_record(int id, int inst);
  void trace(std::uint8_t src, std::uint8_t dst, std::uint16_t id, std::uint16_t type, std::uint16_t status,
             std::uint32_t par, std::string_view data);
  int instance() const;  // the answer that chose the instance, else 0
  long answer_of(Ask a, long fallback) const;
  void set_state_field(int id, int inst, const char* table, int value);
  void bump(int id, int inst);
  void end();
  void out(std::string_view s) {
    if (emit) emit(s);
  }

  State state_ = State::Off;
  bool windowed_ = true;
  std::string line_;
  bool line_scan_ = false;     // line began with 0xA4 (a frame request)
  bool line_binary_ = false;   // collecting a written 0xA6 record
  bool line_too_long_ = false;
  std::vector<std::uint8_t> bin_;

  const MenuOption* option_ = nullptr;
  int menu_ = 0;
  int asked_ = 0;  // questions answered so far
  std::vector<std::pair<Ask, long>> answers_;
  std::vector<Sent> to_send_;  // records still due for this option
  Sent last_{-1, 0};           // the record awaiting its reply
  int queue_ = 0;              // queue key of a queue or scan option
  std::uint16_t event_id_ = 0;
  std::int64_t now_ = 0;
  std::int64_t zoom_due_ = -1;  // next refresh of the zoomed record; -1 none due

  std::map<std::pair<int, int>, std::vector<std::uint8_t>> store_;
  int mode_[4] = {0, 1, 2, 3};     // channel modes: HDLC, UART, BISYNC, ENET (set by start)
  std::string file_;               // last file name answered
};

}  // namespace sim
