// The peak of a result file: the largest value compared as a decimal number with either mark, and
// the direction of the first line that holds it.

#include "conversion/pattern_summary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "orvane-convert/batch_convert.h"
#include "conversion/conversion_core.h"
#include "conversion/value_table.h"
#include "tests/harness/expected_summary.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

// One slot's text, placed by azimuth and theta; the cases list only the slots that differ from the
// filler in everyOtherSlot.
struct Value {
  std::int32_t azimuth;
  std::int32_t theta;
  std::string text;
};

// Elevation is 90 minus theta in every case, so theta 170 gives -80 and theta 9 gives 81; the
// expected value is the slot's text with its blanks trimmed and its sign and mark kept as written.
TEST(FindPeak, TakesTheLargestNumberAndTheFirstSlotHoldingIt) {
  struct Case {
    std::string what;
    std::string everyOtherSlot;
    std::vector<Value> values;
    std::optional<PatternPeak> peak;
  };
  const std::vector<Case> cases = {
      {"a tie goes to the lower azimuth, whatever the order of storing",
       "   -999.99",
       {{200, 10, "      7.10"}, {3, 170, "      7.10"}, {3, 171, "      7.09"}},
       PatternPeak{"7.10", 3, -80}},
      {"a tie within one azimuth goes to the lower theta, i.e. the higher elevation",
       "      1.00",
       {{0, 60, "      7.10"}, {0, 61, "      7.10"}},
       PatternPeak{"7.10", 0, 30}},
      {"compared as numbers, not as texts",
       "      9.99",
       {{360, 180, "     10.00"}},
       PatternPeak{"10.00", 360, -90}},
      {"comma marks, numerically equal texts keep the first",
       "   -12,50",
       {{5, 90, "     -3,5"}, {4, 90, "    -3,50"}},
       PatternPeak{"-3,50", 4, 0}},
      {"-0.00 equals 0.00",
       "   -999.99",
       {{1, 0, "     -0.00"}, {2, 0, "      0.00"}},
       PatternPeak{"-0.00", 1, 90}},
      {"what is not a number is skipped",
       "   -999.99",
       {{0, 0, "       inf"},
        {0, 1, "1.2.3"},
        {0, 2, "--5"},
        {0, 3, "5-"},
        {0, 4, "   nan"},
        {0, 5, "1e9"},
        {0, 6, "+-4"},
        {0, 7, "   -"},
        {0, 8, "    "},
        {9, 9, "   +12.5  "}},
       PatternPeak{"+12.5", 9, 81}},
      {"no number at all", "          ", {{0, 0, "x"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every slot starts with the case's filler, and slot 0 is never written into the result, so
    // the text holds slots 1 up to kLastValue.
    std::vector<std::string> slots(ValueTable::kLastValue + 1, c.everyOtherSlot);
    // A later Value for the same slot replaces an earlier one.
    for (const Value& v : c.values) slots[ValueTable::SlotOf(v.azimuth, v.theta)] = v.text;
    std::string result;
    // Every slot becomes one line ending in CR LF, in slot order, so which of two tied values
    // comes first is set by SlotOf and not by the order of the Values.
    for (std::size_t slot = 1; slot < slots.size(); ++slot) result += slots[slot] + "\r\n";
    const std::optional<PatternPeak> peak = FindPeak(result);
    // ASSERT ends the whole test at the first case whose presence of a peak differs, so the cases
    // after it are not run.
    ASSERT_EQ(peak.has_value(), c.peak.has_value());
    if (!peak) continue;
    EXPECT_EQ(peak->value, c.peak->value);
    EXPECT_EQ(peak->azimuth, c.peak->azimuth);
    EXPECT_EQ(peak->elevation, c.peak->elevation);
  }
}

// The value text goes out as given, comma included; without a peak the three fields are empty but
// all three tabs and the newline remain.
TEST(SummaryLine, HasFourTabSeparatedFields) {
  EXPECT_EQ(SummaryLine("out/model-14.1MHz.txt", PatternPeak{"7,10", 0, 30}),
            "out/model-14.1MHz.txt\t7,10\t0\t30\n");
  EXPECT_EQ(SummaryLine("-", PatternPeak{"-3.00", 360, -90}), "-\t-3.00\t360\t-90\n");
  EXPECT_EQ(SummaryLine("r.txt", std::nullopt), "r.txt\t\t\t\n");
}

TEST(SummaryOption, GivesALinePerResultInTheOrderOfTheTables) {
  using testing::TableLayout;
  using testing::TableOptions;
  const testing::TempDir dir;
  const TableOptions eznec{};
  const TableOptions fournec2{.layout = TableLayout::kFournec2, .mark = ','};
  testing::WriteTable(dir / "yagi.ff", fournec2);
  testing::WriteTable(dir / "dipole.ff", eznec);
  std::filesystem::create_directory(dir / "out");

  // -m comma asks for the comma mark in both results, whatever mark each table was written with.
  const std::vector<std::string> args = {
      "--summary", "-m", "comma", "-o", dir / "out", dir / "yagi.ff", dir / "dipole.ff"};
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunBatchConvert(views, out, err), 0) << err.str();
  // The lines come in the order the tables are named on the command line, yagi first.
  EXPECT_EQ(out.str(),
            testing::ExpectedSummary(dir / "out/yagi.txt", testing::TableLines(fournec2), ',') +
                testing::ExpectedSummary(dir / "out/dipole.txt", testing::TableLines(eznec), ','));
}

}  // namespace
}  // namespace orvane
