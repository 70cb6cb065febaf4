/*
 * Holds the process's one set of run flags, and parks the driver by throwing.
 */
#include "support/run_flags.h"

namespace orvane {

RunFlags& TheRunFlags() {
  static RunFlags flags;
  return flags;
}

void ParkDriver() { throw DriverParked{}; }

}  // namespace orvane
