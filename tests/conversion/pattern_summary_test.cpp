// The summary line of a result: its largest value compared as a decimal number with either mark,
// as written, and the direction of the first line that holds it.

#include "conversion/pattern_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "tests/harness/pattern_values_of.h"

namespace orvane {
namespace {

// The expected peak: the value as written without its padding, its azimuth, and its elevation,
// which is 90 minus theta (theta 170 gives -80, theta 9 gives 81).
struct Peak {
  std::string value;
  int azimuth;
  int elevation;
};

// One slot whose text differs from the filler, addressed by azimuth and theta.
struct Value {
  std::int32_t azimuth;
  std::int32_t theta;
  std::string text;
};

TEST(SummaryLine, GivesTheLargestNumberAndTheFirstLineHoldingIt) {
  struct Case {
    std::string what;
    std::string everyOtherSlot;
    std::vector<Value> values;
    std::optional<Peak> peak;
  };
  // Every slot not listed holds everyOtherSlot, and a comma in that filler makes the result's
  // wanted mark a comma.
  const std::vector<Case> cases = {
      {"a tie goes to the lower azimuth, whatever the order of storing",
       "   -999.99",
       {{200, 10, "      7.10"}, {3, 170, "      7.10"}, {3, 171, "      7.09"}},
       Peak{"7.10", 3, -80}},
      {"a tie within one azimuth goes to the lower theta, i.e. the higher elevation",
       "      1.00",
       {{0, 60, "      7.10"}, {0, 61, "      7.10"}},
       Peak{"7.10", 0, 30}},
      {"compared as numbers, not as texts",
       "      9.99",
       {{360, 180, "     10.00"}},
       Peak{"10.00", 360, -90}},
      {"comma marks, numerically equal texts keep the first",
       "   -12,50",
       {{5, 90, "     -3,5"}, {4, 90, "    -3,50"}},
       Peak{"-3,50", 4, 0}},
      {"-0.00 equals 0.00, and -999.99 is no value",
       "   -999.99",
       {{1, 0, "     -0.00"}, {2, 0, "      0.00"}},
       Peak{"-0.00", 1, 90}},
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
       Peak{"+12.5", 9, 81}},
      {"no number at all", "          ", {{0, 0, "x"}}, std::nullopt},
      {"-999.99 and texts only: no peak", "   -999.99", {{0, 0, "x"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ResultText result = testing::ResultTextOf(
        [&](int azimuth, int theta) {
          for (const Value& v : c.values) {
            // The first listed entry for a slot wins, so each case lists a slot at most once.
            if (v.azimuth == azimuth && v.theta == theta) return v.text;
          }
          // Fillers of -999.99 count as no value, so the listed slots alone decide the peak.
          return c.everyOtherSlot;
        },
        c.everyOtherSlot.find(',') != std::string::npos ? ',' : '.');
    const AnalysedPattern pattern(result);
    // With no peak the line keeps the name and three empty tab-separated fields, so it still has
    // four fields.
    EXPECT_EQ(SummaryLine("r.txt", pattern.figures),
              c.peak ? "r.txt\t" + c.peak->value + "\t" + std::to_string(c.peak->azimuth) + "\t" +
                           std::to_string(c.peak->elevation) + "\n"
                     : "r.txt\t\t\t\n");
  }
}


}  // namespace
}  // namespace orvane
