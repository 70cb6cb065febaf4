#include "conversion/sphere.h"

#include <array>

namespace orvane {

WholeDirection NearestWholeDegrees(const Direction& direction) {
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
      cells.solidAngle[theta] =
          theta == kNorthPole || theta == kSouthPole
              ? kDegree * (1.0 - std::cos(halfStep))
              : kDegree * 2.0 * std::sin(theta * kDegree) * std::sin(halfStep);
    }
    return cells;
  }();
  return made;
}

const Sphere::PowerSteps& Sphere::PowerSteps::Get() {
  static const PowerSteps steps = [] {
    PowerSteps made;
    for (int k = 0; k < kFine; ++k) made.fine[k] = std::pow(10.0, -k / double{kFine});
    for (int k = 0; k < kCoarse; ++k) made.coarse[k] = std::pow(10.0, -k);
    return made;
  }();
  return steps;
}

double Sphere::PowerIntegral(std::span<const double> slots, double referenceDb) {
  const Cells& sphere = cells();
  const PowerSteps& steps = PowerSteps::Get();
  double power = 0;
  for (std::int32_t azimuth = 0; azimuth < kDistinctAzimuths; ++azimuth) {
    const double* gains = &slots[static_cast<std::size_t>(azimuth * kThetas)];
    for (std::int32_t theta = 0; theta < kThetas; ++theta) {
      if (!std::isnan(gains[theta])) {
        power += sphere.solidAngle[theta] * RelativePower(gains[theta], referenceDb, steps);
      }
    }
  }
  return power;
}

}  // namespace orvane
