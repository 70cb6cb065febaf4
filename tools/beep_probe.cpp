// Plays two beeps through the real audio output the way the console does: the audio start-up on
// the first thread, a feeding loop every 16 ms, the beeps from a driver thread, then the close.
// Used by the end-to-end sound scenario with OpenAL Soft's file output.
#include <atomic>
#include <thread>

#include "console/sound.h"
#include "support/clock.h"

int main() {
  using namespace orvane;
  StartAudio();

  std::atomic<bool> stop{false};
  std::thread serviceLoop([&stop] {
    while (!stop.load(std::memory_order_relaxed)) {
      TheClock().SleepMs(16);
      FeedAudio();
    }
  });
  std::thread driver([] {
    Beep();
    Beep();
  });

  // Beep returns 0.25 s after queueing its tone; the second tone then still has to play out.
  driver.join();
  TheClock().SleepMs(500);
  stop.store(true, std::memory_order_relaxed);
  serviceLoop.join();
  CloseAudio();
  return 0;
}
