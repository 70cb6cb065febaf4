#include "support/error_state.h"

#include <new>

#include "support/message_box.h"
#include "support/process_exit.h"

namespace orvane {
namespace {

// The box is built and shown where memory may just have run out; without memory for it the
// process still ends as the box would have ended it.
void ShowBoxAndEnd(std::int32_t code) {
  try {
    if (auto box = CriticalBoxFor(code)) ShowMessageBox(box->caption, box->text, BoxButtons::kOk);
  } catch (const std::bad_alloc&) {
  }
  EndProcess(0);
}

std::atomic<CriticalErrorHandler> criticalHandler{ShowBoxAndEnd};

}  // namespace

ErrorState& TheErrorState() {
  static ErrorState state;
  return state;
}

std::optional<CriticalBox> CriticalBoxFor(std::int32_t code) {
  if (code == 11) return CriticalBox{"Division by zero", "Critical Error"};
  if (code == 256) return CriticalBox{"Out of stack space", "Critical Error"};
  if (code == 257) return CriticalBox{"Out of memory", "Critical Error #1"};
  if (code >= 502 && code <= 518) {
    return CriticalBox{"Out of memory", "Critical Error #" + std::to_string(code - 500)};
  }
  return std::nullopt;
}

bool IsCriticalCode(std::int32_t code) {
  return code == 11 || code == 256 || code == 257 || (code >= 502 && code <= 518);
}

void RaiseError(std::int32_t code) {
  if (IsCriticalCode(code)) {
    criticalHandler.load(std::memory_order_acquire)(code);
    // A handler that returns would let the failed operation go on as if it had succeeded.
    EndProcess(0);
  }
  ErrorState& state = TheErrorState();
  if (state.pendingError.load(std::memory_order_relaxed) != 0) return;
  if (code <= 0) code = 5;
  state.pendingError.store(static_cast<std::uint32_t>(code), std::memory_order_relaxed);
  state.checkNeeded.store(true, std::memory_order_release);
}

void SetCriticalErrorHandler(CriticalErrorHandler handler) {
  criticalHandler.store(handler ? handler : ShowBoxAndEnd, std::memory_order_release);
}

}  // namespace orvane
