/*
 * Gives the program one replaceable clock: TheClock returns the installed one, and SetClock swaps
 * it, a null bringing back the steady clock.
 */
#include "support/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace orvane {
namespace {

class SteadyClock final : public Clock {
 public:
  std::int64_t NowMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  // A zero or negative wait only yields the thread.
  void SleepMs(std::int64_t ms) override {
    if (ms <= 0) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
  }
};

SteadyClock steadyClock;
// Starts on the steady clock, so TheClock never returns null.
std::atomic<Clock*> installedClock{&steadyClock};

}  // namespace

Clock& TheClock() { return *installedClock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) {
  installedClock.store(clock ? clock : &steadyClock, std::memory_order_release);
}

}  // namespace orvane
