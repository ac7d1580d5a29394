// The protocol software on the simulated monitor's console: start, menus,
// questions, records against the descriptor tables, zoom, scan, writes,
// bad input, trace events and the way back to the monitor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/monitor.h"
#include "protosw/tables/tables.h"

namespace {

using sim::Monitor;

// One GUI message of the board's output: its type and its text, or for a
// record the whole record (header, data, trailer).
struct Gui {
  std::uint8_t type;
  std::string body;
};

// Splits console output into GUI messages (record lengths from the tables);
// plain text goes to `text`.
std::vector<Gui> parse(const std::string& s, std::string* text = nullptr) {
  std::vector<Gui> r;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = std::uint8_t(s[i]);
    if (c == 0xA6 && i + 1 < s.size()) {
      const auto* st = tables::find_structure(std::uint8_t(s[i + 1]));
      const std::size_t n = st ? 4 + tables::struct_data_bytes(*st) + 2 * tables::struct_alt_fields(*st) : s.size() - i;
      r.push_back({c, s.substr(i, n)});
      i += n;
    } else if (c >= 0xA2 && c <= 0xA5) {
      const std::size_t end = s.find('\xA1', i);
      r.push_back({c, s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1)});
      i = end == std::string::npos ? s.size() : end + 1;
    } else if (c == 0xB0) {
      r.push_back({c, {}});
      ++i;
    } else if (c == 0x8A) {
      r.push_back({c, s.substr(i + 1, 2)});
      i += 3;
    } else {
      if (text) *text += char(c);
      ++i;
    }
  }
  return r;
}

int be16(const std::string& s, std::size_t at) { return std::uint8_t(s[at]) << 8 | std::uint8_t(s[at + 1]); }

class ProtoSw : public ::testing::Test {
 protected:
  void SetUp() override {
    mon.emit = [this](std::string_view s) { out += s; };
    mon.send_management = [this](std::uint16_t code, std::string_view d) { mng.push_back({code, std::string(d)}); };
    mon.on_reset(0);
    mon.step(100);
    out.clear();
  }
  // Sends input, returns what came back.
  std::string in(std::string_view s) {
    out.clear();
    mon.on_input(s, now += 10);
    return out;
  }
  std::vector<Gui> gui(std::string_view s) { return parse(in(s)); }
  // What the board sends on its own within ms.
  std::string after(int ms) {
    out.clear();
    now += ms;
    mon.step(now);
    return out;
  }
  // Started for the windowed host, at the option prompt.
  void start_windowed() {
    in("470SW\r");
    in("1\r");
    in("r\r");
  }
  // An option and its answers; the GUI messages of the last step.
  std::vector<Gui> option(const std::string& opt, const std::vector<std::string>& answers = {}) {
    auto g = gui(opt + "\r");
    for (const auto& a : answers) g = gui(a + "\r");
    return g;
  }

  Monitor mon;
  std::string out;
  std::vector<std::pair<std::uint16_t, std::string>> mng;
  std::int64_t now = 1000;
};

TEST_F(ProtoSw, StartSendsReleaseQueryThenMainMenuAndMenuReady) {
  const std::string started = in("470sw\r");
  std::string text;
  auto g = parse(started, &text);
  EXPECT_EQ(text, "470sw\r\n");  // the monitor's echo, then no prompt
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].type, 0x8A);
  EXPECT_EQ(g[0].body, "\x80\x83");  // release 0.3
  EXPECT_EQ(g[1].type, 0xB0);
  EXPECT_TRUE(mon.wants_input());

  text.clear();
  g = parse(in("1\r"), &text);
  EXPECT_NE(text.find("VEXIL menu"), std::string::npos);
  EXPECT_NE(text.find("020  SCC's registers"), std::string::npos);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].type, 0xA5);
  EXPECT_EQ(in("r\r"), "");  // now waiting for an option
}

// Records of options checked against the tables: id, length field, data,
// and the alternate-table pairs (index into bit_adr, group count).
TEST_F(ProtoSw, RecordsFollowTheDescriptorTables) {
  struct Case {
    std::string option;
    std::vector<std::string> answers;
    std::vector<int> ids;
    std::vector<int> alt;  // expected bit_adr indexes of the last record
  };
  const std::vector<Case> cases = {
      {"203", {"2"}, {84}, {}},                    // LAPB link
      {"020", {"1"}, {19, 20}, {2, 4, 4, 32}},      // SCC2 registers, a UART channel
      {"020", {"0"}, {17, 18}, {0, 1, 1, 33}},      // SCC1, HDLC
      {"006", {"0"}, {109}, {17, 17, 17, 17, 17, 17, 17, 17}},  // HDLC receive descriptors
      {"005", {"3"}, {110}, {18, 18, 18, 18, 18, 18, 18, 18}},  // Ethernet transmit descriptors
      {"012", {}, {9, 10, 11, 41}, {}},             // memory controller and refresh
      {"007", {"3"}, {27, 28}, {}},                 // Ethernet parameter RAM: two records
      {"009", {"5"}, {51}, {}},                     // SI RAM table 5
      {"613", {"1"}, {108}, {}},                    // FT status (a zoom), 671 data bytes
      {"404", {"\r"}, {99}, {}},                    // default answer
      {"113", {"2"}, {4}, {}},                      // scan Rx queue: its first frame
      {"501", {"2"}, {111}, {}},                    // BISYNC configuration
  };
  start_windowed();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    auto g = gui(c.option + "\r");
    for (const auto& a : c.answers) {
      ASSERT_EQ(g.size(), 1u);
      EXPECT_EQ(g[0].type, 0xA4);
      g = gui(a == "\r" ? a : a + "\r");
    }
    for (std::size_t k = 0; k < c.ids.size(); ++k) {
      ASSERT_EQ(g.size(), 1u);
      ASSERT_EQ(g[0].type, 0xA6);
      const std::string& r = g[0].body;
      ASSERT_EQ(std::uint8_t(r[1]), c.ids[k]);
      const auto* st = tables::find_structure(c.ids[k]);
      ASSERT_NE(st, nullptr);
      const int data_bytes = tables::struct_data_bytes(*st);
      EXPECT_EQ(be16(r, 2), 4 + data_bytes);
      ASSERT_EQ(r.size(), std::size_t(4 + data_bytes + 2 * tables::struct_alt_fields(*st)));
      if (k + 1 == c.ids.size()) {
        std::vector<int> alt;
        for (std::size_t i = 4 + data_bytes; i < r.size(); i += 2) {
          alt.push_back(std::uint8_t(r[i]));
          EXPECT_EQ(std::uint8_t(r[i + 1]), tables::bit_table_count(tables::find_bit_adr(std::uint8_t(r[i]))));
        }
        EXPECT_EQ(alt, c.alt);
      }
      g = gui(c.option == "613" ? "\x1b" : "r\r");
    }
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].type, 0xA5);
    in("r\r");
  }
}

// Every option of every menu runs to menu ready with its default answers,
// without an error, and each record has the length its table gives.
TEST_F(ProtoSw, EveryOptionEndsInMenuReady) {
  start_windowed();
  for (const auto& menu : sim::module_menus()) {
    for (const auto& o : menu.options) {
      const std::string code = std::to_string(menu.id) + (o.code < 10 ? "0" : "") + std::to_string(o.code);
      SCOPED_TRACE(code);
      std::string got = in(code + "\r");
      int records = 0;
      for (int turn = 0; turn < 20; ++turn) {
        const auto g = parse(got);
        ASSERT_FALSE(g.empty());
        const Gui& last = g.back();
        for (const auto& m : g) {
          ASSERT_NE(m.type, 0xA2) << m.body;
        }
        if (last.type == 0xA5) break;
        if (last.type == 0xA4) {
          got = in(last.body.starts_with("file") ? "f.txt\r" : "\r");
          continue;
        }
        ASSERT_EQ(last.type, 0xA6);
        const auto* st = tables::find_structure(std::uint8_t(last.body[1]));
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(be16(last.body, 2), 4 + tables::struct_data_bytes(*st));
        ++records;
        got = in(o.kind == sim::OptionKind::Zoom ? "\x1b" : "r\r");
      }
      EXPECT_EQ(parse(got).back().type, 0xA5);
      if (o.act == sim::Act::Records || o.act == sim::Act::Queue) {
        EXPECT_GE(records, 1);
      }
      in("r\r");
    }
  }
}

TEST_F(ProtoSw, ReconfiguredChannelSendsItsModesLayouts) {
  start_windowed();
  auto g = option("114", {"0", "1"});  // channel 0 becomes UART
  ASSERT_EQ(g[0].type, 0xA3);
  in("r\r");
  option("020", {"0"});
  g = gui("r\r");
  ASSERT_EQ(g[0].type, 0xA6);
  const std::string& r = g[0].body;
  ASSERT_EQ(std::uint8_t(r[1]), 18);
  EXPECT_EQ(std::uint8_t(r[r.size() - 8]), 2);  // Bumode, not Bhmode
  EXPECT_EQ(std::uint8_t(r[r.size() - 2]), 32);  // BsccsU
  gui("r\r");
  in("r\r");
  g = option("007", {"0"});  // parameter RAM: the UART layout
  EXPECT_EQ(std::uint8_t(g[0].body[1]), 26);
}

TEST_F(ProtoSw, MemoryOptionsReachTheBoardsMemory) {
  start_windowed();
  auto g = option("026", {"2000", "5a"});
  ASSERT_EQ(g[0].type, 0xA3);
  EXPECT_EQ(g[0].body, "memory modified: 00002000 = 5A");
  EXPECT_EQ(mon.memory().read8(0x2000), 0x5A);
  in("r\r");
  g = option("025", {"1fff", "2"});
  EXPECT_EQ(g[0].body, "00001FFF: 00 5A");
}

TEST_F(ProtoSw, SameAnswersGiveTheSameRecords) {
  start_windowed();
  const auto first = option("207", {"1"});  // LAPB Tx I queue of link 1, first frame
  ASSERT_EQ(first.size(), 1u);
  std::vector<std::string> a{first[0].body};
  for (auto g = gui("r\r"); g[0].type == 0xA6; g = gui("r\r")) a.push_back(g[0].body);
  in("r\r");
  auto again = option("207", {"1"});
  std::vector<std::string> b{again[0].body};
  for (auto g = gui("r\r"); g[0].type == 0xA6; g = gui("r\r")) b.push_back(g[0].body);
  EXPECT_EQ(a, b);
  EXPECT_GE(a.size(), 1u);
}

TEST_F(ProtoSw, ZoomRepeatsAfterEachReplyUntilEsc) {
  start_windowed();
  auto g = option("205", {"0"});  // zoom LAPB link 0
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(g[0].type, 0xA6);
  std::string previous = g[0].body;
  for (int i = 0; i < 3; ++i) {
    // Refreshed at the zoom's pace, the console polled meanwhile.
    EXPECT_EQ(in("r\r"), "");
    EXPECT_TRUE(mon.wants_input());
    EXPECT_EQ(mon.next_event_ms(now), sim::kZoomPaceMs);
    EXPECT_EQ(after(sim::kZoomPaceMs - 1), "");
    g = parse(after(1));
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].type, 0xA6);
    EXPECT_EQ(g[0].body[1], char(84));
    EXPECT_NE(g[0].body, previous);  // the board's counters move
    previous = g[0].body;
  }
  EXPECT_EQ(in("r\r"), "");
  g = gui("\x1b");  // between two refreshes
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].type, 0xA5);
  EXPECT_EQ(after(sim::kZoomPaceMs), "") << "no refresh after the stop";
  EXPECT_EQ(in("r\r"), "");
  EXPECT_EQ(in("\x1b"), "");  // the host's second ESC finds nothing to stop
  g = option("203", {"0"});    // and options go on
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].type, 0xA6);
}

// The frame number is the text of the last field of a scanned frame.
std::string frame_number(const std::string& record) {
  const auto* st = tables::find_structure(std::uint8_t(record[1]));
  const auto fields = tables::struct_fields(*st);
  const int len = fields.back().length;
  std::string t = record.substr(4 + tables::struct_data_bytes(*st) - len, len);
  return t.substr(0, t.find(' '));
}

TEST_F(ProtoSw, ScanSendsTheAskedFrameAndStopsAtTheEndOfTheQueue) {
  start_windowed();
  // The queue's length from its display option.
  option("207", {"1"});
  std::size_t frames = 1;
  for (auto g = gui("r\r"); g[0].type == 0xA6; g = gui("r\r")) ++frames;
  in("r\r");

  auto g = option("210", {"1"});  // scan the same queue
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(g[0].type, 0xA6);
  EXPECT_EQ(std::uint8_t(g[0].body[1]), 3);
  EXPECT_EQ(frame_number(g[0].body), "0");
  g = gui("\xA4" "999\r");
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(g[0].type, 0xA6);
  EXPECT_EQ(frame_number(g[0].body), std::to_string(frames - 1));
  g = gui("\xA4" "0\r");
  EXPECT_EQ(frame_number(g[0].body), "0");
  g = gui("r\r");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].type, 0xA5);
}

TEST_F(ProtoSw, WrittenRecordIsStoredAndReadBack) {
  start_windowed();
  auto g = option("203", {"3"});
  ASSERT_EQ(g[0].type, 0xA6);
  const auto* st = tables::find_structure(84);
  const int n = tables::struct_data_bytes(*st);
  std::string w = g[0].body.substr(0, 4 + n);
  w[4] = char(0x5A);
  w[4 + n - 1] = char(0xA1);  // an end byte inside the data is data
  g = gui(w);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].type, 0xA5);  // the write stands for the reply
  in("r\r");
  g = option("203", {"3"});
  ASSERT_EQ(g[0].type, 0xA6);
  EXPECT_EQ(g[0].body.substr(4, n), w.substr(4, n));
  // Another link is untouched.
  in("r\r");
  in("r\r");
  g = option("203", {"4"});
  EXPECT_NE(g[0].body.substr(4, n), w.substr(4, n));
}

TEST_F(ProtoSw, BadInputGetsAnErrorAndTheMenuBack) {
  struct Case {
    std::vector<std::string> lines;
    std::string error;  // "" : no error, just menu ready
  };
  const std::vector<Case> cases = {
      {{"999"}, "invalid option 999"},
      {{"004"}, "invalid option 004"},  // record displays is the host's own
      {{"2"}, ""},                      // a menu digit alone shows that menu
      {{"abc"}, "invalid option abc"},
      {{"203", "9"}, "invalid answer 9"},
      {{"203", "x1"}, "invalid answer x1"},
      {{"203", "1!"}, ""},  // question abandoned
      {{"203", "1", "xyz"}, "invalid reply xyz"},
      {{"203", "1", "\xA4" "3"}, "invalid frame number 3"},  // not a scan
      {{std::string(100, '7')}, "input line too long"},
  };
  start_windowed();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    std::vector<Gui> g;
    for (const auto& l : c.lines) g = gui(l + "\r");
    ASSERT_FALSE(g.empty());
    if (!c.error.empty()) {
      EXPECT_EQ(g.front().type, 0xA2);
      EXPECT_EQ(g.front().body, c.error);
    }
    EXPECT_EQ(g.back().type, 0xA5);
    in("r\r");
  }
  // A written record of the wrong length or at the wrong time.
  auto g = gui(std::string("\xA6\x54\x00\x06\x01\x02", 6));
  ASSERT_FALSE(g.empty());
  EXPECT_EQ(g[0].body, "bad structure record");
  g = gui(std::string("\xA6\x55\x00\x05", 4));  // cut short
  EXPECT_EQ(g[0].body, "structure record too short");
  EXPECT_TRUE(mon.protocol_software().running());
}

TEST_F(ProtoSw, ExitReturnsToTheMonitorPrompt) {
  start_windowed();
  EXPECT_EQ(in("000\r"), "\r\nVEXILbug>Q\b \b");
  EXPECT_FALSE(mon.protocol_software().running());
  EXPECT_NE(in("DC 10\r").find("VEXILbug>"), std::string::npos);
  // Typed ahead in one answer: the rest goes to the software.
  const auto g = parse(in("470SW\r1\r"));
  EXPECT_EQ(g.back().type, 0xA5);
}

// A go command to the software's ROM entry starts it as 470SW does; a go
// elsewhere runs a program.
TEST_F(ProtoSw, GoToTheSoftwareEntryStartsIt) {
  auto g = parse(in("GO FFF80000\r"));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].type, 0x8A);
  EXPECT_EQ(g[1].type, 0xB0);
  EXPECT_TRUE(mon.protocol_software().running());
  g = gui("1\r");
  EXPECT_EQ(g.back().type, 0xA5);
  EXPECT_EQ(in("000\r"), "\r\nVEXILbug>Q\b \b");
  in("GO 1000\r");
  EXPECT_FALSE(mon.protocol_software().running());
}

// The board draws with the console's control bytes, and standalone
// operation asks the host to make this board the target.
TEST_F(ProtoSw, ControlBytesInTheConsoleOutput) {
  in("470SW\r");
  const std::string menu = in("1\r");
  EXPECT_NE(menu.find("\x87" "470SW VEXIL"), std::string::npos);
  EXPECT_NE(menu.find("\x88\x85\r\n"), std::string::npos);
  EXPECT_NE(menu.find("\x86"), std::string::npos);
  in("r\r");
  EXPECT_EQ(in("029\r").substr(0, 2), "\x89\x80");
}

TEST_F(ProtoSw, AbortEndsTheSoftware) {
  start_windowed();
  option("205", {"0"});
  mon.on_abort(now);
  EXPECT_FALSE(mon.protocol_software().running());
  EXPECT_NE(out.find("Exception: ABORT"), std::string::npos);
  EXPECT_TRUE(out.ends_with("VEXILbug>Q\b \b"));
}

TEST_F(ProtoSw, LinkOptionsSendTraceEventsAndChangeTheLink) {
  start_windowed();
  auto g = option("216", {"2"});  // DL_CONNECT on LAPB link 2
  ASSERT_GE(g.size(), 2u);
  EXPECT_EQ(g[0].type, 0xA3);
  ASSERT_EQ(g[1].type, 0xA6);
  ASSERT_EQ(mng.size(), 1u);
  const std::string& m = mng[0].second;
  EXPECT_EQ(mng[0].first, 3);
  ASSERT_EQ(m.size(), 70u);
  EXPECT_EQ(be16(m, 0), 3);       // type: trace event
  EXPECT_EQ(std::uint8_t(m[4]), 0x01);  // from LAPB
  EXPECT_EQ(be16(m, 18), 50);     // EVENT_INFO
  EXPECT_EQ(std::uint8_t(m[20]), 0x01);
  EXPECT_EQ(be16(m, 22), 2);      // link
  EXPECT_EQ(be16(m, 24), 0x8005);  // DL_CONN_CNF
  // The link record now shows the information transfer phase.
  const tables::TRANSLATION* states = nullptr;
  for (const auto& t : tables::translation_tables())
    if (std::string(t.name) == "Tlapb_states") states = t.entries;
  const auto* st = tables::find_structure(84);
  std::size_t ofs = 4;
  bool seen = false;
  for (const auto& f : tables::struct_fields(*st)) {
    if (f.translations == states) {
      EXPECT_STREQ(tables::find_translation(f, std::uint8_t(g[1].body[ofs])), "Info. transfer phase");
      seen = true;
    }
    ofs += f.length;
  }
  EXPECT_TRUE(seen);
  gui("r\r");
  in("r\r");
  mng.clear();
  option("218", {"2", "40"});  // DL_DATA
  ASSERT_EQ(mng.size(), 1u);
  EXPECT_EQ(be16(mng[0].second, 24), 0x8001);
  EXPECT_EQ(be16(mng[0].second, 36), 32);  // data_length: the first 32 bytes
}

TEST_F(ProtoSw, ConsoleHostGetsPlainText) {
  std::string r = in("470SW\r");
  r = in("0\r");
  EXPECT_EQ(r.substr(0, 3), "0\r\n");  // the echo the console host drops
  EXPECT_NE(r.find("VEXIL menu"), std::string::npos);
  EXPECT_TRUE(r.ends_with("OPTION ? "));
  r = in("203\r");
  EXPECT_NE(r.find("link number (0) [0-7] : "), std::string::npos);
  r = in("\r");
  EXPECT_NE(r.find("LAPB LINK"), std::string::npos);
  r += in("\r");
  r += in("000\r");
  for (char c : r) EXPECT_LT(std::uint8_t(c), 0xA0) << "GUI byte in console-host output";
  EXPECT_TRUE(r.ends_with("VEXILbug>Q\b \b"));
}

// Through the board: the trace event leaves as a management packet.
TEST(ProtoSwBoard, TraceEventIsAManagementPacket) {
  sim::Board board(0);
  board.step(0);
  board.step(100);
  auto* mon = static_cast<Monitor*>(board.console());
  mon->on_input("470SW\r1\rr\r216\r0\r", 200);
  std::vector<std::uint8_t> bytes;
  while (board.tx_ready()) {
    bytes.push_back(board.tx_byte());
    board.tx_pop();
  }
  bool found = false;
  for (std::size_t i = 0; i + 4 <= bytes.size();) {
    const int code = bytes[i] << 8 | bytes[i + 1], len = bytes[i + 2] << 8 | bytes[i + 3];
    if (code == 3 && len == 70) found = true;
    i += 4 + std::size_t(len);
  }
  EXPECT_TRUE(found);
}

// An idle console is answered 50 times a second, a zoom far more often:
// the board keeps the recent answers only.
TEST(ProtoSwBoard, KeepsOnlyRecentConsoleAnswers) {
  sim::Board board(0);
  for (std::size_t i = 0; i < 3 * sim::kKeptAnswers; ++i) {
    const std::string n = std::to_string(i);
    board.rx_byte(0x02);
    board.rx_byte(0x00);
    board.rx_byte(0x00);
    board.rx_byte(std::uint8_t(n.size()));
    for (char c : n) board.rx_byte(std::uint8_t(c));
  }
  EXPECT_LE(board.answers().size(), sim::kKeptAnswers);
  EXPECT_EQ(board.answers().back(), std::to_string(3 * sim::kKeptAnswers - 1));
}

}  // namespace
