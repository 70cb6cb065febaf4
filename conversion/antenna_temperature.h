#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The noise temperature an antenna picks up from the sky and the ground through all its lobes,
// from the full-sphere pattern of a result.
namespace orvane {

// Brightness temperatures of the antenna's surroundings, in kelvin.
struct NoiseSurroundings {
  double sky = 0;    // every direction above the horizon
  double earth = 0;  // every direction below it; exactly on it, the mean of the two
};

// A result's pattern as weights on the sphere: the linear gain of each 1-degree direction times
// the solid angle of its cell. Cells span half a degree on each side of their direction; those of
// theta 0 and 180 are the polar caps shared by their 360 azimuths; azimuth 360 repeats azimuth 0
// and is left out.
class GainSphere {
 public:
  // Reads a result as written (line k holding slot k = azimuth * 181 + theta + 1, lines ending
  // in CR LF, either decimal mark). The reason, when a value is not a number or the result is not
  // a full sphere (a pattern over ground: every direction below the horizon -999.99).
  static std::variant<GainSphere, std::string> Read(std::string_view result);

  // The peak value as written, blanks trimmed, and as a number.
  const std::string& peakText() const { return peakText_; }
  double peakDbi() const { return peakDbi_; }
  // The peak's direction in degrees. Values are rounded, so a broad beam's peak value is held by
  // a run of neighbouring directions: the direction is the middle of the run in elevation down
  // the first line holding it (in result order), and of the run in azimuth at that line's theta.
  double peakAzimuth() const { return peakAzimuth_; }
  double peakElevation() const { return peakElevation_; }

  // The gain-weighted mean temperature over the sphere with the pattern turned so that its peak
  // points at elevation degrees (-90 to 90) in the vertical plane of the peak's azimuth: a
  // rotation about the horizontal axis across that plane.
  double AntennaTemperature(double elevation, const NoiseSurroundings& surroundings) const;

 private:
  GainSphere() = default;

  // For each azimuth from 0 to 359, the sums of the weights of thetas below 0 to 181: the cells
  // of thetas first to last weigh sums_[azimuth * 182 + last + 1] - sums_[azimuth * 182 + first].
  std::vector<double> sums_;
  std::string peakText_;
  double peakDbi_ = 0;
  double peakAzimuth_ = 0;
  double peakElevation_ = 0;
};

// G/T in dB/K: gain over the system temperature, the antenna's plus the receiver's.
double FigureOfMerit(double gainDbi, double antennaKelvin, double receiverKelvin);

}  // namespace orvane
