// --summary over a batch: a line per result, in the order of the tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "orvane-convert/batch_convert.h"
#include "tests/harness/expected_summary.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

// Two tables of different layouts and marks go through one run with --summary; standard output
// must equal the expected summaries of both results, one after the other.
TEST(SummaryOption, GivesALinePerResultInTheOrderOfTheTables) {
  using testing::TableLayout;
  using testing::TableOptions;
  const testing::TempDir dir;
  const TableOptions eznec{};
  const TableOptions fournec2{.layout = TableLayout::kFournec2, .mark = ','};
  testing::WriteTable(dir / "yagi.ff", fournec2);
  testing::WriteTable(dir / "dipole.ff", eznec);
  std::filesystem::create_directory(dir / "out");

  const std::vector<std::string> args = {
      "--summary", "-m", "comma", "-o", dir / "out", dir / "yagi.ff", dir / "dipole.ff"};
  // The views point into args, which must outlive the run.
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  // The error stream is shown if the run does not return 0.
  EXPECT_EQ(RunBatchConvert(views, out, err), 0) << err.str();
  // Both expected parts are built with a comma, since -m comma is asked for, and follow the
  // tables' order on the command line.
  EXPECT_EQ(out.str(),
            testing::ExpectedSummary(dir / "out/yagi.txt", testing::TableLines(fournec2), ',') +
                testing::ExpectedSummary(dir / "out/dipole.txt", testing::TableLines(eznec), ','));
}

}  // namespace
}  // namespace orvane
