#pragma once

#include <cstdint>
#include <optional>

#include "conversion/gain_grid.h"

namespace orvane {

// The figures antenna engineers read off a pattern first.
struct PatternFigures {
  // The largest gain and its direction. Two-decimal values tie over a broad lobe's top: the
  // direction is the middle of the azimuths tied with the first slot holding it (as FindPeak
  // finds it) at its elevation, then the middle of the elevations tied at that azimuth. An
  // omnidirectional ring keeps the first slot's azimuth.
  double peakDbi = 0;
  std::int32_t peakAzimuth = 0;
  std::int32_t peakElevation = 0;
  // The peak against the opposite azimuth at the same elevation; none when that has no value.
  std::optional<double> frontToBackDb;
  // -3 dB beamwidths (see BeamwidthDeg) of the azimuth cut at the peak's elevation and of the
  // elevation cut through the peak's azimuth.
  std::optional<double> azimuthBeamwidthDeg;
  std::optional<double> elevationBeamwidthDeg;
  // No value below the horizon: a pattern over a ground, whose take-off angle is the peak's
  // elevation.
  bool overGround = false;
  // Free space only: the gain averaged over the sphere, 10 log10 of the mean power weighted by
  // the cosine of the elevation on the 1-degree grid (0 dB for a lossless model). A direction
  // without value counts as no power.
  std::optional<double> averageGainDb;
};

// None when the grid holds no value at all.
std::optional<PatternFigures> FiguresOf(const GainGrid& grid);

}  // namespace orvane
