#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "conversion/pattern_values.h"
#include "conversion/sphere.h"

// The two cuts through a pattern that a polar plot shows, in the modelling programs' conventions.
namespace orvane {

// The gain at each whole angle of a polar plot, counted counter-clockwise from its right-hand
// side: minus infinity where the pattern has no power (-999.99), none where it has no value.
struct PatternCut {
  static constexpr std::int32_t kAngles = 360;
  std::array<std::optional<double>, kAngles> gains;
};

// At one elevation: the plot's angle is the azimuth.
PatternCut AzimuthCut(const PatternValues& values, std::int32_t elevation);

// The vertical plane through azimuth (drawn on the right) and the opposite azimuth (on the left):
// angle 0 is the horizon towards azimuth, 90 the zenith, 180 the horizon towards the opposite
// azimuth, 270 the nadir.
PatternCut ElevationCut(const PatternValues& values, std::int32_t azimuth);

// The direction of ElevationCut's plot angle 0 to 359.
WholeDirection ElevationCutDirection(std::int32_t azimuth, std::int32_t angle);

// The -3 dB beamwidth in degrees of the lobe around plot angle `at`: the angle between the points
// on either side where the gain has fallen 3 dB below its value at `at`, interpolated linearly in
// dB between whole angles. No power ends the lobe as a fall to it would; a missing value ends it at
// the last angle that has one. None when `at` has no value or the gain does not fall that far on both sides before the lobe meets itself
// (an omnidirectional cut).
std::optional<double> BeamwidthDeg(const PatternCut& cut, std::int32_t at);

}  // namespace orvane
