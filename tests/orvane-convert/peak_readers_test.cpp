// The caption shows the peak of the result's one reading, whatever the ties around it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "orvane-convert/pattern_picture.h"
#include "tests/harness/peak_cases.h"

namespace orvane {
namespace {

// Each shared case gives two readings of one peak: the caption must show its whole-degree
// direction, while the analysed peak must lie within 0.1 degree of the exact one.
TEST(PeakReaders, TheCaptionShowsThePeakOfTheOneReading) {
  for (const testing::PeakCase& c : testing::PeakCases()) {
    SCOPED_TRACE(c.what);
    const AnalysedPattern pattern(testing::PeakCaseValues(c));
    ASSERT_TRUE(pattern.figures);
    const Direction peak = pattern.figures->peak;
    const std::vector<std::string> caption = PictureCaption(pattern, {"r.txt", std::nullopt});
    // The second of the three caption lines holds the direction.
    ASSERT_EQ(caption.size(), 3u);
    const std::string shown = " dBi at azimuth " + std::to_string(c.whole.azimuth) +
                              "\u00b0, elevation " + std::to_string(c.whole.elevation) + "\u00b0";
    EXPECT_NE(caption[1].find(shown), std::string::npos) << caption[1];
    EXPECT_NEAR(peak.azimuth, c.exact.azimuth, 0.1);
    EXPECT_NEAR(peak.elevation, c.exact.elevation, 0.1);
  }
}

TEST(PeakReaders, NoFigureOfTheCaptionIsInfiniteWhateverTheValues) {
  // A peak of 3083 among values of 3000, and one of -3300 among values of -3310, try values far
  // outside the usual range at both ends.
  for (const std::string peak : {"3083.00", "-3300.00"}) {
    SCOPED_TRACE(peak);
    const bool low = peak.starts_with('-');
    const AnalysedPattern pattern(testing::ResultTextOf([&](int azimuth, int theta) {
      // Only azimuth 10, theta 80 holds the peak; every other cell gets the filler that matches
      // the peak's sign.
      if (azimuth == 10 && theta == 80) return peak;
      return std::string(low ? "-3310.00" : "3000.00");
    }));
    for (const std::string& line : PictureCaption(pattern, {"r.txt", std::nullopt})) {
      EXPECT_EQ(line.find("inf"), std::string::npos) << line;
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    }
  }
}

}  // namespace
}  // namespace orvane
