#pragma once

#include <cstdint>

#include "support/error_state.h"

namespace orvane {

// The per-step check, run after a driver step (and between the slices of a timed wait with
// statement number 0): clears checkNeeded, waits while paused, parks the driver when the run is
// being stopped, and dispatches a pending ErrorNumber with the step's statement number.
void PerStepCheck(std::int32_t statementNumber);

// What the driver writes after each step: one flag test unless something needs the check.
inline void StepCheck(std::int32_t statementNumber) {
  if (TheErrorState().checkNeeded.load(std::memory_order_acquire)) PerStepCheck(statementNumber);
}

}  // namespace orvane
