// Plays two beeps through the real audio output the way the console does: the audio start-up on
// the first thread, a feeding request every 16 ms, the beeps from a driver thread, then the close.
// Used by the end-to-end sound scenarios with OpenAL Soft's file output and with PulseAudio.
//
//   beep_probe [REST_SECONDS]
//
// Between the beeps the driver waits REST_SECONDS more (default 0), long enough for the output
// to rest when it is above a second. Prints "beep K at SECONDS" for each Beep call, counted from
// the first.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "console/run_end.h"
#include "console/sound/sound.h"
#include "support/clock.h"

int main(int argc, char** argv) {
  using namespace orvane;
  const double restSeconds = argc > 1 ? std::atof(argv[1]) : 0.0;
  if (const AudioOpenResult audio = StartAudio(); audio != AudioOpenResult::kOpened) {
    return audio == AudioOpenResult::kNoContext ? 222 : 111;
  }

  std::atomic<bool> stop{false};
  std::thread serviceLoop([&stop] {
    while (!stop.load(std::memory_order_relaxed)) {
      TheClock().SleepMs(16);
      FeedAudio();
    }
  });
  std::thread driver([restSeconds] {
    const std::int64_t start = TheClock().NowMs();
    std::printf("beep 1 at 0.000\n");
    Beep();
    if (restSeconds > 0) Delay(restSeconds);
    std::printf("beep 2 at %.3f\n", static_cast<double>(TheClock().NowMs() - start) / 1000);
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
