#include "support/error_state.h"

#include "support/message_box.h"
#include "support/process_exit.h"

namespace orvane {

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

void RaiseError(std::int32_t code) {
  if (auto box = CriticalBoxFor(code)) {
    ShowMessageBox(box->caption, box->text, BoxButtons::kOk);
    EndProcess(0);
  }
  ErrorState& state = TheErrorState();
  if (state.pendingError.load(std::memory_order_relaxed) != 0) return;
  if (code <= 0) code = 5;
  state.pendingError.store(static_cast<std::uint32_t>(code), std::memory_order_relaxed);
  state.checkNeeded.store(true, std::memory_order_release);
}

}  // namespace orvane
