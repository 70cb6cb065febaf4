#include "support/process_exit.h"

#include <cstdio>
#include <cstdlib>

#include "support/pending_removals.h"

namespace orvane {

void EndProcess(int status) {
  // A result cut short by a critical error leaves no temporary file behind.
  RemovePendingFiles();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace orvane
