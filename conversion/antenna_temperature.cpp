#include "conversion/antenna_temperature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>

#include "conversion/checked_table.h"
#include "conversion/sphere_cells.h"

namespace orvane {
namespace {

constexpr int kThetas = PatternValues::kThetas;
constexpr int kAzimuths = 360;  // azimuth 360 repeats azimuth 0
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kNepersPerDb = std::numbers::ln10 / 10.0;  // 10^(dB/10) = exp(dB * this)
// A turned direction this close to the horizon is taken to lie on it: well above the rounding of
// the sines (about 1e-16), so that a direction on it in exact arithmetic is found there.
constexpr double kOnHorizon = 1e-12;
// Below this amplitude the heights down an azimuth are all about 0: each cell is taken alone.
constexpr double kFlat = 1e-9;

std::string DirectionOf(std::size_t slot) {
  return "azimuth " + std::to_string(slot / kThetas) + ", elevation " +
         std::to_string(90 - static_cast<int>(slot % kThetas));
}

// A free-space pattern's -999.99 is the engine's null (a gain of 0, as along a wire's axis) where
// every neighbouring direction with a gain is at least this far below the peak: counted as no
// power, it changes the antenna temperature by less than its printed hundredths. Next to a
// stronger gain it is a hole in the sphere.
constexpr double kNullDepthDb = 30;

// The -999.99 directions of azimuths 0 to 359 that are holes rather than nulls.
PatternValues::GapCount HolesOf(const PatternValues& values, double peakDbi) {
  PatternValues::GapCount holes;
  if (values.noValues().count == 0) return holes;
  const std::span<const double> slots = values.Slots();
  const double strongest = peakDbi - kNullDepthDb;
  const auto strong = [&](int azimuth, int theta) {
    return slots[static_cast<std::size_t>(((azimuth + kAzimuths) % kAzimuths) * kThetas + theta)] >
           strongest;
  };
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    for (int theta = 0; theta < kThetas; ++theta) {
      const std::size_t slot = static_cast<std::size_t>(azimuth * kThetas + theta);
      if (values.GapAt(slot) != PatternValues::Gap::kNoValue) continue;
      bool hole = strong(azimuth - 1, theta) || strong(azimuth + 1, theta);
      // Beyond a pole lies the opposite azimuth.
      hole = hole || (theta > 0 ? strong(azimuth, theta - 1) : strong(azimuth + 180, 1));
      hole = hole || (theta < kThetas - 1 ? strong(azimuth, theta + 1)
                                          : strong(azimuth + 180, kThetas - 2));
      if (hole && holes.count++ == 0) holes.firstSlot = slot;
    }
  }
  return holes;
}

// "at azimuth 7, elevation -10 and in 4 other directions"
std::string Where(const PatternValues::GapCount& gaps) {
  std::string where = "at " + DirectionOf(gaps.firstSlot);
  if (gaps.count == 2) where += " and in 1 other direction";
  if (gaps.count > 2) {
    where += " and in " + GroupedNumber(static_cast<std::int64_t>(gaps.count - 1)) +
             " other directions";
  }
  return where;
}

}  // namespace

std::variant<GainSphere, std::string> GainSphere::Of(const AnalysedPattern& pattern) {
  const PatternValues& values = pattern.values;
  if (values.notNumbers().count > 0) {
    return "the value is not a number " + Where(values.notNumbers());
  }
  if (!pattern.figures || pattern.figures->overGround) {
    return "it is not a full sphere: every direction below the horizon is -999.99 (a pattern over "
           "ground)";
  }
  const PatternFigures& figures = *pattern.figures;
  if (const PatternValues::GapCount holes = HolesOf(values, figures.peakDbi); holes.count > 0) {
    return "it is not a full sphere: it has no value (-999.99) " + Where(holes) +
           ", beside gains that are no null's";
  }
  GainSphere sphere;
  sphere.peakAzimuth_ = figures.peak.azimuth;
  sphere.peakElevation_ = figures.peak.elevation;
  sphere.efficiency_ = figures.Efficiency().value_or(1.0);
  const SphereCells& cells = SphereCells::Get();
  const std::span<const double> slots = values.Slots();
  sphere.sums_.resize(static_cast<std::size_t>(kAzimuths * (kThetas + 1)));
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    double* sums = &sphere.sums_[static_cast<std::size_t>(azimuth * (kThetas + 1))];
    const double* gains = &slots[static_cast<std::size_t>(azimuth * kThetas)];
    sums[0] = 0;
    for (int theta = 0; theta < kThetas; ++theta) {
      // Relative to the peak, so that no gain overflows.
      sums[theta + 1] = sums[theta] + cells.solidAngle[theta] *
                                          std::exp((gains[theta] - figures.peakDbi) * kNepersPerDb);
    }
  }
  return sphere;
}

double GainSphere::AntennaTemperature(double elevation,
                                      const NoiseSurroundings& surroundings) const {
  const SphereCells& trig = SphereCells::Get();
  // In axes along the peak's azimuth (a), across it and up (c), a direction's height after the
  // turn by delta about the across axis is a sin(delta) + c cos(delta); at azimuth phi and theta,
  // a = sin(theta) cos(phi - peak azimuth) and c = cos(theta).
  const double delta = elevation - peakElevation_;
  const double sinDelta = SinDegrees(delta);
  const double cosDelta = CosDegrees(delta);
  double above = 0;
  double below = 0;
  double on = 0;
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    const double along = CosDegrees(azimuth - peakAzimuth_) * sinDelta;
    const double* sums = &sums_[static_cast<std::size_t>(azimuth * (kThetas + 1))];
    // The cells first to last (thetas) all on the side of the given one.
    const auto add = [&](int given, int first, int last) {
      const double height = trig.sin[given] * along + trig.cos[given] * cosDelta;
      const double weight = sums[last + 1] - sums[first];
      if (height > kOnHorizon) {
        above += weight;
      } else if (height < -kOnHorizon) {
        below += weight;
      } else {
        on += weight;
      }
    };
    // Down this azimuth the height is r sin(theta + psi): it changes sign only where theta is
    // -psi plus a whole number of half turns. Cells within a degree of such a crossing are taken
    // one by one; between them, every cell is on the side of the first, at least r sin(1 degree)
    // from the horizon.
    const double r = std::hypot(along, cosDelta);
    if (r < kFlat) {
      for (int theta = 0; theta < kThetas; ++theta) add(theta, theta, theta);
      continue;
    }
    double crossing = std::fmod(-std::atan2(cosDelta, along) / kDegree, 180.0);
    if (crossing < 0) crossing += 180.0;
    int next = 0;
    for (const double near : {crossing - 180.0, crossing, crossing + 180.0}) {
      const int first = std::max(next, static_cast<int>(std::floor(near)) - 1);
      const int last = std::min(kThetas - 1, static_cast<int>(std::ceil(near)) + 1);
      if (first > last) continue;
      if (next < first) add(next, next, first - 1);
      for (int theta = first; theta <= last; ++theta) add(theta, theta, theta);
      next = last + 1;
    }
    if (next < kThetas) add(next, next, kThetas - 1);
  }
  return (above * surroundings.sky + below * surroundings.earth +
          on * (surroundings.sky + surroundings.earth) / 2.0) /
         (above + below + on);
}

double LossTemperature(double efficiency, double physicalKelvin) {
  return (1.0 - efficiency) * physicalKelvin;
}

double FigureOfMerit(double gainDbi, double antennaKelvin, double efficiency, double lossKelvin,
                     double receiverKelvin) {
  return gainDbi - 10.0 * std::log10(efficiency * antennaKelvin + lossKelvin + receiverKelvin);
}

}  // namespace orvane
