// The simulated protocol software: console dialogue (windowed and console
// host), options, questions, records from the descriptor tables, zoom, scan,
// writes and trace events.
#include "sim/protosw.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "protosw/tables/tables.h"

namespace sim {
namespace {

// The questions, each with its default in the first parentheses (the host
// answers an empty reply with it when it replays a dialogue).
struct QuestionText {
  Ask ask;
  const char* text;
  long lo, hi, dflt;
  // Base of the number in an answer, passed straight to strtol(). With 0 the answer is kept as
  // text in file_ and the limits are not tested.
  int base;  // 10 or 16; 0: free text
};
// The text repeats the default and the limits of each numeric row by hand, so change them
// together: take_answer() goes by dflt, lo and hi and does not look at the text. Both limits are
// inclusive. Rows are found by their ask, so their order is free.
constexpr QuestionText kQuestions[] = {
    {Ask::Channel, "SCC channel (0) [0-3] : ", 0, 3, 0, 10},
    {Ask::Smc, "SMC number (1) [1-2] : ", 1, 2, 1, 10},
    {Ask::SiTable, "SI ram table (0) [0-31] : ", 0, 31, 0, 10},
    {Ask::Link, "link number (0) [0-7] : ", 0, 7, 0, 10},
    {Ask::Lchan, "logical channel (1) [1-15] : ", 1, 15, 1, 10},
    {Ask::Intr, "interface number (0) [0-1] : ", 0, 1, 0, 10},
    {Ask::Child, "FT child (0) [0-3] : ", 0, 3, 0, 10},
    {Ask::Address, "address in hex (0) : ", 0, 0xFFFFFFFFL, 0, 16},
    {Ask::Count, "byte count (16) [1-64] : ", 1, 64, 16, 10},
    {Ask::Value, "value in hex (0) [0-ff] : ", 0, 0xFF, 0, 16},
    {Ask::Length, "frame length (32) [1-1024] : ", 1, 1024, 32, 10},
    {Ask::Mode, "channel mode (0) [0 HDLC,1 UART,2 BISYNC,3 ENET] : ", 0, 3, 0, 10},
    {Ask::Module, "module number in hex (1) [0-7f] : ", 0, 0x7F, 1, 16},
    {Ask::File, "file name : ", 0, 0, 0, 0},
};

// The result is null for an Ask without a row, and ask_next() and take_answer() use it unchecked.
// An Ask added to a menu option therefore needs its row in kQuestions first.
const QuestionText* find_question(Ask a) {
  for (const auto& q : kQuestions)
    if (q.ask == a) return &q;
  return nullptr;
}

// Tells the questions whose answer picks one of several like units from those that give a
// parameter such as a length or address. instance() relies on it: a new question that picks a unit
// must be listed here, or its option works on instance 0.
bool selects_instance(Ask a) {
  switch (a) {
    case Ask::Channel: case Ask::Smc: case Ask::SiTable: case Ask::Link: case Ask::Lchan: case Ask::Intr:
    case Ask::Child: return true;
    default: return false;
  }
}

// Serial channel modes; the alternate bit tables of a channel's registers
// and buffer descriptors follow its mode.
enum Mode { kHdlc, kUart, kBisync, kEnet };
constexpr const char* kModeNames[] = {"HDLC", "UART", "BISYNC", "ETHERNET"};
constexpr int kDefaultModes[4] = {kHdlc, kUart, kBisync, kEnet};  // of SCC1..SCC4
// bit_adr indexes per mode: psmr, scce, sccm, sccs of the SCC registers.
constexpr std::uint8_t kSccAlt[4][4] = {{0, 1, 1, 33}, {2, 4, 4, 32}, {8, 9, 9, 34}, {3, 5, 5, 35}};
constexpr std::uint8_t kRxBdAlt[4] = {17, 21, 23, 19};
constexpr std::uint8_t kTxBdAlt[4] = {16, 20, 22, 18};
constexpr int kRxBds = 109, kTxBds = 110;
// Each channel has two consecutive ids: 17 and 18 for the first, 23 and 24 for the last.
// run_option() adds twice the channel number to reach them, and record() takes the channel back
// out of the id.
constexpr int kFirstSccRegs = 17, kLastSccRegs = 24;
constexpr int kSccParamHdlc = 25, kSccParamUart = 26, kSccParamEnet1 = 27, kSccParamEnet2 = 28;
constexpr int kSccParamBisync = 32, kSmcUart = 29, kSmcTrans = 31, kFirstSiRam = 46;
// Frame records 3-6 (Tx, Rx, short Tx, short Rx); only the ends of the range are tested.
constexpr int kTxFrame = 3, kRxFrameShort = 6;
constexpr int kLapbStats = 86, kLapdStats = 93;
constexpr int kStandaloneCode = 29;  // VEXIL menu "Force standalone operation"
// A frame's instance number holds its queue too: queue * 1000 + frame. Frame 4 of queue 203 is
// 203004, which frame_bytes() splits again by division and remainder. A queue must therefore stay
// below 1000 frames; frames_in_queue() gives at most 5.
constexpr int kFramesPerQueueKey = 1000;
constexpr char kClearScreen = char(0x80);  // console host: clears its text window
constexpr std::size_t kHalfLine = 40;

// Hashes three numbers into one that looks random but is the same on every run. The simulated
// field values and queue lengths come from it, so a record that was dropped and built again shows
// its old contents.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  std::uint32_t h = 0x811C9DC5u;
  for (std::uint32_t v : {a, b, c}) {
    h ^= v;
    h *= 0x01000193u;
    h ^= h >> 15;
  }
  // Multiplication and shift bind tighter than the exclusive or, so this is (h * constant) ^ (h >>
  // 12).
  return h * 0x2C1B3C6Du ^ h >> 12;
}

// Writes the low len bytes of v, most significant first, whatever the byte order of the machine.
// Higher bits are dropped: 0x12345 in two bytes becomes 23 45. bump() and the 16-bit event number
// depend on this to wrap.
void put_be(std::uint8_t* p, int len, std::uint64_t v) {
  for (int i = len - 1; i >= 0; --i) {
    p[i] = std::uint8_t(v);
    v >>= 8;
  }
}
std::uint64_t get_be(const std::uint8_t* p, int len) {
  std::uint64_t v = 0;
  for (int i = 0; i < len; ++i) v = v << 8 | p[i];
  return v;
}

bool is_frame(int id) { return id >= kTxFrame && id <= kRxFrameShort; }

// Offset of field index in the packed data, -1 if none.
int field_offset(const tables::STRUCTURE& st, std::size_t index) {
  int ofs = 0;
  const auto fields = tables::struct_fields(st);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i == index) return ofs;
    ofs += fields[i].length;
  }
  return -1;
}

bool plain_number(const tables::FIELD& f) {
  return tables::field_is_number(f) && f.num_bits == 0 && f.bits == nullptr;
}

// Cuts as well as fills: the result has exactly len characters. data_of() copies f.length bytes
// out of such a string, so each way out of text_field() has to pass through here.
std::string pad(std::string s, std::size_t len) {
  s.resize(len, ' ');
  return s;
}

std::string trimmed_name(const char* name) {
  std::string s = name ? name : "";
  std::replace(s.begin(), s.end(), '\t', ' ');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

// The bytes of a simulated frame: a header and a payload of 16 bytes each.
void frame_bytes(int inst, std::uint8_t header[16], std::uint8_t payload[16]) {
  // Undoes the queue * 1000 + frame numbering, so the same instance yields the same bytes each
  // time.
  const int queue = inst / kFramesPerQueueKey, n = inst % kFramesPerQueueKey;
  for (int i = 0; i < 16; ++i) header[i] = std::uint8_t(mix(queue, n, i) >> 8);
  header[0] = 0x01;               // address
  header[1] = std::uint8_t(n << 1);  // I frame, N(S) = n
  char text[40];
  // The format gives exactly 16 characters, for instance "FRAME 007 Q00203", which is what the
  // memcpy below takes without the closing NUL. The remainders keep both numbers within their
  // widths.
  std::snprintf(text, sizeof text, "FRAME %03u Q%05u", unsigned(n) % 1000, unsigned(queue) % 100000);
  std::memcpy(payload, text, 16);
}

// Console-host lines: short entries two to a line, long ones alone.
std::string two_columns(const std::vector<std::string>& entries) {
  std::string text, half;  // half: a short entry waiting for its neighbour
  for (const auto& e : entries) {
    // An entry of 40 characters or more would push its neighbour out of the second column, so it
    // gets its own line. A short entry still waiting goes out first, which keeps the fields in
    // order.
    if (e.size() >= kHalfLine) {
      if (!half.empty()) text += half + "\r\n";
      text += e + "\r\n";
      half.clear();
    } else if (half.empty()) {
      half = pad(e, kHalfLine);
    } else {
      text += half + e + "\r\n";
      half.clear();
    }
  }
  if (!half.empty()) text += half + "\r\n";
  return text;
}

std::string hex_text(const std::uint8_t* b, int n) {
  std::string s;
  char h[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(h, sizeof h, "%02x", b[i]);
    s += h;
  }
  return s;
}

std::string ascii_text(const std::uint8_t* b, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::isprint(b[i]) ? char(b[i]) : '.';
  return s;
}

// A text field's contents.
std::string text_field(int id, int inst, const tables::FIELD& f, std::size_t index) {
  const std::string name = trimmed_name(f.name);
  if (is_frame(id)) {
    std::uint8_t header[16], payload[16];
    frame_bytes(inst, header, payload);
    const std::uint8_t* b = name.rfind("header", 0) == 0 ? header : payload;
    if (name == "frame number") return pad(std::to_string(inst % kFramesPerQueueKey), f.length);
    // Two digits show one byte, so a hex field covers half its length in bytes. The buffers hold
    // 16 bytes: a frame's hex field may be at most 32 characters long and its ascii field at most
    // 16.
    if (name.find("hex") != std::string::npos) return pad(hex_text(b, f.length / 2), f.length);
    if (name.find("ascii") != std::string::npos) return pad(ascii_text(b, f.length), f.length);
  }
  char t[96];
  if (id == kRxBds || id == kTxBds) {
    std::snprintf(t, sizeof t, "%s BD table of SCC%d (%s), line %zu", id == kRxBds ? "Rx" : "Tx", inst + 1,
                  kModeNames[inst & 3], index + 1);
  } else {
    std::snprintf(t, sizeof t, "%s %d", name.empty() ? "text" : name.c_str(), inst);
  }
  return pad(t, f.length);
}

}  // namespace

// ---- the board's model ----

std::vector<std::uint8_t>& ProtocolSoftware::data_of(int id, int inst) {
  // Contents are made up on first use and then kept in store_, so changes by bump(),
  // set_state_field() or a record written by the host last until start() or a module reset drops
  // the entry. An id without a descriptor gets an empty entry.
  auto key = std::make_pair(id, inst);
  auto it = store_.find(key);
  if (it != store_.end()) return it->second;
  std::vector<std::uint8_t> bytes;
  if (const auto* st = tables::find_structure(id)) {
    bytes.resize(std::size_t(tables::struct_data_bytes(*st)));
    std::size_t pos = 0, index = 0;
    for (const auto& f : tables::struct_fields(*st)) {
      std::uint8_t* p = bytes.data() + pos;
      // The field's index is part of the seed, so equal fields of one structure still differ, as
      // do the same fields of two instances.
      const std::uint32_t seed = mix(std::uint32_t(id), std::uint32_t(inst), std::uint32_t(index));
      if (tables::field_has_translation(f)) {
        const auto tr = tables::field_translations(f);
        // Picks one of the values the table can translate, so that a state or type field shows a
        // known name; an empty table gives 0.
        put_be(p, f.length, tr.empty() ? 0 : std::uint16_t(tr[seed % tr.size()].value));
      } else if (tables::field_is_number(f)) {
        std::uint64_t v = seed;
        if (f.length == 2) v &= 0x0FFF;  // counts and timers stay readable
        // Gives a multiple of 16 from 0x00010000 to 0x0001FFF0. A seed ending in ABCD, for
        // example, becomes 0x0001ABC0.
        if (f.length == 4 && plain_number(f)) v = 0x00010000u | (seed & 0xFFF0);  // board addresses
        if (f.length > 4) v = std::uint64_t(seed) << 32 | mix(seed, 1, 2);
        put_be(p, f.length, v);
      } else {
        const std::string t = text_field(id, inst, f, index);
        std::memcpy(p, t.data(), f.length);
      }
      pos += f.length;
      ++index;
    }
  }
  return store_.emplace(key, std::move(bytes)).first->second;
}

std::vector<std::uint8_t> ProtocolSoftware::record(int id, int inst) {
  const auto* st = tables::find_structure(id);
  if (!st) return {};
  const auto& d = data_of(id, inst);
  // Layout: type, id, a two-byte length, the packed fields, then two bytes for each field with
  // alternate bits. The length counts the four header bytes and the fields but not the trailing
  // pairs: 20 data bytes give 24. A record written back has no such pairs, as binary_done()
  // checks.
  std::vector<std::uint8_t> r{kGuiRecord, std::uint8_t(id), 0, 0};
  put_be(r.data() + 2, 2, 4 + d.size());
  r.insert(r.end(), d.begin(), d.end());
  int alt = 0;
  for (const auto& f : tables::struct_fields(*st)) {
    if (!tables::field_has_alt_bits(f)) continue;
    int k = -1;
    // The row is the channel's present mode, the column the running number of the alternate field.
    // Ids 21 and 22 give (21 - 17) / 2 = 2, the third channel, which starts in BISYNC and so takes
    // 8, 9, 9, 34.
    if (id >= kFirstSccRegs && id <= kLastSccRegs) k = kSccAlt[mode_[(id - kFirstSccRegs) / 2 & 3]][alt & 3];
    else if (id == kRxBds) k = kRxBdAlt[mode_[inst & 3]];
    else if (id == kTxBds) k = kTxBdAlt[mode_[inst & 3]];
    else
      for (int i = 0; i < tables::kBitAdrEntries - 1 && k < 0; ++i)
        if (tables::find_bit_adr(i) == f.bits) k = i;
    const tables::BIT* table = tables::find_bit_adr(k);
    // The host gets the table's index and its number of entries; 0xFF with a count of 0 says that
    // no table was found.
    r.push_back(table ? std::uint8_t(k) : 0xFF);
    r.push_back(std::uint8_t(table ? tables::bit_table_count(table) : 0));
    ++alt;
  }
  return r;
}

int ProtocolSoftware::frames_in_queue(int queue) const { return 1 + int(mix(std::uint32_t(queue), 7, 7) % 5); }

// Finds the field by its translation table instead of its position, so the descriptor may be
// rearranged without a change here. The first field using that table is set; an unknown structure
// or a table no field uses leaves everything as it was.
void ProtocolSoftware::set_state_field(int id, int inst, const char* table, int value) {
  const auto* st = tables::find_structure(id);
  if (!st) return;
  const tables::TRANSLATION* entries = nullptr;
  for (const auto& t : tables::translation_tables())
    if (std::strcmp(t.name, table) == 0) entries = t.entries;
  const auto fields = tables::struct_fields(*st);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (tables::field_has_translation(fields[i]) && fields[i].translations == entries) {
      put_be(data_of(id, inst).data() + field_offset(*st, i), fields[i].length, std::uint16_t(value));
      return;
    }
}

// A counter moves: the last plain 2- or 4-byte number of the structure.
void ProtocolSoftware::bump(int id, int inst) {
  const auto* st = tables::find_structure(id);
  if (!st) return;
  const auto fields = tables::struct_fields(*st);
  // Counts down with an unsigned index: the test comes before the decrement, so the loop ends
  // after field 0 and does not run at all for a structure without fields.
  for (std::size_t i = fields.size(); i-- > 0;) {
    const auto& f = fields[i];
    if (!plain_number(f) || (f.length != 2 && f.length != 4)) continue;
    std::uint8_t* p = data_of(id, inst).data() + field_offset(*st, i);
    // A full counter starts again at zero, since put_be() drops the carry: FFFF in two bytes
    // becomes 0000.
    put_be(p, f.length, get_be(p, f.length) + 1);
    return;
  }
}

// ---- output ----

void ProtocolSoftware::gui(std::uint8_t type, std::string_view text) {
  // A windowed host gets the type byte, the text and an end mark, and does its own layout. On a
  // plain console the type only decides how the text is set off; a question gets no line end, so
  // the answer is typed behind it.
  if (windowed_) {
    std::string m(1, char(type));
    m += text;
    m += char(kGuiEnd);
    out(m);
    return;
  }
  switch (type) {
    case kGuiError: out("\r\n*** " + std::string(text) + " ***\r\n"); break;
    case kGuiQuestion: out("\r\n" + std::string(text)); break;
    default: out("\r\n" + std::string(text) + "\r\n"); break;
  }
}

void ProtocolSoftware::error(std::string_view text) { gui(kGuiError, text); }
void ProtocolSoftware::message(std::string_view text) { gui(kGuiMessage, text); }

void ProtocolSoftware::step(std::int64_t now_ms) {
  // A refresh is sent only when one is due and the record is still on display. zoom_due_ is
  // cleared before sending, so one reply from the host brings one refresh and the next waits for
  // the next reply.
  if (zoom_due_ < 0 || now_ms < zoom_due_ || state_ != State::Record) return;
  now_ = now_ms;
  zoom_due_ = -1;
  bump(last_.id, last_.inst);  // the zoomed structure moves on
  send_record(last_.id, last_.inst);
}

// Milliseconds until step() has something to do: 0 when a refresh is overdue, -1 when none is
// planned.
int ProtocolSoftware::next_event_ms(std::int64_t now_ms) const {
  if (zoom_due_ < 0 || state_ != State::Record) return -1;
  return zoom_due_ > now_ms ? int(zoom_due_ - now_ms) : 0;
}

// The common way back from finished options, errors and ESC. It drops the planned refresh, the
// chosen option and the records still queued, so nothing of the old option can turn up later. A
// windowed host then has to reply "r" or name an option; a console gets its prompt at once.
void ProtocolSoftware::menu_ready() {
  zoom_due_ = -1;
  option_ = nullptr;
  to_send_.clear();
  if (windowed_) {
    out(std::string{char(kGuiMenuReady), char(kGuiEnd)});
    state_ = State::MenuReady;
  } else {
    out("\r\nOPTION ? ");
    state_ = State::Option;
  }
}

void ProtocolSoftware::show_menu(int menu) {
  const auto menus = module_menus();
  if (menu < 0 || menu >= int(menus.size())) return;
  // The board draws its menu with the console's control bytes: from the
  // top left, the title highlighted, every line cleared to its end and the
  // rest of the window below the list.
  std::string text = windowed_ ? std::string("\r\n")
                               : std::string{kClearScreen, char(kCursor), char(0x80), char(0x80)};
  text += std::string(1, char(kHighlight)) + "470SW " + menus[menu].title + char(kNormal) + char(kClearLine) + "\r\n";
  char line[80];
  std::vector<std::string> entries;
  for (const auto& o : menus[menu].options) {
    // Builds the number the user types: menu digit, then the code in two digits, so code 5 of menu
    // 2 is listed as 205. take_option() takes it apart the same way.
    std::snprintf(line, sizeof line, "  %d%02d  %s", menu, o.code, o.text);
    entries.push_back(line);
  }
  entries.push_back("  000  exit 470SW");
  std::string list = two_columns(entries);
  // Each insertion moves the line end one place on; stepping by three passes the new byte and the
  // CR LF, so the same line end is not found again.
  for (std::size_t at = 0; (at = list.find("\r\n", at)) != std::string::npos; at += 3) list.insert(at, 1, char(kClearLine));
  out(text + list + char(kClearRest));
}

void ProtocolSoftware::send_record(int id, int inst) {
  // last_ and the state are set before anything is sent, because the host's reply, a zoom refresh
  // and a written record all refer to the record sent last.
  last_ = {id, inst};
  state_ = State::Record;
  const auto r = record(id, inst);
  if (windowed_) {
    out(std::string_view(reinterpret_cast<const char*>(r.data()), r.size()));
    return;
  }
  // On a console: a clear screen, then the fields two to a line where they fit.
  const auto* st = tables::find_structure(id);
  std::string text = std::string(1, char(kClearScreen)) + st->name + "\r\n";
  std::vector<std::string> entries;
  // Skips the four header bytes. After that pos has to advance by every field's length, as the
  // packed data has no separators.
  std::size_t pos = 4;
  for (const auto& f : tables::struct_fields(*st)) {
    std::string value = tables::field_is_number(f) ? hex_text(r.data() + pos, f.length)
                                                  : std::string(reinterpret_cast<const char*>(r.data() + pos), f.length);
    entries.push_back(pad(trimmed_name(f.name), 12) + " " + value);
    pos += f.length;
  }
  // The prompt on the last line but one of the screen.
  text += two_columns(entries) + char(kCursorFromBottom) + char(0x81) + char(0x80) + "RETURN: go on, ESC: stop ";
  out(text);
}

void ProtocolSoftware::trace(std::uint8_t src, std::uint8_t dst, std::uint16_t id, std::uint16_t type,
                             std::uint16_t status, std::uint32_t par, std::string_view data) {
  // Without a receiver nothing is built and the event number does not advance.
  if (!send_management) return;
  std::uint8_t m[18 + 2 + kEventInfoSize]{};
  put_be(m + 0, 2, kTraceEvent);
  put_be(m + 2, 2, ++event_id_);
  m[4] = src;
  m[5] = 0x80;  // for the host
  put_be(m + 18, 2, kEventInfoSize);
  std::uint8_t* e = m + 20;
  e[0] = src;
  e[1] = dst;
  put_be(e + 2, 2, id);
  put_be(e + 4, 2, type);
  put_be(e + 6, 2, status);
  put_be(e + 8, 4, std::uint32_t(now_));
  put_be(e + 12, 4, par);
  // At most 32 bytes of the frame go along, and the count written is that of the bytes copied. The
  // Data option passes the frame's full length in par, so a frame of 100 bytes shows 100 there and
  // 32 here.
  const std::size_t n = std::min<std::size_t>(data.size(), 32);
  put_be(e + 16, 2, n);
  if (n) std::memcpy(e + 18, data.data(), n);
  send_management(kTraceEvent, std::string_view(reinterpret_cast<const char*>(m), sizeof m));
}

// ---- dialogue ----

void ProtocolSoftware::start(std::int64_t now_ms) {
  now_ = now_ms;
  // Clears half-typed input and any running option before the new session. Emptying store_
  // afterwards brings back the initial contents, as data_of() derives them from fixed seeds.
  stop();
  // A fresh start sets the software's structures up again.
  store_.clear();
  std::copy(std::begin(kDefaultModes), std::end(kDefaultModes), mode_);
  file_.clear();
  state_ = State::Query;
  windowed_ = true;
  // Text that is not a number counts as 0, and negative values are raised to 0; with 0
  // take_record_reply() sends the refresh at once.
  if (const char* pace = std::getenv("TERNA_ZOOM_MS")) zoom_pace_ms = std::max(0, std::atoi(pace));
  out(std::string{char(kRelease), char(0x80 | kSwMajor), char(0x80 | kSwMinor), char(kGuiQuery)});
}

// Ends the dialogue but keeps store_, the channel modes and the file name; only start() resets
// those.
void ProtocolSoftware::stop() {
  state_ = State::Off;
  zoom_due_ = -1;
  option_ = nullptr;
  to_send_.clear();
  line_.clear();
  bin_.clear();
  line_binary_ = line_scan_ = line_too_long_ = false;
}

void ProtocolSoftware::end() {
  stop();
  out("\r\n");  // the monitor's prompt starts a line of its own
}

void ProtocolSoftware::on_input(std::string_view bytes, std::int64_t now_ms) {
  now_ = now_ms;
  for (char ch : bytes) {
    // Tested for each byte, because option 000 can end the software in the middle of the input.
    // The bytes behind it are dropped.
    if (state_ == State::Off) return;
    const auto c = std::uint8_t(ch);
    if (line_binary_) {
      // Inside a record every byte is data, even one that equals a carriage return or ESC. Bytes 2
      // and 3 give the total length with the header, so a length of 24 ends the record at its 24th
      // byte. The whole record has to arrive in one call, as the rest is discarded below.
      bin_.push_back(c);
      if (bin_.size() >= 4 && bin_.size() == get_be(bin_.data() + 2, 2)) binary_done();
      continue;
    }
    // The record and scan marks and ESC have their special meaning only as the first byte of a
    // line.
    const bool at_start = line_.empty() && !line_scan_ && !line_too_long_;
    if (at_start && c == kGuiRecord) {
      line_binary_ = true;
      bin_.assign(1, c);
    } else if (at_start && c == kEsc) {
      // Stops a zoom (or any record sequence); otherwise nothing to stop.
      if (state_ == State::Record) menu_ready();
    } else if (at_start && c == kGuiQuestion) {
      line_scan_ = true;
    } else if (c == '\r') {
      if (!windowed_) out("\r\n");
      line_done();
    } else if (c == '\b' || c == 0x7F) {
      if (!line_.empty()) {
        line_.pop_back();
        if (!windowed_) out("\b \b");
      }
    } else if (c >= 0x20 && c < 0x7F) {
      // Once a character did not fit, the line stays refused until its carriage return, even if
      // some of it is rubbed out. A shortened answer is thus never taken for the one typed.
      if (line_.size() < std::size_t(kMaxAnswer)) {
        line_ += ch;
        if (!windowed_ && state_ != State::Query) out(std::string_view(&ch, 1));
      } else {
        line_too_long_ = true;
      }
    }
  }
  // A written record travels in one console answer: what is left is short.
  if (line_binary_) {
    line_binary_ = false;
    bin_.clear();
    error("structure record too short");
    if (state_ == State::Record) send_next_record();
  }
}

void ProtocolSoftware::line_done() {
  // Text and flags are copied and cleared before the line is acted on, so the next byte starts a
  // fresh line whatever the handler does.
  const std::string text = line_;
  const bool scan = line_scan_, too_long = line_too_long_;
  line_.clear();
  line_scan_ = line_too_long_ = false;
  if (too_long) {
    error("input line too long");
    // While the host has yet to answer the query, or the menu was just announced, the state is
    // kept and the line can simply be sent again.
    if (state_ != State::Query && state_ != State::MenuReady) menu_ready();
    return;
  }
  switch (state_) {
    case State::Query:
      // Only the exact answer "1" chooses the windowed host; anything else, even an empty line,
      // chooses the console. This has to be settled before show_menu() and menu_ready(), which
      // both write differently for the two.
      windowed_ = text == "1";
      if (!windowed_) out(text + "\r\n");  // the console host drops this echo
      show_menu(0);
      menu_ready();
      return;
    case State::MenuReady:
      if (text == "r") {
        state_ = State::Option;
        return;
      }
      take_option(text);  // a console user may go straight on
      return;
    case State::Option: return take_option(text);
    case State::Question: return take_answer(text);
    case State::Record: return take_record_reply(text, scan);
    case State::Off: return;
  }
}

void ProtocolSoftware::take_option(const std::string& text) {
  if (text.empty() && !windowed_) return menu_ready();
  // A go-on with nothing to go on with: the reply to a zoomed record that
  // crossed the ESC which stopped the zoom.
  if (text == "r") return;
  // Must come before the three-digit lookup, which would otherwise search menu 0 for code 0.
  if (text == "000") return end();
  const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits && text.size() == 1 && text[0] - '0' < int(module_menus().size())) {
    show_menu(text[0] - '0');  // a console user asks for a module menu
    return menu_ready();
  }
  const MenuOption* o = nullptr;
  // "205" looks up menu 2, code 5. The digits test above guarantees that the subtraction gives 0
  // to 9.
  if (digits && text.size() == 3) o = find_option(text[0] - '0', std::atoi(text.c_str() + 1));
  if (!o) {
    error("invalid option " + text);
    return menu_ready();
  }
  option_ = o;
  menu_ = text[0] - '0';
  answers_.clear();
  asked_ = 0;
  ask_next();
}

void ProtocolSoftware::ask_next() {
  // The questions end at the first None or after kMaxQuestions. take_answer() comes back here
  // after each good answer, so the option runs once the last one is in; without questions it runs
  // right away.
  if (asked_ < kMaxQuestions && option_->asks[asked_] != Ask::None) {
    state_ = State::Question;
    gui(kGuiQuestion, find_question(option_->asks[asked_])->text);
    return;
  }
  run_option();
}

void ProtocolSoftware::take_answer(const std::string& text) {
  if (!text.empty() && text.back() == '!') return menu_ready();  // question abandoned
  const QuestionText* q = find_question(option_->asks[asked_]);
  long v = q->dflt;
  if (q->base == 0) {
    if (text.empty()) {
      error("file name missing");
      return menu_ready();
    }
    file_ = text;
  } else if (!text.empty()) {
    char* end = nullptr;
    v = std::strtol(text.c_str(), &end, q->base);
    // The sign is tested on its own because strtol() accepts one: "+5" would pass the limits. A
    // remainder such as the "x" in "5x" is refused too. An invalid answer abandons the option
    // instead of asking again.
    if (*end != '\0' || v < q->lo || v > q->hi || text[0] == '-' || text[0] == '+') {
      error("invalid answer " + text);
      return menu_ready();
    }
  }
  // A file name is recorded as well, with the value 0, so that run_option() can tell that this
  // option asked for one; file_ alone may still hold the name from an earlier option.
  answers_.emplace_back(q->ask, v);
  ++asked_;
  ask_next();
}

long ProtocolSoftware::answer_of(Ask a, long fallback) const {
  for (const auto& [ask, v] : answers_)
    if (ask == a) return v;
  return fallback;
}

// The first answer that selects a unit wins; an option without such a question works on instance
// 0.
int ProtocolSoftware::instance() const {
  for (const auto& [ask, v] : answers_)
    if (selects_instance(ask)) return int(v);
  return 0;
}

void ProtocolSoftware::run_option() {
  const MenuOption& o = *option_;
  const int inst = instance();
  const std::uint8_t module = module_menus()[menu_].module;
  char text[160];
  to_send_.clear();
  auto queue_ids = [&] {
    for (int id : o.struct_ids) {
      if (id < 0) break;
      to_send_.push_back({id, inst});
    }
  };
  switch (o.act) {
    case Act::Records:
      for (int id : o.struct_ids) {
        if (id < 0) break;
        if (id == kSccParamHdlc) {  // the channel's parameter RAM follows its mode
          const int m = mode_[inst & 3];
          if (m == kHdlc) to_send_.push_back({kSccParamHdlc, inst});
          if (m == kUart) to_send_.push_back({kSccParamUart, inst});
          if (m == kBisync) to_send_.push_back({kSccParamBisync, inst});
          if (m == kEnet) to_send_.insert(to_send_.end(), {{kSccParamEnet1, inst}, {kSccParamEnet2, inst}});
        } else if (id == kSmcUart) {
          // SMC numbers start at 1, so instance 2 is the second SMC; it has a structure of its
          // own.
          to_send_.push_back({inst == 2 ? kSmcTrans : kSmcUart, inst});
        } else if (id == kFirstSiRam) {
          // Here the instance becomes part of the id: table 5 is structure 51, instance 0.
          to_send_.push_back({kFirstSiRam + inst, 0});
        } else if (id == kFirstSccRegs || id == kFirstSccRegs + 1) {
          to_send_.push_back({id + 2 * (inst & 3), inst});
        } else {
          to_send_.push_back({id, inst});
        }
      }
      if (o.arg) {  // a single frame of a queue: its first
        for (auto& s : to_send_) s.inst = (o.arg * 100 + inst) * kFramesPerQueueKey;
      }
      break;
    case Act::Queue: {
      queue_ = o.arg * 100 + inst;
      // A scan sends only the first frame and leaves the choice of further ones to the host,
      // through take_record_reply(). The other kinds queue the whole queue, one to five frames.
      const int n = o.kind == OptionKind::Scan ? 1 : frames_in_queue(queue_);
      for (int i = 0; i < n; ++i) to_send_.push_back({o.struct_ids[0], queue_ * kFramesPerQueueKey + i});
      break;
    }
    case Act::MemDisplay: {
      if (!read8) {
        error("no memory on this board");
        break;
      }
      const auto a = std::uint32_t(answer_of(Ask::Address, 0));
      const int count = int(answer_of(Ask::Count, 16));
      std::string dump;
      for (int i = 0; i < count; ++i) {
        if (i % 16 == 0) {
          std::snprintf(text, sizeof text, "%s%08X:", i ? "\n" : "", unsigned(a + std::uint32_t(i)));
          dump += text;
        }
        std::snprintf(text, sizeof text, " %02X", read8(a + std::uint32_t(i)));
        dump += text;
      }
      message(dump);
      break;
    }
    case Act::MemModify: {
      if (!write8) {
        error("no memory on this board");
        break;
      }
      const auto a = std::uint32_t(answer_of(Ask::Address, 0));
      const auto v = std::uint8_t(answer_of(Ask::Value, 0));
      write8(a, v);
      std::snprintf(text, sizeof text, "memory modified: %08X = %02X", unsigned(a), v);
      message(text);
      break;
    }
    case Act::Message:
      // Standalone operation: the board asks the host to make it the target.
      if (menu_ == 0 && o.code == kStandaloneCode) out(std::string{char(kTargetBoard), char(0x80 | (board_number & 0x7F))});
      // The fallback -1 shows whether the option asked for a mode at all, since 0 is a valid
      // answer. The new mode decides which parameter RAM and bit tables later records of this
      // channel use.
      if (answer_of(Ask::Mode, -1) >= 0) mode_[inst & 3] = int(answer_of(Ask::Mode, 0));
      if (!file_.empty() && answer_of(Ask::File, -1) >= 0)
        std::snprintf(text, sizeof text, "%s: %s", o.text, file_.c_str());
      else
        std::snprintf(text, sizeof text, "%s done", o.text);
      message(text);
      break;
    case Act::Connect:
    case Act::Disconnect: {
      const bool up = o.act == Act::Connect;
      if (module == 0x01) set_state_field(84, inst, "Tlapb_states", up ? 3 : 0);
      if (module == 0x11) set_state_field(91, inst, "Tlapd_states", up ? 6 : 3);
      if (module == 0x02) set_state_field(99, inst, "Tlchan_st", up ? 6 : 0);
      if (module == 0x01 || module == 0x11) trace(module, 0x02, std::uint16_t(inst), up ? 0x8005 : 0x8007, 0, 0, {});
      std::snprintf(text, sizeof text, "%s sent on %d", o.text, inst);
      message(text);
      // Queued after the state was changed, so the records that follow the message already show
      // the new state.
      queue_ids();
      break;
    }
    case Act::Data: {
      const int len = int(answer_of(Ask::Length, 32));
      std::string frame;
      // The sample stops at the 32 bytes trace() can carry: A to Z, then A to F for a length of 32
      // or more.
      for (int i = 0; i < std::min(len, 32); ++i) frame += char('A' + i % 26);
      if (module == 0x00) trace(0x00, std::uint8_t(mode_[inst & 3]), std::uint16_t(inst), 0x8004, 0, std::uint32_t(len), frame);
      if (module == 0x01) {
        bump(kLapbStats, inst);
        trace(0x01, 0x02, std::uint16_t(inst), 0x8001, 0, std::uint32_t(len), frame);
      }
      if (module == 0x11) {
        bump(kLapdStats, inst);
        trace(0x11, 0x02, std::uint16_t(inst), o.arg ? 0x8008 : 0x8001, 0, std::uint32_t(len), frame);
      }
      std::snprintf(text, sizeof text, "%s: %d bytes sent on %d", o.text, len, inst);
      message(text);
      break;
    }
    case Act::LocalBusy:
      if (module == 0x00 || module == 0x02) trace(0x00, std::uint8_t(mode_[inst & 3]), std::uint16_t(inst), 0x8003, 0, o.arg ? 0 : 1, {});
      std::snprintf(text, sizeof text, "local busy %s on %d", o.arg ? "set" : "cleared", inst);
      message(text);
      break;
    case Act::ResetModule:
      for (int id : o.struct_ids) {
        if (id < 0) break;
        // Drops the structure for all instances; the next access builds it anew. erase() returns
        // the following entry, as the erased iterator can no longer be advanced.
        for (auto it = store_.begin(); it != store_.end();) it = it->first.first == id ? store_.erase(it) : std::next(it);
      }
      std::snprintf(text, sizeof text, "%s done", o.text);
      message(text);
      break;
  }
  // Every action ends here, failed ones too. With nothing queued this leads back to the menu;
  // otherwise the first record goes out and the rest wait for the host's replies.
  send_next_record();
}

void ProtocolSoftware::send_next_record() {
  if (to_send_.empty()) return menu_ready();
  const Sent s = to_send_.front();
  to_send_.erase(to_send_.begin());
  send_record(s.id, s.inst);
}

void ProtocolSoftware::take_record_reply(const std::string& text, bool scan) {
  const bool zoom = option_ && option_->kind == OptionKind::Zoom;
  if (scan) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (!option_ || option_->kind != OptionKind::Scan || text.empty() || *end != '\0' || n < 0) {
      error("invalid frame number " + text);
      return menu_ready();
    }
    // Past the end of the queue the last frame comes.
    const long frame = std::min<long>(n, frames_in_queue(queue_) - 1);
    to_send_.insert(to_send_.begin(), {last_.id, queue_ * kFramesPerQueueKey + int(frame)});
    return send_next_record();
  }
  if (text == "r" || (text.empty() && !windowed_)) {
    // A zoom does not advance through the queue: it shows the record in last_ again until ESC or a
    // wrong reply ends it.
    if (!zoom) return send_next_record();
    // The refresh comes at the zoom's pace; the console is polled meanwhile,
    // so that an ESC can stop it.
    zoom_due_ = now_ + zoom_pace_ms;
    if (zoom_pace_ms <= 0) step(now_);
    return;
  }
  error("invalid reply " + text);
  menu_ready();
}

// Accepts a record only if its size fits the descriptor and it is the one on display, and stores
// it under the instance last sent, as the record itself carries no instance. Good or bad, the
// sequence then goes on with the next record, or to the menu if none is left; that ends a zoom as
// well.
void ProtocolSoftware::binary_done() {
  line_binary_ = false;
  const std::vector<std::uint8_t> r = std::move(bin_);
  bin_.clear();
  const int id = r[1];
  const auto* st = tables::find_structure(id);
  if (!st || r.size() != std::size_t(4 + tables::struct_data_bytes(*st))) {
    error("bad structure record");
  } else if (state_ != State::Record || last_.id != id) {
    error("structure not expected");
  } else {
    data_of(id, last_.inst).assign(r.begin() + 4, r.end());
  }
  // A write stands for the reply to the record it rewrote.
  if (state_ == State::Record) send_next_record();
}

}  // namespace sim
