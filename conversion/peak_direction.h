#pragma once

#include "conversion/pattern_values.h"
#include "conversion/sphere.h"

namespace orvane {

// Where a pattern's peak points, always a direction that holds the peak value at its nearest
// whole degrees. Values written with two decimals tie over a broad lobe's top, so the peak is the
// direction of the mean of the unit vectors of the directions holding the peak value that are
// connected to the first line holding it (neighbours one degree apart, see
// Sphere::ForEachNeighbour): a cap around the zenith gives the zenith (within half a degree of a
// pole, the pole with the first line's azimuth), an even tie its centre. Where that mean points
// nowhere in particular (shorter than half a unit: a ring, a band around the sphere, a plateau
// spread wide) or off the tie (a cone, whose mean is its axis; an L, whose mean falls inside its
// bend), the peak is at the first line's azimuth and at the middle of the run of tied elevations
// through the first line down that azimuth.
// The values must hold a gain.
Direction PeakDirection(const PatternValues& values);

}  // namespace orvane
