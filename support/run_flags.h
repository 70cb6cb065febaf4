#pragma once

#include <atomic>

namespace orvane {

// The console's run flags. Each is set once by one thread and read by others without a lock,
// except paused, which Pause sets and the next key press clears.
struct RunFlags {
  std::atomic<bool> exitRequest{false};   // the run is to end now (driver, Ctrl+Break)
  std::atomic<bool> closeRequest{false};  // the window's close button was pressed
  std::atomic<bool> stopRequest{false};   // set by the service loop: every thread must stop
  std::atomic<bool> driverParked{false};  // the driver thread has stopped for good
  std::atomic<bool> timerEnded{false};    // the timer thread has ended
  std::atomic<bool> paused{false};        // Pause was pressed and no key since

  void Reset() {
    for (auto* flag : {&exitRequest, &closeRequest, &stopRequest, &driverParked, &timerEnded,
                       &paused}) {
      flag->store(false, std::memory_order_relaxed);
    }
  }
};

RunFlags& TheRunFlags();

inline bool StopRequested() { return TheRunFlags().stopRequest.load(std::memory_order_acquire); }

// Thrown by ParkDriver and caught only at the top of the driver thread, which then ends and
// sets driverParked. It carries nothing and is not a std::exception, so that handlers for
// ordinary exceptions never swallow it.
struct DriverParked {};

// Stops the driver for good: no step of the driver runs afterwards.
[[noreturn]] void ParkDriver();

}  // namespace orvane
