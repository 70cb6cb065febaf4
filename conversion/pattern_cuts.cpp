/*
 * Builds the 360-angle polar cuts through a pattern and measures a lobe's -3 dB width on them.
 * AzimuthCut and ElevationCut fill each plot angle from PatternValues::At, the elevation cut
 * mapping angles past the zenith onto the opposite azimuth through ElevationCutDirection.
 * BeamwidthDeg walks a cut both ways from the chosen angle with EdgeDistance, which wraps its
 * indices through Wrapped.
 */
#include "conversion/pattern_cuts.h"

namespace orvane {
namespace {

constexpr double kBeamEdgeDb = 3.0;

// C++ % keeps the dividend's sign, so the inner remainder can be negative; adding 360 first maps
// -1 to 359.
std::int32_t Wrapped(std::int32_t angle) {
  return ((angle % PatternCut::kAngles) + PatternCut::kAngles) % PatternCut::kAngles;
}

// How far from `at`, in degrees, the gain first falls to `edge` walking in steps of `step`
// (+1 or -1); none when it does not within a whole turn.
std::optional<double> EdgeDistance(const PatternCut& cut, std::int32_t at, std::int32_t step,
                                   double edge) {
  double previous = *cut.gains[static_cast<std::size_t>(at)];
  for (std::int32_t distance = 1; distance < PatternCut::kAngles; ++distance) {
    const std::optional<double> gain =
        cut.gains[static_cast<std::size_t>(Wrapped(at + step * distance))];
    // A missing value ends the walk at the last angle that has one, with no interpolation.
    if (!gain) return distance - 1.0;
    // Linear in dB: previous -1, gain -4, edge -3 at distance 3 gives 2 + 2/3. A gain of minus
    // infinity makes the fraction 0, placing the edge at the last angle with power.
    if (*gain <= edge) return distance - 1.0 + (previous - edge) / (previous - *gain);
    previous = *gain;
  }
  return std::nullopt;
}

}  // namespace

PatternCut AzimuthCut(const PatternValues& values, std::int32_t elevation) {
  PatternCut cut;
  for (std::int32_t angle = 0; angle < PatternCut::kAngles; ++angle) {
    cut.gains[static_cast<std::size_t>(angle)] = values.At({angle, elevation});
  }
  return cut;
}

WholeDirection ElevationCutDirection(std::int32_t azimuth, std::int32_t angle) {
  // Azimuth 30, angle 120 gives (210, 60); angle 300 gives (30, -60).
  const std::int32_t opposite = (azimuth + 180) % 360;
  if (angle <= 90) return {azimuth, angle};
  if (angle <= 270) return {opposite, 180 - angle};
  return {azimuth, angle - 360};
}

PatternCut ElevationCut(const PatternValues& values, std::int32_t azimuth) {
  PatternCut cut;
  for (std::int32_t angle = 0; angle < PatternCut::kAngles; ++angle) {
    cut.gains[static_cast<std::size_t>(angle)] = values.At(ElevationCutDirection(azimuth, angle));
  }
  return cut;
}

std::optional<double> BeamwidthDeg(const PatternCut& cut, std::int32_t at) {
  const std::optional<double> top = cut.gains[static_cast<std::size_t>(Wrapped(at))];
  if (!top) return std::nullopt;
  const double edge = *top - kBeamEdgeDb;
  const std::optional<double> ahead = EdgeDistance(cut, Wrapped(at), 1, edge);
  const std::optional<double> behind = EdgeDistance(cut, Wrapped(at), -1, edge);
  // Edges that together reach a whole turn overlap the lobe with itself.
  if (!ahead || !behind || *ahead + *behind >= PatternCut::kAngles) return std::nullopt;
  return *ahead + *behind;
}

}  // namespace orvane
