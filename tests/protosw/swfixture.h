// Fixture: the protocol software of the simulator running alone on the
// target board's console (or a board that says nothing, for records fed by
// hand), with the helpers that drive a dialogue through real polling passes.
#pragma once
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "lib/win.h"
#include "platform/clock.h"
#include "protosw/menu.h"
#include "protosw/vdifs.h"
#include "protosw/vstruct.h"
#include "session/wait.h"
#include "sim/board.h"
#include "sim/console.h"
#include "sim/protosw.h"
#include "tfixture.h"

namespace ttest {

using win::STRUCT_DESC;
using win::STRUCT_ITEM;

// The board's protocol software alone on its console (no monitor).
class SoftwareConsole : public sim::Console {
 public:
  sim::ProtocolSoftware sw;
  void start() {
    sw.emit = [this](std::string_view s) {
      if (emit) emit(s);
    };
    sw.start(platform::now_ms());
  }
  void on_reset(std::int64_t) override {}
  void on_abort(std::int64_t) override { sw.stop(); }
  void on_input(std::string_view bytes, std::int64_t now) override { sw.on_input(bytes, now); }
  void on_load_done(std::uint32_t, std::uint32_t, std::int64_t) override {}
  bool wants_input() const override { return sw.running(); }
  void step(std::int64_t now) override { sw.step(now); }
  int next_event_ms(std::int64_t now) const override { return sw.next_event_ms(now); }
};

// A board that takes every reply and says nothing: records are fed by hand.
class QuietConsole : public sim::Console {
 public:
  void on_reset(std::int64_t) override {}
  void on_abort(std::int64_t) override {}
  void on_input(std::string_view, std::int64_t) override {}
  void on_load_done(std::uint32_t, std::uint32_t, std::int64_t) override {}
  bool wants_input() const override { return true; }
};

class Forms : public ttest::SoftwareTest {
 protected:
  void SetUp() override {
    SoftwareTest::SetUp();
    board_ = &board();
    board_->set_console(std::make_unique<QuietConsole>());
  }
  static void feed(std::string s) { protosw::to_console(reinterpret_cast<std::uint8_t*>(s.data()), int(s.size())); }
  // The program's wait (the clock moves while nothing happens) until pred,
  // for at most ms of the board's time; keys stay queued for the dialogue.
  template <class Pred>
  static bool pump_until(Pred pred, int ms = 600000) {
    session::wait_until({.done = pred, .max_ms = ms, .keys = false});
    return pred();
  }
  static void keys(const std::string& s) {
    for (char c : s) wtest::script.keys.push_back(c == '\r' ? wtest::key('\r', 28) : wtest::key(c));
  }
  // Chooses an option, answering its questions with `answers`, and waits
  // for the board's menu ready.
  static void option(int menu, int item, const std::string& answers = "") {
    keys(answers);
    protosw::send_menu_option(menu, item);
    pump_until([] { return protosw::ready_for_option != 0; });
  }
  static STRUCT_DESC* form(int id) { return protosw::vstructs[id]; }
  static std::string value(int id, const char* label) {
    const STRUCT_DESC* d = form(id);
    for (int i = 0; d->items[i].type; ++i)
      if (d->items[i].title && std::strncmp(d->items[i].title, label, std::strlen(label)) == 0 &&
          !(d->items[i].type & win::kItemBitGroup))
        return d->data + d->items[i].ofs;
    return "?";
  }
  static int item_of(int id, const char* title) {
    const STRUCT_DESC* d = form(id);
    for (int i = 0; d->items[i].type; ++i)
      if (d->items[i].title && std::strcmp(d->items[i].title, title) == 0) return i;
    return -1;
  }
  // Chooses an item of a form as its window would report it.
  static void choose(int id, int item) {
    win::wactive(form(id)->wind);
    protosw::vexil_struct_fnc(win::kActChosen, item);
  }
  std::vector<std::string> answers_since(std::size_t from) const {
    return {board_->answers().begin() + long(from), board_->answers().end()};
  }
  static std::string hex(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t n) {
    std::string s;
    char h[3];
    for (std::size_t i = from; i < from + n; ++i) {
      std::snprintf(h, sizeof h, "%02x", b[i]);
      s += h;
    }
    return s;
  }
  sim::Board* board_ = nullptr;
};

class Structs : public Forms {
 protected:
  void SetUp() override {
    Forms::SetUp();
    auto c = std::make_unique<SoftwareConsole>();
    con = c.get();
    board_->set_console(std::move(c));
    con->start();
    ASSERT_TRUE(pump_until([] { return protosw::ready_for_option != 0; })) << "menu ready after the query";
  }
  SoftwareConsole* con = nullptr;
};

}  // namespace ttest
