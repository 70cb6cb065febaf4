#pragma once

#include <cmath>
#include <numbers>

#include "conversion/pattern_values.h"

// The sphere as a pattern's 1-degree directions divide it.
namespace orvane {

// Exact at whole quarter turns, so that directions on the horizon stay exactly on it.
inline double SinDegrees(double degrees) {
  const double turn = std::fmod(degrees, 360.0);
  const double quarters = turn / 90.0;
  if (quarters == std::floor(quarters)) {
    constexpr double kQuarterSines[] = {0, 1, 0, -1};
    return kQuarterSines[(static_cast<int>(quarters) % 4 + 4) % 4];
  }
  return std::sin(turn * std::numbers::pi / 180.0);
}

inline double CosDegrees(double degrees) {
  return SinDegrees(degrees + 90.0);
}

// What every direction of one theta shares. Cells span half a degree on each side of their
// direction; those of theta 0 and 180 are the polar caps shared by their 360 azimuths (azimuth
// 360 repeats azimuth 0), so that the cells of azimuths 0 to 359 cover the sphere once.
struct SphereCells {
  double sin[PatternValues::kThetas];
  double cos[PatternValues::kThetas];
  double solidAngle[PatternValues::kThetas];  // of the cell of one azimuth, in steradians

  static const SphereCells& Get() {
    static const SphereCells cells;
    return cells;
  }

 private:
  SphereCells() {
    constexpr double kDegree = std::numbers::pi / 180.0;
    const double halfStep = 0.5 * kDegree;
    for (int theta = 0; theta < PatternValues::kThetas; ++theta) {
      sin[theta] = SinDegrees(theta);
      cos[theta] = CosDegrees(theta);
      solidAngle[theta] = theta == 0 || theta == PatternValues::kThetas - 1
                              ? kDegree * (1.0 - std::cos(halfStep))
                              : kDegree * 2.0 * std::sin(theta * kDegree) * std::sin(halfStep);
    }
  }
};

}  // namespace orvane
