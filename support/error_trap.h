#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvane {

// The program-wide trap record. Only the driver thread touches it (the per-step check, the
// dispatch, the ErrorTrap and ResumeAt all run there), so it needs no atomics.
struct TrapState {
  std::int32_t trapArmed = 0;         // 1 once the driver has armed its ErrorTrap; never cleared
  bool insideTrap = false;            // set on entry to the trap, cleared by ResumeAt
  double currentCheckpoint = 0.0;     // the Checkpoint last recorded; nothing resets it
  std::int32_t errorNumber = 0;       // the ErrorNumber handed to the trap; 0 after ResumeAt
  double trapCheckpoint = 0.0;        // currentCheckpoint at the last entry to the trap
  std::int32_t failingStatement = 0;  // StatementNumber of the last dispatch

  void Reset() { *this = TrapState{}; }
};

TrapState& TheTrapState();

inline void ArmTrap() {
  TheTrapState().trapArmed = 1;
}
inline void RecordCheckpoint(double value) {
  TheTrapState().currentCheckpoint = value;
}

// Thrown by the dispatch to leave the failing driver sequence for the ErrorTrap. Like
// DriverParked it is not a std::exception, so ordinary handlers never swallow it; only
// RunWithTrap catches it.
struct TrapEntered {};

// Thrown by ResumeAt inside the trap; RunWithTrap restarts the driver at restartPoint, a value
// whose meaning the driver defines.
struct ResumeRequested {
  int restartPoint;
};

// Hands the pending ErrorNumber on: to the armed trap (throws TrapEntered) when the trap is not
// running and the number is not critical, otherwise to the unhandled-error dialog. Returns only
// after the dialog's Yes; No parks the driver; a critical number ends the process.
void DispatchPendingError();

// Leaves the trap and continues the driver at restartPoint (throws ResumeRequested). Outside the
// trap it raises 20 and returns.
void ResumeAt(int restartPoint);

// The driver's outer loop: runFrom(firstPoint); whenever a failure enters the trap the abandoned
// sequence is fully unwound before trap() runs; when the trap resumes, runFrom(point) runs again
// from the restart point. Returns when runFrom returns, or when trap() returns without resuming.
// DriverParked passes through. Nothing between a StepCheck and this loop may be noexcept.
void RunWithTrap(int firstPoint, const std::function<void(int point)>& runFrom,
                 const std::function<void()>& trap);

// The message of an ErrorNumber as the dialog shows it; "Unprintable error" without a row.
std::string_view ErrorMessage(std::uint32_t errorNumber);

// The unhandled-error dialog's caption and text for the pending number and failing statement.
struct UnhandledErrorBox {
  std::string caption;
  std::string text;
  bool critical;
};
UnhandledErrorBox UnhandledErrorBoxFor(std::uint32_t errorNumber, std::int32_t failingStatement);

// The index check before every ValueTable access: false (with 9 raised) when the index lies
// outside 0 .. slotCount - 1.
bool SlotIndexValid(std::int32_t index, std::int32_t slotCount);

}  // namespace orvane
