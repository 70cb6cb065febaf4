/*
 * Routes a pending ErrorNumber either into the driver's armed error trap or to the unhandled-error
 * dialog, and runs the driver loop through which trap entry and resumption work as exceptions.
 * DispatchPendingError throws TrapEntered; RunWithTrap catches it and runs the trap. A
 * ResumeRequested thrown by ResumeAt restarts runFrom at the given point. All of these share the
 * single TrapState. Messages come from a table searched in order.
 */
#include "support/error_trap.h"

#include <cstdio>
#include <iterator>
#include <new>

#include "support/error_state.h"
#include "support/message_box.h"
#include "support/process_exit.h"
#include "support/run_flags.h"

namespace orvane {
namespace {

struct MessageRow {
  std::uint32_t number;
  std::string_view text;
};

// Numbers without a row, such as 11 or 15, show "Unprintable error".
constexpr MessageRow kMessages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

// Distinct from IsCriticalCode: 300 to 313 can become pending, and only get an OK box and the end
// of the process, never the trap.
bool IsCritical(std::uint32_t errorNumber) {
  return errorNumber >= 300 && errorNumber <= 313;
}

// The run ends as after ExitProgram; the console owns that call, so the two effects are done here.
[[noreturn]] void EndRunAtOnce() {
  // The exit request is set first, because ParkDriver never returns.
  TheRunFlags().exitRequest.store(true, std::memory_order_release);
  ParkDriver();
}

void ShowUnhandledErrorDialog(std::uint32_t errorNumber) {
  UnhandledErrorBox box;
  // Building the texts allocates; without memory the process ends at once with status 0 and no
  // box.
  try {
    box = UnhandledErrorBoxFor(errorNumber, TheTrapState().failingStatement);
  } catch (const std::bad_alloc&) {
    EndProcess(0);
  }
  if (box.critical) {
    ShowMessageBox(box.caption, box.text, BoxButtons::kOk);
    EndProcess(0);
  }
  BoxAnswer answer = ShowMessageBox(box.caption, box.text, BoxButtons::kYesNo);
  // An OK answer ends the run like No; only Yes lets it go on.
  if (answer == BoxAnswer::kNo || answer == BoxAnswer::kOk) EndRunAtOnce();
  // Clearing the number after Yes lets the driver continue with its next step.
  TheErrorState().pendingError.store(0, std::memory_order_relaxed);
}

}  // namespace

TrapState& TheTrapState() {
  static TrapState state;
  return state;
}

std::string_view ErrorMessage(std::uint32_t errorNumber) {
  for (const MessageRow& row : kMessages) {
    if (row.number == errorNumber) return row.text;
  }
  return "Unprintable error";
}

UnhandledErrorBox UnhandledErrorBoxFor(std::uint32_t errorNumber, std::int32_t failingStatement) {
  const bool critical = IsCritical(errorNumber);
  const std::string_view message = ErrorMessage(errorNumber);
  char line[40];
  // Worked: number 53, statement 12 gives caption "Unhandled Error #53" and text "Line: 12 (in
  // main module)", "File not found", "Continue?" on three lines.
  std::snprintf(line, sizeof line, "Line: %u (in %s)\n",
                static_cast<std::uint32_t>(failingStatement), "main module");
  std::string text = line;
  text += message;
  if (!critical) text += "\nContinue?";
  std::string caption = critical ? "Critical Error #" : "Unhandled Error #";
  caption += std::to_string(errorNumber);
  return {std::move(caption), std::move(text), critical};
}

void DispatchPendingError() {
  ErrorState& errors = TheErrorState();
  TrapState& trap = TheTrapState();
  const std::uint32_t pending = errors.pendingError.load(std::memory_order_relaxed);
  // An error raised while the trap itself runs goes to the dialog, not back into the trap.
  if (trap.trapArmed == 1 && !trap.insideTrap && !IsCritical(pending)) {
    trap.errorNumber = static_cast<std::int32_t>(pending);
    // Cleared before the throw, so the driver sees no pending number once the trap runs or
    // resumes.
    errors.pendingError.store(0, std::memory_order_relaxed);
    trap.trapCheckpoint = trap.currentCheckpoint;
    trap.insideTrap = true;
    throw TrapEntered{};
  }
  ShowUnhandledErrorDialog(pending);
}

void ResumeAt(int restartPoint) {
  TrapState& trap = TheTrapState();
  if (!trap.insideTrap) {
    // 20 is "RESUME without error"; this path returns normally instead of throwing.
    RaiseError(20);
    return;
  }
  // Cleared before the throw so that a later failure can enter the trap again.
  trap.insideTrap = false;
  trap.errorNumber = 0;
  throw ResumeRequested{restartPoint};
}

void RunWithTrap(int firstPoint, const std::function<void(int point)>& runFrom,
                 const std::function<void()>& trap) {
  int point = firstPoint;
  for (;;) {
    // Each handler only notes what happened: the trap runs after the catch block has ended, so
    // the abandoned frames and the exception object are gone before it starts.
    bool trapped = false;
    try {
      runFrom(point);
    } catch (const TrapEntered&) {
      trapped = true;
    }
    // Exceptions other than TrapEntered, such as DriverParked, leave this loop untouched.
    if (!trapped) return;
    bool resumed = false;
    try {
      trap();
    } catch (const ResumeRequested& resume) {
      point = resume.restartPoint;
      resumed = true;
    }
    // A trap that returns without calling ResumeAt ends the loop.
    if (!resumed) return;
  }
}

bool SlotIndexValid(std::int32_t index, std::int32_t slotCount) {
  // The unsigned cast turns a negative index into a huge value, so one comparison rejects both
  // ends: -1 becomes 4294967295.
  if (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(slotCount)) return true;
  RaiseError(9);
  return false;
}

}  // namespace orvane
