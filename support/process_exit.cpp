#include "support/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace orvane {

void EndProcess(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace orvane
