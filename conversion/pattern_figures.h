#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "conversion/pattern_cuts.h"
#include "conversion/pattern_values.h"
#include "conversion/sphere.h"

namespace orvane {

// How the front-to-back ratio of a pattern is taken.
enum class BackDirection {
  kOppositeAzimuth,  // over a ground: the opposite azimuth at the peak's elevation
  kStraightBehind,   // in free space: azimuth + 180 and the elevation negated
};

// The figures antenna engineers read off a pattern first.
struct PatternFigures {
  double peakDbi = 0;
  std::string peakText;  // the peak as written, blanks trimmed
  // The first line holding the peak, which --summary reports.
  WholeDirection firstPeak;
  // Where the peak points (see PeakDirection), exactly and in the whole degrees that the cuts
  // and the caption use.
  Direction peak;
  WholeDirection wholePeak;
  BackDirection back = BackDirection::kStraightBehind;
  // The peak against the back direction at whole degrees; none when that has no power (-999.99)
  // or no value.
  std::optional<double> frontToBackDb;
  // The azimuth cut at the peak's elevation and the elevation cut through the peak's azimuth,
  // which the pictures draw, and their -3 dB beamwidths (see BeamwidthDeg).
  PatternCut azimuthCut;
  PatternCut elevationCut;
  std::optional<double> azimuthBeamwidthDeg;
  std::optional<double> elevationBeamwidthDeg;
  // More than half of the directions below the horizon -999.99: a pattern over a ground, whose
  // take-off angle is the peak's elevation.
  bool overGround = false;
  // Free space only: the mean of the linear gain over the sphere (each 1-degree cell weighted by
  // its solid angle; -999.99 is no power, a text is left out), in dB: 0 for a lossless model,
  // below it for a model with losses. None when it cannot be computed.
  std::optional<double> averageGainDb;

  // The share of the power fed that is radiated: the average gain as a ratio, at most 1. Free
  // space only.
  std::optional<double> Efficiency() const;
};

// None when the values hold no gain at all.
std::optional<PatternFigures> FiguresOf(const PatternValues& values);

}  // namespace orvane
