// Every figure of a result comes from its one reading: the caption shows the peak direction that
// --gt turns the pattern from, whatever the ties around the peak.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "conversion/antenna_temperature.h"
#include "orvane-convert/pattern_picture.h"
#include "tests/harness/peak_cases.h"

namespace orvane {
namespace {

TEST(PeakReaders, TheCaptionAndTheTemperatureTakeThePeakOfTheOneReading) {
  for (const testing::PeakCase& c : testing::PeakCases()) {
    SCOPED_TRACE(c.what);
    const AnalysedPattern pattern(testing::PeakCaseValues(c));
    ASSERT_TRUE(pattern.figures);
    const Direction peak = pattern.figures->peak;
    const std::vector<std::string> caption = PictureCaption(pattern, {"r.txt", std::nullopt});
    ASSERT_EQ(caption.size(), 3u);
    const std::string shown = " dBi at azimuth " + std::to_string(c.whole.azimuth) +
                              "\u00b0, elevation " + std::to_string(c.whole.elevation) + "\u00b0";
    EXPECT_NE(caption[1].find(shown), std::string::npos) << caption[1];
    const auto sphere = GainSphere::Of(pattern);
    ASSERT_TRUE(std::holds_alternative<GainSphere>(sphere));
    EXPECT_EQ(std::get<GainSphere>(sphere).peakAzimuth(), peak.azimuth);
    EXPECT_EQ(std::get<GainSphere>(sphere).peakElevation(), peak.elevation);
    EXPECT_NEAR(peak.azimuth, c.exact.azimuth, 0.1);
    EXPECT_NEAR(peak.elevation, c.exact.elevation, 0.1);
  }
}

}  // namespace
}  // namespace orvane
