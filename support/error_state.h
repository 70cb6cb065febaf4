#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// The pending ErrorNumber of the running step and the flag that makes the driver run its
// per-step check. pendingError is written and read by the driver thread; checkNeeded is also
// set by the window thread (pause) and the service loop (stop), so both are atomics.
struct ErrorState {
  std::atomic<std::uint32_t> pendingError{0};
  std::atomic<bool> checkNeeded{false};

  void Reset() {
    pendingError.store(0, std::memory_order_relaxed);
    checkNeeded.store(false, std::memory_order_relaxed);
  }
};

ErrorState& TheErrorState();

inline bool ErrorPending() {
  return TheErrorState().pendingError.load(std::memory_order_relaxed) != 0;
}

// Asks the driver to run its per-step check; callable from any thread.
inline void RequestCheck() { TheErrorState().checkNeeded.store(true, std::memory_order_release); }

struct CriticalBox {
  std::string text;
  std::string caption;
};

// Whether RaiseError ends the run for this code; allocates nothing.
bool IsCriticalCode(std::int32_t code);

// The box shown for a critical code (11, 256, 257, 502 to 518), or nothing for other codes.
std::optional<CriticalBox> CriticalBoxFor(std::int32_t code);

// Critical codes go to the critical-error handler and never return. Otherwise the first
// ErrorNumber of a step wins; 0 and negative codes become 5.
void RaiseError(std::int32_t code);

// What a critical code does. The default shows the code's box and ends the process with status
// 0, as the window program must. A program that has to report the failure instead (the batch
// converter refusing one table and going on with the next) installs a handler that throws; a
// handler never returns. nullptr restores the default.
using CriticalErrorHandler = void (*)(std::int32_t code);
void SetCriticalErrorHandler(CriticalErrorHandler handler);

}  // namespace orvane
