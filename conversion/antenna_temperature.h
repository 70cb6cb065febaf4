#pragma once

#include <string>
#include <variant>
#include <vector>

#include "conversion/analysed_pattern.h"

// The noise temperature an antenna picks up from the sky and the ground through all its lobes,
// from the full-sphere pattern of a result.
namespace orvane {

// Brightness temperatures of the antenna's surroundings, in kelvin.
struct NoiseSurroundings {
  double sky = 0;    // every direction above the horizon
  double earth = 0;  // every direction below it
};

// A result's pattern as weights on the sphere: the linear gain of each 1-degree direction times
// the solid angle of its cell (see Sphere); -999.99 weighs nothing.
class GainSphere {
 public:
  // The reason, when a value is not a number or the pattern is over a ground (see
  // PatternFigures::overGround).
  static std::variant<GainSphere, std::string> Of(const AnalysedPattern& pattern);

  // The peak's direction (see PeakDirection), in degrees.
  double peakAzimuth() const { return peakAzimuth_; }
  double peakElevation() const { return peakElevation_; }
  // The share of the power fed that is radiated (see AnalysedPattern::Efficiency).
  double efficiency() const { return efficiency_; }

  // The gain-weighted mean temperature over the sphere with the pattern turned so that its peak
  // points at elevation degrees (-90 to 90) in the vertical plane of the peak's azimuth: a
  // rotation about the horizontal axis across that plane. A cell that the horizon crosses counts
  // as sky and as ground by the shares of its solid angle on either side, its gain constant over
  // it, so that the temperature moves smoothly with the elevation.
  double AntennaTemperature(double elevation, const NoiseSurroundings& surroundings) const;

  // For each slot of azimuths 0 to 359 (see Sphere), the share of its cell above the horizon with
  // the pattern turned as AntennaTemperature turns it: what an array made of this pattern sees.
  std::vector<double> SkyShares(double elevation) const;

 private:
  GainSphere() = default;

  // Calls visit(azimuth, firstTheta, lastTheta, shareAbove) for runs of cells of one azimuth that
  // share a share of their solid angle above the turned horizon (1 or 0 for a whole run).
  template <typename Visit>
  void ForEachShare(double elevation, Visit&& visit) const;

  // For each azimuth from 0 to 359, the sums of the weights of thetas below 0 to 181: the cells
  // of thetas first to last weigh sums_[azimuth * 182 + last + 1] - sums_[azimuth * 182 + first].
  std::vector<double> sums_;
  double peakAzimuth_ = 0;
  double peakElevation_ = 0;
  double efficiency_ = 1;
};

// The noise the antenna's own losses add: (1 - efficiency) times their physical temperature.
double LossTemperature(double efficiency, double physicalKelvin);

// G/T in dB/K: gain over the system temperature at the receiver's input, where the antenna
// temperature arrives reduced by the efficiency, the losses add theirs, and the receiver its own.
double FigureOfMerit(double gainDbi, double antennaKelvin, double efficiency, double lossKelvin,
                     double receiverKelvin);

}  // namespace orvane
