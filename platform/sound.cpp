// Tones on the terminal bell or on a test's speaker.
#include "platform/sound.h"

#include <cstdint>

#include "platform/clock.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// The pitch is dropped and stop() is empty because a bell ends by itself.
class BellSpeaker : public Speaker {
 public:
  void start(int) override { terminal_bell(); }
  void stop() override {}
};

struct SoundState {
  BellSpeaker bell;
  Speaker* speaker = nullptr;
  bool on = true;
  bool sounding = false;
  std::int64_t stop_at = -1;  // a timed tone ends here (-1: none)
};

SoundState& ss() {
  static SoundState s;
  return s;
}

Speaker& spk() { return ss().speaker ? *ss().speaker : ss().bell; }

}  // namespace

// Keeps the bare pointer, so the speaker must outlive its use. A tone still sounding is forgotten
// without a stop() to the old speaker.
void set_speaker(Speaker* s) {
  ss().speaker = s;
  ss().sounding = false;
  ss().stop_at = -1;
}

void sound_enable(bool on) {
  if (!on) tone_stop();
  ss().on = on;
}

bool sound_enabled() { return ss().on; }

void tone_start(int hz) {
  if (!ss().on) return;
  // Also clears an earlier timed tone's deadline, which would otherwise cut this one short.
  tone_stop();
  spk().start(hz);
  ss().sounding = true;
}

void tone_stop() {
  SoundState& s = ss();
  s.stop_at = -1;
  if (!s.sounding) return;
  s.sounding = false;
  spk().stop();
}

void tone(int hz, int ms) {
  if (!ss().on) return;
  tone_start(hz);
  // Set after tone_start(), which resets stop_at. At 1000 ms, a 200 ms tone gets 1200: tone_poll()
  // leaves it at 1199 and stops it at 1200.
  ss().stop_at = now_ms() + (ms > 0 ? ms : 0);
}

void tone_wait(int hz, int ms) {
  // With sound off the wait is skipped too.
  if (!ss().on) return;
  tone_start(hz);
  wait_ms(ms);
  tone_stop();
}

void tone_poll() {
  if (ss().stop_at >= 0 && now_ms() >= ss().stop_at) tone_stop();
}

}  // namespace platform
