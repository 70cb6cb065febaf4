// What a result's values tell once read as numbers: each direction's gain or why it has none, the
// cuts' beamwidths and the pattern's figures, on small patterns made for each rule.

#include "conversion/pattern_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "conversion/pattern_cuts.h"
#include "conversion/pattern_values.h"
#include "tests/harness/nec_output.h"
#include "tests/harness/pattern_values_of.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

// A result's values: the text of each direction by azimuth and elevation.
ResultText ResultOf(const std::function<std::string(int azimuth, int elevation)>& text) {
  // ResultTextOf's callback gets theta, the angle from the zenith, and elevation is 90 minus
  // theta: theta 0 is elevation 90 and theta 110 is elevation -20.
  return testing::ResultTextOf([&](int azimuth, int theta) { return text(azimuth, 90 - theta); });
}

// Prints a gain as the engine's ten-character column with two decimals: -1 gives "     -1.00".
std::string Written(double gain) {
  char text[32];
  std::snprintf(text, sizeof text, "%10.2f", gain);
  return text;
}

TEST(PatternValues, ReadEachValueAsANumberWithEitherMarkAndTellWhyOneHasNone) {
  using Gap = PatternValues::Gap;
  struct Case {
    std::string line;
    std::optional<double> gain;
    Gap gap;
  };
  const Case cases[] = {
      {"      7.25", 7.25, Gap::kNone},
      {"     -3,50", -3.5, Gap::kNone},
      {"+1.5", 1.5, Gap::kNone},
      {"  12  ", 12.0, Gap::kNone},
      {"   -999.99", -INFINITY, Gap::kNoValue},
      {"   -999,99", -INFINITY, Gap::kNoValue},
      {"  -999.98", -999.98, Gap::kNone},
      {"       nan", {}, Gap::kNotANumber},
      {"1e3", {}, Gap::kNotANumber},
      {"1.2.3", {}, Gap::kNotANumber},
      {"", {}, Gap::kNotANumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.line + "'");
    // The line at azimuth 7, elevation -20 and at azimuth 9, elevation 3; every other line 1.00.
    const PatternValues values(ResultOf([&](int azimuth, int elevation) {
      return (azimuth == 7 && elevation == -20) || (azimuth == 9 && elevation == 3)
                 ? c.line
                 : std::string("      1.00");
    }));
    // At gives -INFINITY for the exporters' no value, and none for text that is not a number.
    EXPECT_EQ(values.At({7, -20}), c.gain);
    EXPECT_EQ(values.At({7, -19}), 1.0);
    const std::size_t slot = Sphere::SlotOf(7, -20);
    EXPECT_EQ(values.GapAt(slot), c.gap);
    // Each gap is counted, and the first in the result's order named.
    const PatternValues::GapCount& noValues = values.noValues();
    const PatternValues::GapCount& notNumbers = values.notNumbers();
    // Gaps are counted per kind: a no value is not a "not a number".
    EXPECT_EQ(noValues.count, c.gap == Gap::kNoValue ? 2u : 0u);
    EXPECT_EQ(notNumbers.count, c.gap == Gap::kNotANumber ? 2u : 0u);
    if (c.gap != Gap::kNone) {
      EXPECT_EQ((c.gap == Gap::kNoValue ? noValues : notNumbers).firstSlot, slot);
    }
    // The peak is the line's value where it is the largest; otherwise the first of the ties.
    EXPECT_EQ(values.firstPeakSlot(), c.gain > 1.0 ? slot : 0);
    // The peak's text is the line's text with blanks trimmed at both ends.
    std::string written = c.line;
    written.erase(0, written.find_first_not_of(' '));
    written.erase(written.find_last_not_of(' ') + 1);
    EXPECT_EQ(values.firstPeakText(), c.gain > 1.0 ? written : "1.00");
  }
  // No direction has a finite gain, since the upper half is no value and the rest is not numbers,
  // so there is no peak and no figures.
  const PatternValues none(ResultOf([](int, int e) { return e > 0 ? "   -999.99" : "none"; }));
  EXPECT_EQ(none.firstPeakSlot(), std::nullopt);
  EXPECT_EQ(FiguresOf(none), std::nullopt);
}

// A figure that must be there, whatever its value.
constexpr double kSomeValue = NAN;

TEST(FiguresOf, FollowTheRulesAtTheirEdges) {
  struct Expected {
    double peakDbi;
    WholeDirection peak;
    BackDirection back;
    std::optional<double> frontToBackDb;
    std::optional<double> azimuthBeamwidthDeg;
    std::optional<double> elevationBeamwidthDeg;
    bool overGround;
    std::optional<double> averageGainDb;
    std::optional<double> efficiency;
  };
  struct Case {
    std::string what;
    std::function<std::string(int azimuth, int elevation)> text;
    std::optional<Expected> figures;  // none: no figures at all
  };
  // Builds a pattern generator. `off` is the straight-line distance in degrees from the lobe's
  // top, with the azimuth difference wrapped into -180..180. The gain is -6 dB at `width` degrees
  // off, so -3 dB at width/2.
  const auto beam = [](int azimuth, int elevation, double width) {
    // A triangular lobe in dB: 0 dBi at its top, 6 dB down per `width` degrees off it.
    return [=](int a, int e) {
      // Wrapping makes azimuth 350 lie 20 degrees from a lobe at 10, not 340.
      const double off = std::hypot(std::remainder(a - azimuth, 360.0), e - elevation);
      return Written(-6.0 * off / width);
    };
  };
  constexpr auto kBehind = BackDirection::kStraightBehind;
  constexpr auto kOpposite = BackDirection::kOppositeAzimuth;
  const std::vector<Case> cases = {
      {"no value at all", [](int, int) { return std::string("   -999.99"); }, std::nullopt},
      {"isotropic: no -3 dB points, average 0 dB, ties everywhere give the first azimuth's "
       "horizon",
       [](int, int) { return Written(0); },
       Expected{0, {0, 0}, kBehind, 0.0, std::nullopt, std::nullopt, false, 0.0, 1.0}},
      {"lossy: the average gain below 0 dB is the efficiency", [](int, int) { return Written(-1); },
       Expected{-1,
                {0, 0},
                kBehind,
                0.0,
                std::nullopt,
                std::nullopt,
                false,
                -1.0,
                std::pow(10.0, -0.1)}},
      {"a model's error above 0 dB: the efficiency stays 1", [](int, int) { return Written(0.04); },
       Expected{0.04, {0, 0}, kBehind, 0.0, std::nullopt, std::nullopt, false, 0.04, 1.0}},
      {"a gain far above any real antenna's: the average stays finite",
       [](int a, int e) { return Written(a == 10 && e == 10 ? 3083.0 : 3000.0); },
       Expected{3083, {10, 10}, kBehind, 83.0, kSomeValue, kSomeValue, false, kSomeValue, 1.0}},
      {"every gain far below: the average stays finite",
       [](int a, int e) { return Written(a == 10 && e == 10 ? -3300.0 : -3310.0); },
       Expected{
           -3300, {10, 10}, kBehind, 10.0, kSomeValue, kSomeValue, false, kSomeValue, kSomeValue}},
      // Straight behind (280, -20) lies 184.4 degrees off on this flat lobe.
      {"a triangular lobe, 3 dB down at 10 degrees on every side, measured straight behind",
       beam(100, 20, 20),
       Expected{0,
                {100, 20},
                kBehind,
                6.0 * std::hypot(180, 40) / 20,
                20.0,
                20.0,
                false,
                kSomeValue,
                kSomeValue}},
      {"a plateau of ties is centred on, the null behind gives no front-to-back",
       [](int a, int e) {
         // The plateau spans 2 degrees on each side of azimuth 42 and 1 on each side of elevation
         // -5. The -3 dB level, 6.99, falls 3/8.99 of the way from an edge's 9.99 to its
         // neighbour's 1.00. The azimuth beamwidth is therefore 2 × (2 + 3/8.99) ≈ 4.67.
         if (a >= 40 && a <= 44 && e >= -6 && e <= -4) return Written(9.99);
         // Azimuth 222, elevation 5 is straight behind the peak (42, -5), so the null there leaves
         // front-to-back empty.
         if (a == 222 && e == 5) return std::string("   -999.99");
         return Written(1.0);
       },
       Expected{9.99,
                {42, -5},
                kBehind,
                std::nullopt,
                2 * (2 + 3 / 8.99),
                2 * (1 + 3 / 8.99),
                false,
                kSomeValue,
                kSomeValue}},
      {"over a ground: the opposite azimuth, and the lobe ends at the last value above the "
       "horizon",
       [](int a, int e) {
         // Gain falls 0.1 dB per degree of elevation and 0.3 dB per degree of azimuth off 180.
         // That puts -3 dB at ±10 azimuth (width 20) and at elevation 30 (width 30 from the
         // horizon). The opposite azimuth, 0, is 180 × 0.3 = 54 dB down.
         if (e < 0) return std::string("   -999.99");
         return Written(-0.1 * e - std::abs(std::remainder(a - 180.0, 360.0)) * 0.3);
       },
       Expected{0, {180, 0}, kOpposite, 54.0, 20.0, 30.0, true, std::nullopt, std::nullopt}},
      {"one stray value below the horizon: still over a ground",
       [](int a, int e) {
         // The one finite value at azimuth 33, elevation -44 is not enough to cancel the ground.
         if (e < 0 && !(a == 33 && e == -44)) return std::string("   -999.99");
         return Written(-0.1 * std::abs(e) - std::abs(std::remainder(a - 180.0, 360.0)) * 0.3);
       },
       Expected{0, {180, 0}, kOpposite, 54.0, 20.0, 30.0, true, std::nullopt, std::nullopt}},
      {"half of the directions below the horizon -999.99: free space with deep nulls",
       [](int a, int e) {
         // No values below the horizon only at azimuths under 180 count as free space. The
         // elevation lobe then runs from -30 to 30, giving 60, and straight behind (0, 0) is 54 dB
         // down.
         if (e < 0 && e > -90 && a < 180) return std::string("   -999.99");
         return Written(-0.1 * std::abs(e) - std::abs(std::remainder(a - 180.0, 360.0)) * 0.3);
       },
       Expected{0, {180, 0}, kBehind, 54.0, 20.0, 60.0, false, kSomeValue, kSomeValue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ResultText result = ResultOf(c.text);
    const std::optional<PatternFigures> figures = FiguresOf(PatternValues(result));
    ASSERT_EQ(figures.has_value(), c.figures.has_value());
    if (!figures) continue;
    const Expected& expected = *c.figures;
    EXPECT_NEAR(figures->peakDbi, expected.peakDbi, 1e-9);
    EXPECT_EQ(figures->wholePeak.azimuth, expected.peak.azimuth);
    EXPECT_EQ(figures->wholePeak.elevation, expected.peak.elevation);
    EXPECT_EQ(figures->back, expected.back);
    // Presence must match. A value is compared within 0.05 only when the wanted one is not NaN.
    const auto near = [](const std::optional<double>& value, const std::optional<double>& wanted,
                         const char* name) {
      ASSERT_EQ(value.has_value(), wanted.has_value()) << name;
      if (value && !std::isnan(*wanted)) {
        EXPECT_NEAR(*value, *wanted, 0.05) << name;
      }
    };
    near(figures->frontToBackDb, expected.frontToBackDb, "front-to-back");
    near(figures->azimuthBeamwidthDeg, expected.azimuthBeamwidthDeg, "azimuth beamwidth");
    near(figures->elevationBeamwidthDeg, expected.elevationBeamwidthDeg, "elevation beamwidth");
    EXPECT_EQ(figures->overGround, expected.overGround);
    near(figures->averageGainDb, expected.averageGainDb, "average gain");
    // Efficiency follows from the average gain: -1 dB gives 10^-0.1 ≈ 0.794, and an average above
    // 0 dB keeps it at 1.
    near(figures->Efficiency(), expected.efficiency, "efficiency");
  }
}

TEST(FiguresOf, AFreeSpaceBeamHasOneFrontToBackWhereverItIsAimed) {
  const testing::TempDir dir;
  // Each elevation gets the harness's free-space yagi output aimed that way, read through the
  // engine's own result text.
  const auto figuresAimedAt = [&](int elevation) {
    const ResultText values =
        testing::NecResultText(testing::RaisedYagiOutput(elevation, dir.path()));
    return *FiguresOf(PatternValues(values));
  };
  const PatternFigures level = figuresAimedAt(0);
  ASSERT_TRUE(level.frontToBackDb);
  for (const int elevation : {20, 80, 90}) {
    SCOPED_TRACE(elevation);
    const PatternFigures raised = figuresAimedAt(elevation);
    EXPECT_EQ(raised.wholePeak.elevation, elevation);
    EXPECT_EQ(raised.back, BackDirection::kStraightBehind);
    ASSERT_TRUE(raised.frontToBackDb);
    // The engine rounds each gain to hundredths.
    EXPECT_NEAR(*raised.frontToBackDb, *level.frontToBackDb, 0.011);
  }
}

TEST(FiguresOf, ThePeakOfAnEnginesPatternHoldsThePeakValue) {
  struct Case {
    std::string model;
    // Vertical wires: the peak is a cone of ties, all of one elevation, the first line's; its
    // mean is the wire's axis, a null.
    bool coneAroundTheZenith;
  };
  const Case cases[] = {
      {"wire_vertical_1_5wl", true},     {"wire_vertical_2wl", true},
      {"wire_long_4wl", true},           {"dipole_short_vertical", true},
      {"wire_horizontal_1_5wl", false},  {"dipoles_antiphased_1wl", false},
      {"yagi_free_space", false},
  };
  const testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const PatternValues values(
        testing::NecResultText(testing::RunNec2c(testing::NecModel(c.model), dir / "model.out")));
    const PatternFigures figures = *FiguresOf(values);
    // The gain at the reported whole peak is exactly peakDbi, even where the peak is a spread of
    // ties.
    EXPECT_EQ(values.At(figures.wholePeak), figures.peakDbi);
    if (c.coneAroundTheZenith) {
      // For a cone of ties the whole peak keeps the first peak's elevation and is not moved to the
      // zenith, where the wire's axis is a null.
      EXPECT_EQ(figures.wholePeak.elevation, figures.firstPeak.elevation);
      EXPECT_LT(std::abs(figures.wholePeak.elevation), 90);
    }
    // At least one cut has a beamwidth for every model.
    EXPECT_TRUE(figures.azimuthBeamwidthDeg || figures.elevationBeamwidthDeg);
  }
}

TEST(FiguresOf, OverAGroundTheBackIsTheOppositeAzimuthAtThePeaksElevation) {
  const testing::TempDir dir;
  const std::string output =
      testing::RunNec2c(testing::NecModel("yagi_over_ground"), dir / "yagi.out");
  const PatternValues values(testing::NecResultText(output));
  const PatternFigures figures = *FiguresOf(values);
  EXPECT_TRUE(figures.overGround);
  EXPECT_EQ(figures.back, BackDirection::kOppositeAzimuth);
  const WholeDirection peak = figures.wholePeak;
  ASSERT_TRUE(figures.frontToBackDb);
  // Over a ground the back is the azimuth plus 180, wrapped into 0..359, at the peak's own
  // elevation: a peak at azimuth 270 is compared with azimuth 90.
  EXPECT_DOUBLE_EQ(*figures.frontToBackDb,
                   figures.peakDbi - *values.At({(peak.azimuth + 180) % 360, peak.elevation}));
}

}  // namespace
}  // namespace orvane
