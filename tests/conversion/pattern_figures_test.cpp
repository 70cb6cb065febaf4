// What a result's values tell once read back as numbers: the grid of gains, the cuts' beamwidths
// and the pattern's figures, on small patterns made for each rule.

#include "conversion/pattern_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "conversion/gain_grid.h"
#include "conversion/pattern_cuts.h"

namespace orvane {
namespace {

// A result's bytes: the text of each direction, in the result's order, each line ending in CR LF.
std::string ResultOf(const std::function<std::string(int azimuth, int elevation)>& text) {
  std::string bytes;
  for (int azimuth = 0; azimuth <= 360; ++azimuth) {
    for (int theta = 0; theta <= 180; ++theta) bytes += text(azimuth, 90 - theta) + "\r\n";
  }
  return bytes;
}

std::string Written(double gain) {
  char text[32];
  std::snprintf(text, sizeof text, "%10.2f", gain);
  return text;
}

TEST(GainGrid, ReadsEachLineAsANumberWithEitherMarkAndLeavesOutWhatIsNone) {
  struct Case {
    std::string line;
    std::optional<double> gain;
  };
  const Case cases[] = {
      {"      7.25", 7.25},  {"     -3,50", -3.5},   {"+1.5", 1.5},      {"  12  ", 12.0},
      {"   -999.99", {}},    {"   -999,99", {}},     {"  -999.98", -999.98},
      {"       nan", {}},    {"1e3", {}},           {"1.2.3", {}},      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.line + "'");
    // The line at azimuth 7, elevation -20; every other line a plain number.
    const GainGrid grid(ResultOf([&](int azimuth, int elevation) {
      return azimuth == 7 && elevation == -20 ? c.line : std::string("      1.00");
    }));
    EXPECT_EQ(grid.At(7, -20), c.gain);
    EXPECT_EQ(grid.At(7, -19), 1.0);
    // The peak is the line's value where it is the largest; otherwise the first of the ties.
    const std::size_t line = 7 * GainGrid::kThetas + 90 + 20;
    EXPECT_EQ(grid.PeakSlot(), c.gain > 1.0 ? line : 0);
  }
  // A result cut short: the lines missing have no value.
  const std::string whole = ResultOf([](int, int) { return std::string("2.00"); });
  const GainGrid cut(whole.substr(0, 181 * 6));  // azimuth 0 and its 181 lines only
  EXPECT_EQ(cut.At(0, -90), 2.0);
  EXPECT_EQ(cut.At(1, 90), std::nullopt);
  EXPECT_EQ(cut.PeakSlot(), 0);
  EXPECT_EQ(GainGrid("   -999.99\r\nnone\r\n").PeakSlot(), std::nullopt);
}

// A figure that must be there, whatever its value.
constexpr double kSomeValue = NAN;

TEST(FiguresOf, FollowTheRulesAtTheirEdges) {
  struct Case {
    std::string what;
    std::function<std::string(int azimuth, int elevation)> text;
    std::optional<PatternFigures> figures;  // none: no figures at all
  };
  const auto beam = [](int azimuth, int elevation, double width) {
    // A triangular lobe in dB: 0 dBi at its top, 6 dB down per `width` degrees off it.
    return [=](int a, int e) {
      const double off = std::hypot(std::remainder(a - azimuth, 360.0), e - elevation);
      return Written(-6.0 * off / width);
    };
  };
  const std::vector<Case> cases = {
      {"no value at all", [](int, int) { return std::string("   -999.99"); }, std::nullopt},
      {"isotropic: no -3 dB points, average 0 dB, the middle of the ties",
       [](int, int) { return Written(0); },
       PatternFigures{0, 0, 0, 0.0, std::nullopt, std::nullopt, false, 0.0}},
      {"a triangular lobe, 3 dB down at 10 degrees on every side",
       beam(100, 20, 20),
       PatternFigures{0, 100, 20, 54.0, 20.0, 20.0, false, kSomeValue}},
      {"a plateau of ties is centred on, the back null gives no front-to-back",
       [](int a, int e) {
         if (a >= 40 && a <= 44 && e >= -6 && e <= -4) return Written(9.99);
         if (a == 222 && e == -5) return std::string("   -999.99");
         return Written(1.0);
       },
       PatternFigures{9.99, 42, -5, std::nullopt, 2 * (2 + 3 / 8.99), 2 * (1 + 3 / 8.99), false,
                      kSomeValue}},
      {"over a ground: the lobe ends at the last value above the horizon",
       [](int a, int e) {
         if (e < 0) return std::string("   -999.99");
         return Written(-0.1 * e - std::abs(std::remainder(a - 180.0, 360.0)) * 0.3);
       },
       PatternFigures{0, 180, 0, 54.0, 20.0, 30.0, true, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GainGrid grid(ResultOf(c.text));
    const std::optional<PatternFigures> figures = FiguresOf(grid);
    ASSERT_EQ(figures.has_value(), c.figures.has_value());
    if (!figures) continue;
    const PatternFigures& expected = *c.figures;
    EXPECT_NEAR(figures->peakDbi, expected.peakDbi, 1e-9);
    EXPECT_EQ(figures->peakAzimuth, expected.peakAzimuth);
    EXPECT_EQ(figures->peakElevation, expected.peakElevation);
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
  }
}

}  // namespace
}  // namespace orvane
