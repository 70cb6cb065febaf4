/*
 * The slow path of StepCheck: waits out a pause, parks the driver on a stop, then dispatches a
 * pending error.
 */
#include "support/step_check.h"

#include "support/clock.h"
#include "support/error_trap.h"
#include "support/run_flags.h"

namespace orvane {

void PerStepCheck(std::int32_t statementNumber) {
  // Cleared first, so a request made during this check sets it again for the next step.
  TheErrorState().checkNeeded.store(false, std::memory_order_relaxed);
  RunFlags& flags = TheRunFlags();
  while (flags.paused.load(std::memory_order_acquire) || StopRequested()) {
    if (StopRequested()) ParkDriver();
    TheClock().SleepMs(10);
  }
  if (!ErrorPending()) return;
  TheTrapState().failingStatement = statementNumber;
  DispatchPendingError();
}

}  // namespace orvane
