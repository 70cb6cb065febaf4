#pragma once

#include <cstdint>

#include "conversion/pattern_values.h"

namespace orvane {

// A direction in degrees: azimuth from 0 up to 360, elevation from -90 to 90.
struct Direction {
  double azimuth = 0;
  double elevation = 0;
};

// The same direction in whole degrees, the nearest: azimuth 0 to 359, elevation -90 to 90.
struct WholeDirection {
  std::int32_t azimuth = 0;
  std::int32_t elevation = 0;
};
WholeDirection NearestWholeDegrees(const Direction& direction);

// Where a pattern's peak points. Values written with two decimals tie over a broad lobe's top, so
// the peak is the direction of the mean of the unit vectors of the directions holding the peak
// value that are connected to the first line holding it (neighbours one degree apart in azimuth,
// 359 next to 0, or in elevation; at each pole all azimuths are one direction): a cap around the
// zenith gives the zenith, an L-shaped plateau a direction inside its bend, an even tie its
// centre. Where that mean is shorter than half a unit (a ring of ties such as a vertical
// dipole's horizon, a plateau spread wide) it points nowhere in particular: the first line's
// direction. Within half a degree of a pole, the pole with the first line's azimuth.
// The values must hold a gain.
Direction PeakDirection(const PatternValues& values);

}  // namespace orvane
