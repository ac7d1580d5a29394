// Macro window against the in-process simulated board: the name list read
// over the monitor's pages, a macro loaded, written and deleted through the
// monitor's definition dialogue, refused names and lines, long macros cut,
// and the expansion-listing toggle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "debugger/macro.h"
#include "debugger/ui.h"
#include "debugger/windows.h"
#include "dfixture.h"
#include "lib/win.h"

namespace {

// Item numbers as treat_macro takes them. The macro name buttons are items 0 to 7, so these values
// have to move along if items are added to the form.
constexpr int kQuit = 17, kWrite = 18, kDelete = 19, kListing = 20;

// Most tests here skip the keyboard: they write into the form's data buffers and then call the
// form's handler with the item chosen, as the window library would after an edit.
class Macro : public dtest::DebuggerTest {
 protected:
  void SetUp() override {
    DebuggerTest::SetUp();
    dbg::reset_macro_state();
  }
  void TearDown() override {
    dbg::reset_macro_state();
    DebuggerTest::TearDown();
  }

  sim::Board& start() {
    // The board has to be in place before create_screen, which already talks to the monitor.
    sim::Board& b = board();
    dbg::create_screen();
    return b;
  }
  // A macro defined through the monitor's own dialogue.
  static void define(const std::string& name, const std::vector<std::string>& body) {
    // MA with an unknown name opens a definition, and the empty line at the end closes it. With a
    // name already defined the monitor lists the macro instead, so the name must be new.
    dbg::send_silent_cmd(("MA " + name).c_str());
    for (const auto& l : body) dbg::send_silent_cmd(l.c_str());
    dbg::send_silent_cmd("");
  }
  // The monitor's full listing of one macro (header first).
  static std::vector<std::string> listing(const std::string& name) {
    dbg::send_silent_cmd(("MA " + name).c_str());
    std::vector<std::string> out;
    // An entry is taken only if another follows, which leaves out the last one; it is not part of
    // the listing. The macro has to exist, or MA would open a definition and leave the monitor
    // inside it.
    for (int i = 0; dbg::lines[i] && dbg::lines[i + 1]; ++i) out.emplace_back(dbg::lines[i]);
    return out;
  }
  static std::string title(int k) { return dbg::macro_items[k].title; }
  static bool is_button(int k) { return dbg::macro_items[k].type == win::kItemButton; }
  // Body lines lie in fixed slots of kMacroLine bytes, each ending with NUL, so line k starts at k
  // times that size.
  static std::string body(int k) { return dbg::macro_e_data + dbg::kMacroLine * k; }
  static std::string name() { return dbg::macro_data + dbg::kMacroName; }
  static void set_body(const std::vector<std::string>& b) {
    // All slots are written, the ones behind the given lines with an empty string, so no text of
    // an earlier step is left to be sent.
    for (int k = 0; k < dbg::kMacroLines; ++k)
      std::snprintf(dbg::macro_e_data + dbg::kMacroLine * k, dbg::kMacroLine, "%s",
                    std::size_t(k) < b.size() ? b[std::size_t(k)].c_str() : "");
  }
  // Nine bytes hold a name of eight characters and its NUL; anything longer is cut.
  static void set_name(const char* n) { std::snprintf(dbg::macro_data + dbg::kMacroName, 9, "%s", n); }
  static void choose(int item) { dbg::treat_macro(win::kActChosen, item); }
  // The key that closes a popup must be queued before the action that raises it, since the popup
  // waits inside that call.
  static void answer() { wtest::script.keys.push_back(wtest::key(' ')); }
  // Console answers the board got since `from`, empty ones kept.
  static std::vector<std::string> sent(const sim::Board& b, std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < b.answers().size(); ++i)
      if (!b.answers()[i].empty()) out.push_back(b.answers()[i].substr(0, b.answers()[i].size() - 1));
    return out;
  }
  static std::size_t count_empty_lines(const sim::Board& b, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = from; i < b.answers().size(); ++i) n += b.answers()[i] == "\r";
    return n;
  }
};

TEST_F(Macro, F4WithNoMacrosShowsEightEmptyNamesThatCannotBeChosen) {
  sim::Board& b = start();
  // Scan code 3E is the F4 key; this opens the window through the key dispatch, where the other
  // tests call macro_fnc.
  wtest::script.keys.push_back(wtest::ext(0x3e));
  win::handle_input();
  ASSERT_NE(dbg::macro_struct_id, 0);
  EXPECT_NE(text(4, 3, 77).find(" MACRO DEFINITIONS "), std::string::npos);
  for (int k = 0; k < 8; ++k) {
    EXPECT_FALSE(is_button(k)) << k;
    EXPECT_EQ(title(k), "        ") << k;
  }
  EXPECT_EQ(dbg::macro_data[dbg::kMacroListing], '0');
  EXPECT_EQ(text(7, 4, 15), "MACRO-NAME: ");
  EXPECT_EQ(text(8, 4, 6), "M= ");
  EXPECT_EQ(text(17, 5, 12), "  quit  ");
  EXPECT_EQ(text(17, 43, 62), "expansion listing: -");

  const std::size_t before = b.answers().size();
  // The button exists in the form but has no name behind it, so choosing it must leave the monitor
  // alone.
  choose(0);
  EXPECT_EQ(b.answers().size(), before) << "an empty name sends nothing";
  EXPECT_EQ(dbg::k9_ready, 1);
}

TEST_F(Macro, ListOverTwoPagesIsReadWholeAndTheFirstEightShown) {
  sim::Board& b = start();
  // Ten macros of two lines: 30 listing lines, two pages of the monitor.
  const char* names[] = {"ABCDEFGH", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9"};
  for (const char* n : names) define(n, {"DC 1", "DC 2"});
  // Counted only now, because each define() has itself sent an empty line to end its definition.
  const std::size_t before = b.answers().size();
  dbg::macro_fnc(0);
  EXPECT_EQ(count_empty_lines(b, before), 1u) << "one empty line asks for the second page";
  EXPECT_EQ(dbg::k9_ready, 1) << "the monitor is back at its prompt";
  EXPECT_EQ(title(0), "ABCDEFGH") << "an eight-character name is shown whole";
  // Names are right-aligned in eight columns, so X1 gets six blanks in front. The screen check
  // below spans 17 columns: two names of eight and one blank between them.
  EXPECT_EQ(title(1), "      X1");
  EXPECT_EQ(title(7), "      X7");
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(is_button(k)) << k;
  EXPECT_EQ(text(5, 4, 20), "ABCDEFGH       X1");

  // Fewer macros after a refresh: the names behind them are empty again.
  dbg::send_silent_cmd("NOMA");
  define("ONLY", {"DC 3"});
  dbg::refresh_macro();
  EXPECT_EQ(title(0), "    ONLY");
  EXPECT_TRUE(is_button(0));
  EXPECT_FALSE(is_button(1));
  EXPECT_EQ(title(1), "        ");
}

// The check runs before anything is sent. Blanks around a name are no fault, as "  OK1" below
// shows, but a blank inside it, a hyphen or an underscore is. A name of blanks counts as missing.
TEST_F(Macro, RefusedNamesSendNothing) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"", "MISSING MACRO NAME"},     {"    ", "MISSING MACRO NAME"}, {"AB CD", "INVALID MACRO NAME"},
      {"A-B", "INVALID MACRO NAME"},  {" X_1", "INVALID MACRO NAME"},
  };
  sim::Board& b = start();
  dbg::macro_fnc(0);
  for (const Case& c : cases) {
    for (int item : {kWrite, kDelete}) {
      // Name and body are set again for each item, so that both buttons start from the same form
      // whatever the previous one did to it.
      set_name(c.name);
      set_body({"DC 1"});
      wtest::script.seen.clear();
      answer();
      const std::size_t before = b.answers().size();
      choose(item);
      EXPECT_TRUE(seen_text(c.message)) << '"' << c.name << "\" item " << item;
      EXPECT_TRUE(wtest::script.keys.empty()) << '"' << c.name << "\" item " << item;
      EXPECT_EQ(b.answers().size(), before) << '"' << c.name << "\" item " << item;
    }
  }
  wtest::script.seen.clear();
  EXPECT_EQ(dbg::macro_check_name("  OK1"), 0);
  EXPECT_TRUE(wtest::script.seen.empty()) << "a good name is not reported";
}

TEST_F(Macro, WrittenLoadedAndDeletedThroughTheMonitorDialogue) {
  sim::Board& b = start();
  dbg::macro_fnc(0);
  set_name("sum");
  set_body({"DC \\0", "   ", "DC \\1+1"});
  std::size_t before = b.answers().size();
  choose(kWrite);
  // NOMA goes first so that MA finds no such macro and opens a definition instead of listing the
  // old one. The empty line ends the definition; MALS and MA then read the toggle and the name
  // list again.
  EXPECT_EQ(sent(b, before), (std::vector<std::string>{"NOMA sum", "MA sum", "DC \\0", "DC \\1+1", "", "MALS", "MA"}))
      << "a line of blanks is not sent: it would end the definition";
  EXPECT_EQ(dbg::k9_ready, 1);
  // The name went out in lower case and comes back in capitals, as the monitor keeps it.
  EXPECT_EQ(listing("SUM"), (std::vector<std::string>{"MACRO SUM", "M=  DC \\0", "M=  DC \\1+1"}));
  ASSERT_TRUE(is_button(0));
  EXPECT_EQ(title(0), "     SUM");

  // The name button brings the definition back into the edit lines.
  set_name("");
  // All three lines are filled with junk because the macro has only two: the third must be cleared
  // by loading, not just left over.
  set_body({"junk", "junk", "junk"});
  choose(0);
  EXPECT_EQ(name(), "SUM");
  EXPECT_EQ(body(0), "DC \\0");
  EXPECT_EQ(body(1), "DC \\1+1");
  EXPECT_EQ(body(2), "");
  EXPECT_EQ(text(8, 4, 11), "M= DC \\0");

  // Writing it again replaces it; delete drops it.
  set_body({"DC 7"});
  choose(kWrite);
  // One line is left of the former two, so the old definition was dropped and not extended.
  EXPECT_EQ(listing("SUM"), (std::vector<std::string>{"MACRO SUM", "M=  DC 7"}));
  before = b.answers().size();
  choose(kDelete);
  // The name is now in capitals because the button had loaded it from the monitor's listing.
  EXPECT_EQ(sent(b, before), (std::vector<std::string>{"NOMA SUM", "MALS", "MA"}));
  EXPECT_FALSE(is_button(0));
  EXPECT_EQ(title(0), "        ");
  dbg::send_silent_cmd("MA");
  // The deletion is checked against the monitor itself and not only against the window's buttons.
  EXPECT_STREQ(dbg::lines[0], "NO MACROS DEFINED");
}

TEST_F(Macro, MonitorComplaintsEndTheDefinition) {
  sim::Board& b = start();
  dbg::macro_fnc(0);
  // The third line is refused: the first three are sent, the reply shown,
  // and the definition ended.
  set_name("THREE");
  // FROB is no monitor command. "DC 4" behind it must not be sent, and the empty line still has to
  // follow, or the monitor would stay inside the definition.
  set_body({"DC 1", "DC 2", "FROB", "DC 4"});
  answer();
  std::size_t before = b.answers().size();
  choose(kWrite);
  EXPECT_TRUE(seen_text("*** Unknown Command: FROB ***"));
  EXPECT_EQ(sent(b, before), (std::vector<std::string>{"NOMA THREE", "MA THREE", "DC 1", "DC 2", "FROB", "", "MALS", "MA"}));
  EXPECT_EQ(dbg::k9_ready, 1);
  // The lines accepted before the refused one stay defined; the definition is ended, not taken
  // back.
  EXPECT_EQ(listing("THREE"), (std::vector<std::string>{"MACRO THREE", "M=  DC 1", "M=  DC 2"}));

  // A name the monitor refuses: its reply is shown and no line follows.
  set_name("MD");
  wtest::script.seen.clear();
  answer();
  before = b.answers().size();
  choose(kWrite);
  EXPECT_TRUE(seen_text("Invalid Macro Name: MD is a command"));
  EXPECT_EQ(sent(b, before), (std::vector<std::string>{"NOMA MD", "MA MD", "MALS", "MA"}));
  EXPECT_EQ(dbg::k9_ready, 1);
}

TEST_F(Macro, LongMacroIsShownCutAndTheMonitorLeftAtItsPrompt) {
  start();
  // 25 lines (a paged display), the second one 75 characters long.
  std::vector<std::string> lines{"DC 1"};
  std::string longest = "DC 1";
  while (longest.size() < 75) longest += "+1";
  // The loop adds two characters at a time and goes from 4 to 76, so the cut is what brings the
  // line to exactly 75.
  lines.push_back(longest.substr(0, 75));
  for (int i = 3; i <= 25; ++i) lines.push_back("DC " + std::to_string(i));
  define("LONG", lines);
  dbg::macro_fnc(0);
  // Two popups come up, one for the lines beyond the eighth and one for the truncated line, and
  // each takes one key.
  answer();
  answer();
  choose(0);
  EXPECT_TRUE(seen_text("macro contains more then the 8 lines displayed"));
  EXPECT_TRUE(seen_text("those lines may be lost"));
  EXPECT_TRUE(seen_text("macro line 2 was truncated"));
  EXPECT_TRUE(wtest::script.keys.empty());
  EXPECT_EQ(dbg::k9_ready, 1) << "every page of the display was read";
  EXPECT_EQ(body(0), "DC 1");
  // An edit line holds 69 characters, so the last 6 of the 75 are lost. Writing the form back
  // would store the shortened macro, which is why both losses are reported.
  EXPECT_EQ(body(1), lines[1].substr(0, 69));
  EXPECT_EQ(body(7), "DC 8");
  EXPECT_EQ(name(), "LONG");
}

TEST_F(Macro, NameOfAMacroDeletedMeanwhileStartsNoDefinition) {
  sim::Board& b = start();
  define("GONE", {"DC 1"});
  dbg::macro_fnc(0);
  ASSERT_TRUE(is_button(0));
  // The macro goes away behind the window's back, so its button is still there and still looks
  // valid.
  dbg::send_silent_cmd("NOMA GONE");
  const std::size_t before = b.answers().size();
  choose(0);
  // The button sends its padded title, hence five blanks after MA. The monitor doesn't know the
  // name and opens a definition, which the empty line leaves at once; the list is then read again
  // and the button disappears.
  EXPECT_EQ(sent(b, before), (std::vector<std::string>{"MA     GONE", "", "MALS", "MA"}));
  EXPECT_EQ(dbg::k9_ready, 1);
  EXPECT_FALSE(is_button(0));
  dbg::send_silent_cmd("MA");
  EXPECT_STREQ(dbg::lines[0], "NO MACROS DEFINED");
}

TEST_F(Macro, ListingToggleSwitchesTheMonitorAndIsReadBack) {
  start();
  dbg::macro_fnc(0);
  // A press on the toggle: the library flips the value, then reports it.
  dbg::macro_data[dbg::kMacroListing] = '1';
  choose(kListing);
  dbg::send_silent_cmd("MALS");
  EXPECT_STREQ(dbg::lines[0], "ON");
  // The form is given the wrong value on purpose: the refresh must replace it with the ON the
  // monitor reports.
  dbg::macro_data[dbg::kMacroListing] = '0';
  dbg::refresh_macro();
  EXPECT_EQ(dbg::macro_data[dbg::kMacroListing], '1') << "read from the monitor";
  dbg::macro_data[dbg::kMacroListing] = '0';
  choose(kListing);
  dbg::send_silent_cmd("MALS");
  EXPECT_STREQ(dbg::lines[0], "OFF");

  choose(kQuit);
  EXPECT_EQ(dbg::macro_struct_id, 0);
  // The window must be gone for the library as well, not just marked closed in the front end.
  EXPECT_EQ(win::wstruct_id(&dbg::macro_struct), 0);
}

}  // namespace
