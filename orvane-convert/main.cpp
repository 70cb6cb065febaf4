// orvane-convert: the conversion from the command line, for many tables at once.
#include <malloc.h>

#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "orvane-convert/batch_convert.h"
#include "orvane-convert/standard_descriptors.h"
#include "support/pending_removals.h"

int main(int argc, char** argv) {
  orvane::TakeClosedStandardDescriptors();
  // Past a file size limit, writing then fails with EFBIG, so the temporary result is removed
  // instead of the process being killed beside it.
  std::signal(SIGXFSZ, SIG_IGN);
  orvane::RemovePendingFilesOnSignalsFromOutside();
  // Each table's result (under 1 MB) is made on a worker and freed on the main thread. Kept in the
  // heap, its pages are reused by the next table; given back to the system at every free, they
  // were faulted in again each time: the parallel batch took about 14 % more CPU time. A block
  // past 4 MB (a line that never ends) is mapped on its own and given back when freed: kept in
  // each worker's heap, such lines took 34 MB a job.
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvane::RunBatchConvert(args, std::cout, std::cerr);
}
