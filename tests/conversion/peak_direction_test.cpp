// Where a pattern's peak points when two-decimal values tie around it: the direction of the mean
// of the tied directions connected to the first line holding the peak.

#include "conversion/peak_direction.h"

#include <gtest/gtest.h>

#include "conversion/pattern_values.h"
#include "tests/harness/pattern_values_of.h"
#include "tests/harness/peak_cases.h"

namespace orvane {
namespace {

TEST(PeakDirection, IsTheMeanOfTheTiedDirectionsAroundTheFirstLine) {
  for (const testing::PeakCase& c : testing::PeakCases()) {
    SCOPED_TRACE(c.what);
    const PatternValues values(testing::PeakCaseValues(c));
    const Direction peak = PeakDirection(values);
    EXPECT_NEAR(peak.azimuth, c.exact.azimuth, 0.1);
    EXPECT_NEAR(peak.elevation, c.exact.elevation, 0.1);
    const WholeDirection whole = NearestWholeDegrees(peak);
    EXPECT_EQ(whole.azimuth, c.whole.azimuth);
    EXPECT_EQ(whole.elevation, c.whole.elevation);
  }
}

}  // namespace
}  // namespace orvane
