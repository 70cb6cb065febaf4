#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "support/clock.h"

namespace orvane::testing {

// Virtual time for tests: a sleep advances the clock at once, so Delay(2.0) and the 250 ms bell
// take no real time. Each sleep still pauses ~50 us for real so that the other threads of a test
// (the one feeding keys, above all) get to run. Safe to call from any thread.
class FakeClock final : public Clock {
 public:
  std::int64_t NowMs() override { return nowMs_.load(std::memory_order_relaxed); }

  void SleepMs(std::int64_t ms) override {
    if (ms > 0) nowMs_.fetch_add(ms, std::memory_order_relaxed);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

  void Advance(std::int64_t ms) { nowMs_.fetch_add(ms, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> nowMs_{0};
};

}  // namespace orvane::testing
