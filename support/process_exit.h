#pragma once

namespace orvane {

// Ends the process at once with the given status. Other threads are not joined and no static
// destructors run: the file service holds nothing back, so nothing is lost.
[[noreturn]] void EndProcess(int status);

}  // namespace orvane
