// Writes the far-field table in the EZNEC layout of one radiation pattern of a NEC-2 engine's
// output, built by the test harness without the program's reader, for the benchmarks and
// scenarios that compare a conversion of the output with one of the table.
#include <cstdio>
#include <exception>
#include <string>

#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/nec_output.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: nec_table NEC_OUTPUT TABLE [PATTERN]   (PATTERN counts from 1)\n", stderr);
    return 2;
  }
  try {
    const auto tables = orvane::testing::EznecTablesOf(orvane::testing::ReadFile(argv[1]));
    const std::size_t pattern = argc == 4 ? std::stoul(argv[3]) : 1;
    if (pattern < 1 || pattern > tables.size()) {
      std::fprintf(stderr, "nec_table: %s has %zu patterns\n", argv[1], tables.size());
      return 1;
    }
    orvane::testing::WriteFile(
        argv[2], orvane::testing::JoinLines(tables[pattern - 1], orvane::testing::LineEnd::kCrLf));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nec_table: %s\n", error.what());
    return 1;
  }
}
