// orvane-convert: the conversion from the command line, for many tables at once.
#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/batch_convert.h"
#include "app/temporary_files.h"

int main(int argc, char** argv) {
  // Past a file size limit, writing then fails with EFBIG, so the temporary result is removed
  // instead of the process being killed beside it.
  std::signal(SIGXFSZ, SIG_IGN);
  orvane::RemoveTemporaryFilesOnEndingSignals();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvane::RunBatchConvert(args, std::cout, std::cerr);
}
