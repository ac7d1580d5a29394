// The speaker. A terminal can only ring its bell, so every tone that starts
// rings it once; with sound off nothing happens at all. Tests put a
// recording speaker in place and check the calls.
#pragma once
#include <string>
#include <vector>

namespace platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void start(int hz) = 0;  // a tone starts (and lasts until stop)
  virtual void stop() = 0;
};

// Installs the speaker (nullptr: the terminal bell).
void set_speaker(Speaker* s);
void sound_enable(bool on);
bool sound_enabled();

void tone_start(int hz);
void tone_stop();
// A tone of ms milliseconds that stops by itself; returns at once (the
// caller waits if it must). The stop is carried out by the next sound call
// or tone_poll() once the time has come.
void tone(int hz, int ms);
// Starts a tone, waits ms (platform clock), stops it.
void tone_wait(int hz, int ms);
// Stops a timed tone whose time is up.
void tone_poll();

// Writes "start 500" / "stop" lines.
class RecordingSpeaker : public Speaker {
 public:
  void start(int hz) override { calls.push_back("start " + std::to_string(hz)); }
  void stop() override { calls.push_back("stop"); }
  std::vector<std::string> calls;
};

}  // namespace platform
