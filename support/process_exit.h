#pragma once

namespace orvane {

// Ends the process at once with the given status. Other threads are not joined and no static
// destructors run: the file service holds nothing back, so nothing is lost. A result not yet in
// place is dropped (support/pending_removals.h).
[[noreturn]] void EndProcess(int status);

}  // namespace orvane
