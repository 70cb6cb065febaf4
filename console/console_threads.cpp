#include "console/console_threads.h"

#include "support/clock.h"
#include "support/error_state.h"
#include "support/out_of_memory.h"
#include "support/run_flags.h"

namespace orvane {
namespace {

constexpr int kFirstSleepMs = 15;
constexpr int kSecondSleepMs = 1;
constexpr int kParkPollMs = 16;

void Shutdown(const ServiceWork& work) {
  RunFlags& flags = TheRunFlags();
  flags.stopRequest.store(true, std::memory_order_release);
  flags.stopRequest.notify_all();
  RequestCheck();
  while (!flags.driverParked.load(std::memory_order_acquire) ||
         !flags.timerEnded.load(std::memory_order_acquire)) {
    TheClock().SleepMs(kParkPollMs);
  }
  // The parked driver will never dispatch an ErrorNumber it left pending, and a pending one
  // would keep the files from being closed.
  TheErrorState().pendingError.store(0, std::memory_order_relaxed);
  work.closeFiles();
  work.closeAudio();
  work.endProcess(0);
}

}  // namespace

void RunDriverThread(DriverEntry entry) {
  RunFlags& flags = TheRunFlags();
  try {
    entry();
    // The logic ran to its end without ExitProgram: end the run the same way.
    flags.exitRequest.store(true, std::memory_order_release);
  } catch (const DriverParked&) {
  } catch (const std::bad_alloc&) {
    // An allocation no store of the logic answered for; it must end in the box, not in
    // std::terminate.
    OutOfMemory(MemoryStore::kDriverThread);
  }
  flags.driverParked.store(true, std::memory_order_release);
}

void RunTimerThread() {
  RunFlags& flags = TheRunFlags();
  // Nothing to serve: block until the shutdown's stop request instead of waking every
  // millisecond, which would cost an idle window about 2% of a core.
  flags.stopRequest.wait(false, std::memory_order_acquire);
  flags.timerEnded.store(true, std::memory_order_release);
}

void RunServiceLoop(const ServiceWork& work) {
  RunFlags& flags = TheRunFlags();
  for (unsigned cycle = 1;; ++cycle) {
    if (flags.closeRequest.load(std::memory_order_acquire)) break;
    TheClock().SleepMs(kFirstSleepMs);
    TheClock().SleepMs(kSecondSleepMs);
    if (flags.exitRequest.load(std::memory_order_acquire)) break;
    work.feedAudio();
    if (cycle % 2 == 0) work.renderScreen();
  }
  Shutdown(work);
}

}  // namespace orvane
