/*
 * Sets SIGPIPE and SIGXFSZ to be ignored process-wide.
 */
#include "support/write_signals.h"

#include <signal.h>

namespace orvane {

void IgnoreWriteSignals() {
  // Zeroed, so no sa_flags are set.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace orvane
