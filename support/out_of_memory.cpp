#include "support/out_of_memory.h"

#include "support/error_state.h"
#include "support/process_exit.h"

namespace orvane {

void OutOfMemory(MemoryStore store) {
  RaiseError(static_cast<std::int32_t>(store));
  // RaiseError ends the run for every critical code; the compiler cannot know that.
  EndProcess(0);
}

}  // namespace orvane
