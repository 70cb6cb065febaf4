// Arrays made from one bay's pattern against closed forms: two short dipoles side by side, whose
// array factor's nulls and peaks and whose gain over one dipole follow from the spacing alone.

#include "conversion/array_synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <variant>

namespace orvane {
namespace {

// A short dipole along the vertical: 1.5 sin^2(theta), two decimals as a result holds them. Its
// peak is the ring of the horizon, taken at azimuth 0, so that two of them in a row stand along
// azimuth 90.
ResultText ShortDipole() {
  ResultText result;
  for (std::int32_t azimuth = 0; azimuth < Sphere::kAzimuths; ++azimuth) {
    for (std::int32_t elevation = 90; elevation >= -90; --elevation) {
      const double sine = CosDegrees(elevation);
      char text[16];
      std::snprintf(text, sizeof text, "%10.2f",
                    Sphere::IsPole(elevation) ? -999.99 : 10 * std::log10(1.5 * sine * sine));
      result.Store(static_cast<std::int32_t>(Sphere::SlotOf(azimuth, elevation) + 1), text);
    }
  }
  result.Finish('.');
  return result;
}

BayPattern Stackable(const AnalysedPattern& pattern) {
  auto bay = BayPattern::Of(pattern);
  EXPECT_TRUE(std::holds_alternative<BayPattern>(bay));
  return std::get<BayPattern>(std::move(bay));
}

TEST(ArraySynthesisTest, OneByOneIsTheBay) {
  const ResultText dipole = ShortDipole();
  const AnalysedPattern pattern(dipole);
  const BayPattern bay = Stackable(pattern);
  EXPECT_EQ(ArrayResultText(bay.ArrayGains({1, 1}, {}), '.').view(), dipole.view());
}

// Two short dipoles side by side (parallel, across the line joining them) at x = 2 pi d / lambda:
// their mutual power share is 3/2 (sin x / x + cos x / x^2 - sin x / x^3), so the pair's peak is
// 10 log10(4 / (2 + 2 share)) dB above one dipole's; on the horizon the array factor
// 2 + 2 cos(x sin(azimuth)) has its nulls where x sin(azimuth) is an odd multiple of pi and its
// peaks where it is a multiple of 2 pi.
TEST(ArraySynthesisTest, TwoShortDipolesFollowTheClosedForms) {
  const ResultText dipole = ShortDipole();
  const AnalysedPattern pattern(dipole);
  const BayPattern bay = Stackable(pattern);
  struct Case {
    double wavelengths;
    std::vector<int> nulls;  // azimuths on the horizon
    std::vector<int> peaks;
  };
  const Case cases[] = {
      {0.5, {90, 270}, {0, 180}},
      {1.0, {30, 150, 210, 330}, {0, 90, 180, 270}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wavelengths);
    const std::vector<double> gains = bay.ArrayGains({1, 2}, {0, c.wavelengths});
    const double x = 2 * std::numbers::pi * c.wavelengths;
    const double share = 1.5 * (std::sin(x) / x + std::cos(x) / (x * x) - std::sin(x) / (x * x * x));
    const double expectedGainDb = 10 * std::log10(4 / (2 + 2 * share));
    const double bayPeak = pattern.figures->peakDbi;
    const auto at = [&](int azimuth, int elevation) {
      return gains[Sphere::SlotOf(azimuth, elevation)];
    };
    EXPECT_NEAR(at(0, 0) - bayPeak, expectedGainDb, 0.02);
    for (const int azimuth : c.peaks) EXPECT_NEAR(at(azimuth, 0), at(0, 0), 1e-9) << azimuth;
    for (const int azimuth : c.nulls) EXPECT_LT(at(azimuth, 0), at(0, 0) - 100) << azimuth;
    // Off the nulls the factor follows the formula; 45 degrees lies on none of them.
    const double factor = 2 + 2 * std::cos(x * std::sin(std::numbers::pi / 4));
    EXPECT_NEAR(at(45, 0) - at(0, 0), 10 * std::log10(factor / 4), 1e-6);
    // The written values are the gains, two decimals.
    const AnalysedPattern written(ArrayResultText(gains, ','));
    EXPECT_NEAR(written.figures->peakDbi, at(0, 0), 0.005);
    // The array radiates what the bay radiates.
    EXPECT_NEAR(*written.figures->averageGainDb, *pattern.figures->averageGainDb, 0.01);
  }
}

// Rows stand one above the other in the plane square to the peak: a vertical pair of bays aimed
// at the horizon has its factor's nulls in elevation, and one aimed at the zenith along the
// peak's azimuth.
TEST(ArraySynthesisTest, RowsStandAboveEachOtherTiltedWithTheBeam) {
  // An isotropic bay but for a bump that puts its peak where the case says.
  struct Case {
    WholeDirection peak;
    WholeDirection null;  // of two rows at half a wavelength: along the rows' axis
  };
  const Case cases[] = {{{0, 0}, {0, 90}}, {{40, 30}, {220, 60}}, {{0, 90}, {180, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peak.azimuth * 1000 + c.peak.elevation);
    ResultText result;
    for (std::size_t slot = 0; slot < Sphere::kSlots; ++slot) {
      const bool peak = Sphere::Canonical(Sphere::DirectionOf(slot)) == c.peak;
      result.Store(static_cast<std::int32_t>(slot + 1), peak ? "      0.10" : "      0.00");
    }
    result.Finish('.');
    const AnalysedPattern pattern(result);
    const std::vector<double> gains = Stackable(pattern).ArrayGains({2, 1}, {0.5, 0});
    EXPECT_LT(gains[Sphere::SlotOf(c.null)], -100);
    EXPECT_GT(gains[Sphere::SlotOf(c.peak)], 0);
  }
}

}  // namespace
}  // namespace orvane
