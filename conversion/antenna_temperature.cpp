#include "conversion/antenna_temperature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>

#include "conversion/checked_table.h"
#include "conversion/sphere.h"

namespace orvane {
namespace {

constexpr int kThetas = Sphere::kThetas;
constexpr int kAzimuths = Sphere::kDistinctAzimuths;
constexpr double kDegree = std::numbers::pi / 180.0;
// A turned direction this close to the horizon is taken to lie on it: well above the rounding of
// the sines (about 1e-16), so that a direction on it in exact arithmetic is found there.
constexpr double kOnHorizon = 1e-12;
// Below this amplitude the heights down an azimuth are all about 0: each cell is taken alone.
constexpr double kFlat = 1e-9;
// A cell that the horizon may cross is cut into this many strips across its thetas; within a
// strip the height is linear in the azimuth, whose share above the horizon is then exact.
constexpr int kStrips = 16;

// Each theta's cell cut into kStrips strips of equal theta: their middles' sines and cosines and
// their shares of the cell's solid angle.
struct CellStrips {
  std::array<std::array<double, kStrips>, kThetas> sin{};
  std::array<std::array<double, kStrips>, kThetas> cos{};
  std::array<std::array<double, kStrips>, kThetas> share{};

  static const CellStrips& Get() {
    static const CellStrips strips = [] {
      CellStrips made;
      for (int theta = 0; theta < kThetas; ++theta) {
        const double top = std::max(0.0, theta - 0.5);
        const double bottom = std::min(180.0, theta + 0.5);
        const double width = (bottom - top) / kStrips;
        const double whole = std::cos(top * kDegree) - std::cos(bottom * kDegree);
        for (int strip = 0; strip < kStrips; ++strip) {
          const double from = top + strip * width;
          const double middle = (from + width / 2) * kDegree;
          made.sin[theta][strip] = std::sin(middle);
          made.cos[theta][strip] = std::cos(middle);
          made.share[theta][strip] =
              (std::cos(from * kDegree) - std::cos((from + width) * kDegree)) / whole;
        }
      }
      return made;
    }();
    return strips;
  }
};

// The share of the cell of `theta` in one azimuth's column that lies above the horizon, where a
// direction's height is sin(theta) along + cos(theta) up, and changes by sin(theta) across per
// radian of azimuth.
double ShareAbove(int theta, double along, double across, double up) {
  const CellStrips& strips = CellStrips::Get();
  double above = 0;
  for (int strip = 0; strip < kStrips; ++strip) {
    const double sin = strips.sin[theta][strip];
    const double height = sin * along + strips.cos[theta][strip] * up;
    // The height's change over the cell's degree of azimuth.
    const double slope = std::abs(sin * across) * kDegree;
    double share;
    if (slope > kOnHorizon) {
      share = std::clamp(0.5 + height / slope, 0.0, 1.0);
    } else {
      share = height > kOnHorizon ? 1.0 : height < -kOnHorizon ? 0.0 : 0.5;
    }
    above += strips.share[theta][strip] * share;
  }
  return above;
}

// Where the height r sin(theta + psi) down a column of azimuth crosses 0, in degrees from 0 up
// to 180 (and 180 more).
double Crossing(double along, double up) {
  double crossing = std::fmod(-std::atan2(up, along) / kDegree, 180.0);
  if (crossing < 0) crossing += 180.0;
  return crossing;
}

// The same crossing moved by half turns to lie within a quarter turn of `near`.
double CrossingNear(double crossing, double near) {
  while (crossing - near > 90.0) crossing -= 180.0;
  while (near - crossing > 90.0) crossing += 180.0;
  return crossing;
}

std::string DirectionOf(std::size_t slot) {
  const WholeDirection direction = Sphere::DirectionOf(slot);
  return "azimuth " + std::to_string(direction.azimuth) + ", elevation " +
         std::to_string(direction.elevation);
}

// "at azimuth 7, elevation -10 and in 4 other directions"
std::string Where(const PatternValues::GapCount& gaps) {
  std::string where = "at " + DirectionOf(gaps.firstSlot);
  if (gaps.count == 2) where += " and in 1 other direction";
  if (gaps.count > 2) {
    where +=
        " and in " + GroupedNumber(static_cast<std::int64_t>(gaps.count - 1)) + " other directions";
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
    return "it is not a full sphere: most directions below the horizon are -999.99 (a pattern "
           "over ground)";
  }
  const PatternFigures& figures = *pattern.figures;
  GainSphere sphere;
  sphere.peakAzimuth_ = figures.peak.azimuth;
  sphere.peakElevation_ = figures.peak.elevation;
  sphere.efficiency_ = pattern.Efficiency().value_or(1.0);
  const Sphere::Cells& cells = Sphere::cells();
  const RelativePower power(figures.peakDbi, values.inHundredths());
  const std::span<const double> slots = values.Slots();
  sphere.sums_.resize(static_cast<std::size_t>(kAzimuths * (kThetas + 1)));
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    double* sums = &sphere.sums_[static_cast<std::size_t>(azimuth * (kThetas + 1))];
    const double* gains = &slots[Sphere::SlotOf(azimuth, 90)];
    sums[0] = 0;
    for (int theta = 0; theta < kThetas; ++theta) {
      // Relative to the peak, so that no gain overflows; -999.99 weighs nothing.
      sums[theta + 1] = sums[theta] + cells.solidAngle[theta] * power(gains[theta]);
    }
  }
  return sphere;
}

template <typename Visit>
void GainSphere::ForEachShare(double elevation, Visit&& visit) const {
  // In axes along the peak's azimuth (a), across it and up (c), a direction's height after the
  // turn by delta about the across axis is a sin(delta) + c cos(delta); at azimuth phi and theta,
  // a = sin(theta) cos(phi - peak azimuth) and c = cos(theta).
  const double delta = elevation - peakElevation_;
  const double sinDelta = SinDegrees(delta);
  const double up = CosDegrees(delta);
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    const double turn = azimuth - peakAzimuth_;
    const double along = CosDegrees(turn) * sinDelta;
    const double across = SinDegrees(turn) * sinDelta;
    const auto split = [&](int theta) {
      visit(azimuth, theta, theta, ShareAbove(theta, along, across, up));
    };
    // The cells first to last, all on the side of the first's middle.
    const auto whole = [&](int first, int last) {
      const double height = Sphere::cells().sin[first] * along + Sphere::cells().cos[first] * up;
      visit(azimuth, first, last, height > 0 ? 1.0 : 0.0);
    };
    if (std::hypot(along, up) < kFlat) {
      for (int theta = 0; theta < kThetas; ++theta) split(theta);
      continue;
    }
    // Down this azimuth the height changes sign only where theta is the crossing plus a whole
    // number of half turns; over the column's degree of azimuth the crossing moves between its
    // values at the column's edges. The cells within a degree of where it may lie are split;
    // between them, every cell lies wholly on one side.
    const double centre = Crossing(along, up);
    double lowest = centre;
    double highest = centre;
    for (const double edge : {turn - 0.5, turn + 0.5}) {
      const double crossing = CrossingNear(Crossing(CosDegrees(edge) * sinDelta, up), centre);
      lowest = std::min(lowest, crossing);
      highest = std::max(highest, crossing);
    }
    int next = 0;
    for (const double halfTurns : {-180.0, 0.0, 180.0}) {
      const int first = std::max(next, static_cast<int>(std::floor(lowest + halfTurns)) - 1);
      const int last = std::min(kThetas - 1, static_cast<int>(std::ceil(highest + halfTurns)) + 1);
      if (first > last) continue;
      if (next < first) whole(next, first - 1);
      for (int theta = first; theta <= last; ++theta) split(theta);
      next = last + 1;
    }
    if (next < kThetas) whole(next, kThetas - 1);
  }
}

double GainSphere::AntennaTemperature(double elevation,
                                      const NoiseSurroundings& surroundings) const {
  double above = 0;
  double below = 0;
  ForEachShare(elevation, [&](int azimuth, int first, int last, double share) {
    const double* sums = &sums_[static_cast<std::size_t>(azimuth * (kThetas + 1))];
    const double weight = sums[last + 1] - sums[first];
    above += weight * share;
    below += weight * (1.0 - share);
  });
  return (above * surroundings.sky + below * surroundings.earth) / (above + below);
}

std::vector<double> GainSphere::SkyShares(double elevation) const {
  std::vector<double> shares(Sphere::kDistinctSlots);
  ForEachShare(elevation, [&](int azimuth, int first, int last, double share) {
    for (int theta = first; theta <= last; ++theta) {
      shares[Sphere::SlotOf(azimuth, 90 - theta)] = share;
    }
  });
  return shares;
}

double LossTemperature(double efficiency, double physicalKelvin) {
  return (1.0 - efficiency) * physicalKelvin;
}

double FigureOfMerit(double gainDbi, double antennaKelvin, double efficiency, double lossKelvin,
                     double receiverKelvin) {
  return gainDbi - 10.0 * std::log10(efficiency * antennaKelvin + lossKelvin + receiverKelvin);
}

}  // namespace orvane
