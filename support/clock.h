#pragma once

#include <cstdint>

namespace orvane {

// Every timed wait of the program goes through this seam so that tests can run a fake clock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, monotonic within a run.
  virtual std::int64_t NowMs() = 0;
  // Sleeps the calling thread; 0 gives up the rest of the time slice.
  virtual void SleepMs(std::int64_t ms) = 0;
};

Clock& TheClock();

// Installs a clock for the whole process (tests); nullptr restores the steady clock. Call it only
// while no other thread of the program runs.
void SetClock(Clock* clock);

}  // namespace orvane
