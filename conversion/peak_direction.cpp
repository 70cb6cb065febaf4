#include "conversion/peak_direction.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace orvane {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Shorter than this, the mean of the tied directions points nowhere in particular.
constexpr double kShortestMean = 0.5;
constexpr double kNearPoleDegrees = 0.5;

class Tie {
 public:
  Tie(const PatternValues& values, double peak) : slots_(values.Slots()), peak_(peak) {}

  // A pole holds the peak when any of its azimuths does.
  bool Holds(const WholeDirection& direction) const {
    if (!Sphere::IsPole(direction.elevation)) return slots_[Sphere::SlotOf(direction)] == peak_;
    for (std::int32_t azimuth = 0; azimuth < Sphere::kDistinctAzimuths; ++azimuth) {
      if (slots_[Sphere::SlotOf(azimuth, direction.elevation)] == peak_) return true;
    }
    return false;
  }

 private:
  std::span<const double> slots_;
  double peak_;
};

// The mean of the unit vectors of the tied directions connected to `first`; none when it is
// shorter than kShortestMean.
std::optional<Direction> MeanOfConnected(const Tie& tie, const WholeDirection& first) {
  std::vector<bool> seen(Sphere::kSlots, false);
  std::vector<WholeDirection> waiting{Sphere::Canonical(first)};
  seen[Sphere::SlotOf(waiting.front())] = true;
  double x = 0, y = 0, z = 0;
  std::size_t count = 0;
  while (!waiting.empty()) {
    const WholeDirection direction = waiting.back();
    waiting.pop_back();
    ++count;
    const double elevation = direction.elevation * kDegree;
    const double azimuth = direction.azimuth * kDegree;
    x += std::cos(elevation) * std::cos(azimuth);
    y += std::cos(elevation) * std::sin(azimuth);
    z += std::sin(elevation);
    Sphere::ForEachNeighbour(direction, [&](const WholeDirection& next) {
      if (seen[Sphere::SlotOf(next)] || !tie.Holds(next)) return;
      seen[Sphere::SlotOf(next)] = true;
      waiting.push_back(next);
    });
  }
  const double n = static_cast<double>(count);
  if (std::hypot(x / n, y / n, z / n) < kShortestMean) return std::nullopt;
  const double elevation = std::atan2(z, std::hypot(x, y)) / kDegree;
  if (std::abs(elevation) > 90.0 - kNearPoleDegrees) {
    return Direction{static_cast<double>(first.azimuth), elevation > 0 ? 90.0 : -90.0};
  }
  double azimuth = std::atan2(y, x) / kDegree;
  if (azimuth < 0) azimuth += 360.0;
  if (azimuth >= 360.0) azimuth -= 360.0;
  return Direction{azimuth, elevation};
}

// The middle of the run of tied elevations through `first` down its azimuth.
Direction MiddleOfRun(const Tie& tie, const WholeDirection& first) {
  std::int32_t top = first.elevation;
  while (top < 90 && tie.Holds({first.azimuth, top + 1})) ++top;
  std::int32_t bottom = first.elevation;
  while (bottom > -90 && tie.Holds({first.azimuth, bottom - 1})) --bottom;
  return {static_cast<double>(first.azimuth), (top + bottom) / 2.0};
}

}  // namespace

Direction PeakDirection(const PatternValues& values) {
  const std::size_t firstSlot = *values.firstPeakSlot();
  const Tie tie(values, values.Slots()[firstSlot]);
  WholeDirection first = Sphere::DirectionOf(firstSlot);
  first.azimuth %= Sphere::kDistinctAzimuths;
  if (const std::optional<Direction> mean = MeanOfConnected(tie, first);
      mean && tie.Holds(NearestWholeDegrees(*mean))) {
    return *mean;
  }
  return MiddleOfRun(tie, first);
}

}  // namespace orvane
