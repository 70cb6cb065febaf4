// Arrays made from one bay's pattern against closed forms: two short dipoles side by side, whose
// array factor's nulls and peaks and whose gain over one dipole follow from the spacing alone.

#include "conversion/array_synthesis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <variant>

#include "tests/harness/nec_output.h"
#include "tests/harness/temp_dir.h"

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

// G/T of an array of the bay over a grid of spacings, computed here apart from ArrayMerit: each
// cell's weight, sky share and direction, and the array factors of every spacing of each axis
// taken once.
class BruteForce {
 public:
  BruteForce(const AnalysedPattern& pattern, const GainSphere& sphere, const ArrayLayout& layout,
             double elevation)
      : layout_(layout), peak_(pattern.figures->peakDbi), efficiency_(sphere.efficiency()) {
    const std::vector<double> shares = sphere.SkyShares(elevation);
    const Direction peak = pattern.figures->peak;
    constexpr double kDegree = std::numbers::pi / 180;
    const double az = peak.azimuth * kDegree;
    const double el = peak.elevation * kDegree;
    for (int azimuth = 0; azimuth < 360; ++azimuth) {
      for (int elevation = 90; elevation >= -90; --elevation) {
        const std::size_t slot = Sphere::SlotOf(azimuth, elevation);
        const double gain = pattern.values.Slots()[slot];
        if (!std::isfinite(gain)) continue;
        const double theta = (90 - elevation) * kDegree;
        const double phi = azimuth * kDegree;
        const double u[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                             std::cos(theta)};
        const double relative = std::pow(10, (gain - peak_) / 10);
        weight_.push_back(relative * Sphere::cells().solidAngle[90 - elevation]);
        sky_.push_back(weight_.back() * shares[slot]);
        vertical_.push_back(-std::sin(el) * std::cos(az) * u[0] -
                            std::sin(el) * std::sin(az) * u[1] + std::cos(el) * u[2]);
        horizontal_.push_back(-std::sin(az) * u[0] + std::cos(az) * u[1]);
        gain_.push_back(relative);
      }
    }
  }

  // The highest G/T over every pair of spacings of the two lists.
  double Best(const std::vector<double>& verticals, const std::vector<double>& horizontals) const {
    const std::size_t cells = weight_.size();
    const auto factors = [&](int count, double spacing, const std::vector<double>& cosines) {
      std::vector<double> factor(cells);
      for (std::size_t k = 0; k < cells; ++k) {
        const double psi = 2 * std::numbers::pi * spacing * cosines[k];
        const double half = std::sin(psi / 2);
        factor[k] = std::abs(half) < 1e-12 ? count * count
                                           : std::pow(std::sin(count * psi / 2) / half, 2);
      }
      return factor;
    };
    std::vector<std::vector<double>> columns;
    for (const double h : horizontals) columns.push_back(factors(layout_.columns, h, horizontal_));
    double best = -1e9;
    for (const double v : verticals) {
      const std::vector<double> rows = factors(layout_.rows, v, vertical_);
      for (const std::vector<double>& column : columns) {
        double weight = 0, sky = 0, peak = 0;
        for (std::size_t k = 0; k < cells; ++k) {
          const double factor = rows[k] * column[k];
          weight += weight_[k] * factor;
          sky += sky_[k] * factor;
          peak = std::max(peak, gain_[k] * factor);
        }
        const double scale = Total() / weight;
        const double kelvin = (200 * sky + 290 * (weight - sky)) / weight;
        const double loss = (1 - efficiency_) * 290;
        best = std::max(best, peak_ + 10 * std::log10(peak * scale) -
                                  10 * std::log10(efficiency_ * kelvin + loss + 35));
      }
    }
    return best;
  }

 private:
  double Total() const {
    double total = 0;
    for (const double w : weight_) total += w;
    return total;
  }
  ArrayLayout layout_;
  double peak_;
  double efficiency_;
  std::vector<double> weight_, sky_, vertical_, horizontal_, gain_;
};

// The search against a brute-force grid of 0.05 wavelength over the same range, on nec2c's 2 m
// Yagi: the spacing found is at least as good as every point of the grid, and on the search's
// grid of whole centimetres.
TEST(ArraySynthesisTest, TheBestSpacingBeatsABruteForceGrid) {
  testing::TempDir dir;
  const ResultText yagi = testing::NecResultText(
      testing::RunNec2c(testing::NecModel("yagi_2m_9el"), dir / "yagi.out"));
  const AnalysedPattern pattern(yagi);
  const BayPattern bay = Stackable(pattern);
  const auto sphere = GainSphere::Of(pattern);
  ASSERT_TRUE(std::holds_alternative<GainSphere>(sphere));
  const GainSphere& gains = std::get<GainSphere>(sphere);
  const double step = 0.01 * 144.3 / 299.792458;  // 1 cm at 144.3 MHz
  struct Case {
    ArrayLayout layout;
    double elevation;
  };
  for (const Case& c : {Case{{2, 2}, 20}, Case{{4, 1}, 45}, Case{{1, 3}, 0}}) {
    SCOPED_TRACE(c.layout.rows * 10 + c.layout.columns);
    const auto range = [](int count) {
      if (count == 1) return std::vector<double>{0};
      std::vector<double> spacings;
      for (int k = 10; k * 0.05 <= std::min(5.0, 10.0 / (count - 1)) + 1e-9; ++k) {
        spacings.push_back(k * 0.05);
      }
      return spacings;
    };
    const double brute = BruteForce(pattern, gains, c.layout, c.elevation)
                             .Best(range(c.layout.rows), range(c.layout.columns));
    const ArrayMerit merit(bay, gains, c.layout, {{200, 290}, 35, 290, c.elevation});
    const ArraySpacing best = merit.Best(step);
    EXPECT_GE(merit.At(best), brute - 1e-3);
    EXPECT_NEAR(merit.At(best),
                BruteForce(pattern, gains, c.layout, c.elevation)
                    .Best({best.vertical}, {best.horizontal}),
                1e-6);
    for (const double spacing : {best.vertical, best.horizontal}) {
      EXPECT_NEAR(spacing / step, std::round(spacing / step), 1e-6);
    }
    EXPECT_EQ(best.vertical == 0, c.layout.rows == 1);
    EXPECT_EQ(best.horizontal == 0, c.layout.columns == 1);
  }
}

}  // namespace
}  // namespace orvane
