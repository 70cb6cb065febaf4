/*
 * Cells, built once on first use, give each theta's solid angle; PowerIntegral weighs each
 * distinct slot's relative power, looked up or computed by RelativePower, by that angle.
 */
#include "conversion/sphere.h"

#include <vector>

namespace orvane {

WholeDirection NearestWholeDegrees(const Direction& direction) {
  // Folds a rounded 360 back to 0 (359.6 gives 0), and floor of elevation + 0.5 rounds -0.5 up to
  // 0.
  return {static_cast<std::int32_t>(std::lround(direction.azimuth) % Sphere::kDistinctAzimuths),
          static_cast<std::int32_t>(std::floor(direction.elevation + 0.5))};
}

double SinDegrees(double degrees) {
  const double turn = std::fmod(degrees, 360.0);
  const double quarters = turn / 90.0;
  if (quarters == std::floor(quarters)) {
    constexpr double kQuarterSines[] = {0, 1, 0, -1};
    return kQuarterSines[(static_cast<int>(quarters) % 4 + 4) % 4];
  }
  return std::sin(turn * std::numbers::pi / 180.0);
}

const Sphere::Cells& Sphere::cells() {
  static const Cells made = [] {
    Cells cells{};
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double halfStep = 0.5 * kDegree;
    for (std::int32_t theta = 0; theta < kThetas; ++theta) {
      cells.sin[theta] = SinDegrees(theta);
      cells.cos[theta] = CosDegrees(theta);
      // Inner cells are one degree of azimuth times cos(theta - h) - cos(theta + h), which is 2
      // sin(theta) sin(h); a pole's half-degree cap split over 360 azimuths is one degree times 1
      // - cos(h).
      cells.solidAngle[theta] =
          theta == kNorthPole || theta == kSouthPole
              ? kDegree * (1.0 - std::cos(halfStep))
              : kDegree * 2.0 * std::sin(theta * kDegree) * std::sin(halfStep);
    }
    return cells;
  }();
  return made;
}

const double* RelativePower::Table() {
  static const std::vector<double> table = [] {
    // A thousand and forty pow calls and products instead of forty thousand pow calls.
    constexpr int kFine = 1000;
    std::vector<double> fine(kFine);
    for (int k = 0; k < kFine; ++k) fine[k] = std::pow(10.0, -k / double{kFine});
    std::vector<double> made(kSteps);
    for (int coarse = 0; coarse < kSteps / kFine; ++coarse) {
      const double tenth = std::pow(10.0, -coarse);
      // Entry i is 10^(-i/1000), i hundredths of a dB below the reference: 1234 is coarse 1, fine
      // 234, giving 10^-1 × 10^-0.234.
      for (int k = 0; k < kFine; ++k) made[coarse * kFine + k] = fine[k] * tenth;
    }
    return made;
  }();
  return table.data();
}

double Sphere::PowerIntegral(std::span<const double> slots, RelativePower power) {
  const Cells& sphere = cells();
  double integral = 0;
  // Azimuth 360 repeats 0 and is skipped, so slots needs at least 360 × 181 entries.
  for (std::int32_t azimuth = 0; azimuth < kDistinctAzimuths; ++azimuth) {
    const double* gains = &slots[static_cast<std::size_t>(azimuth * kThetas)];
    for (std::int32_t theta = 0; theta < kThetas; ++theta) {
      integral += sphere.solidAngle[theta] * power(gains[theta]);
    }
  }
  return integral;
}

}  // namespace orvane
