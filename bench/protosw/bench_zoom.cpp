// Records received and drawn per second during a zoom on the built-in
// simulated board with its pace turned off: each refresh of the link
// statistics goes through the card, the console decoder, the form and the
// headless presenter, and the host's reply brings the next. The figure is
// compared with the board's own pace (a refresh every 200 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <memory>

#include "host/host.h"
#include "host/seam.h"
#include "lib/win.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/ports.h"
#include "protosw/menu.h"
#include "protosw/vdifs.h"
#include "protosw/vstruct.h"
#include "session/session.h"
#include "sim/board.h"
#include "card/card.h"
#include "sim/inprocess.h"
#include "sim/monitor.h"

namespace {

// An input source with Enter always waiting.
class EnterInput : public platform::InputSource {
 public:
  void poll(std::deque<platform::InputEvent>& out) override {
    if (!waiting_) out.push_back(platform::InputEvent::of(platform::Key{'\r', 28, 0}));
    waiting_ = true;
  }
  void key_look() override { waiting_ = false; }
  void key_read() override { waiting_ = false; }

 private:
  bool waiting_ = false;
};

constexpr int kLapb = 2, kZoomStats = 17;

void BM_ZoomRecordsDrawn(benchmark::State& state) {
  platform::HeadlessPresenter screen;
  win::set_presenter(&screen);
  // Every question is answered at once with Enter (its default).
  static EnterInput input;
  platform::set_input_source(&input);
  win::win_lib_open();
  auto backend = std::make_unique<sim::CardBackend>();
  sim::Board& board = *backend->card(0x300).board(0);
  platform::ports_set(std::move(backend));
  auto* monitor = static_cast<sim::Monitor*>(board.console());
  monitor->protocol_software().zoom_pace_ms = 0;
  char a0[] = "bench", a1[] = "300", a2[] = "0";
  char* argv[] = {a0, a1, a2};
  host::process_args(3, argv);
  protosw::install_frontend();
  win::usr_fnc = protosw::control_poll;
  session::vexil_sw_run = 1;
  protosw::send_reply("470SW\r");
  session::wait_until({.done = [] { return protosw::ready_for_option != 0; }});
  protosw::send_menu_option(kLapb, kZoomStats);
  session::wait_until({.done = [] { return protosw::vstruct_id[86] != 0; }});
  protosw::zoom_freeze();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int before = protosw::num_structs_read;
    session::wait_until({.done = [before] { return protosw::num_structs_read != before; }});
    win::present();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.SetItemsProcessed(state.iterations());
  // How many times the board's own pace the host keeps up with.
  state.counters["x_board_pace"] = double(state.iterations()) / secs / (1000.0 / sim::kZoomPaceMs);
  protosw::stop_zoom();
  session::vexil_sw_run = 0;
  win::set_presenter(nullptr);
  platform::set_input_source(nullptr);
  platform::ports_set(nullptr);
}
BENCHMARK(BM_ZoomRecordsDrawn)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
