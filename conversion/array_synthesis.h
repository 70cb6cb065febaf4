#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "conversion/antenna_temperature.h"
#include "conversion/result_text.h"

// An array of identical bays, equally oriented and fed in phase with equal power, made from one
// bay's full-sphere pattern: the bay's gain times the array factor's |AF|^2. Coupling between the
// bays is left out.
namespace orvane {

// ROWS one above the other, COLUMNS side by side: at most 4 x 4.
struct ArrayLayout {
  int rows = 1;
  int columns = 1;
};
inline constexpr int kMostBaysPerAxis = 4;
// The 1-degree grid resolves beams down to about 5 degrees: an array this many wavelengths across
// (centre to centre of its outer bays) on an axis.
inline constexpr double kWidestArrayWavelengths = 10;

// Centre to centre, in wavelengths; an axis the layout does not use is ignored.
struct ArraySpacing {
  double vertical = 0;
  double horizontal = 0;
};

// Whether the layout fits kWidestArrayWavelengths on both axes at that spacing.
bool FitsTheGrid(const ArrayLayout& layout, const ArraySpacing& spacing);

// The bay's pattern ready to be stacked: each direction's place in the plane square to its peak.
// The bays stand in that plane, COLUMNS along its horizontal, ROWS one above the other tilted
// with the beam; for a bay aimed at a pole the rows run along the peak's azimuth.
class BayPattern {
 public:
  // The reason when the pattern cannot be stacked: over a ground (each bay's reflection
  // differs), without a gain, or with a value that is not a number.
  static std::variant<BayPattern, std::string> Of(const AnalysedPattern& bay);

  // The array's gain per slot (see Sphere) in dBi, minus infinity for no power: scaled so that
  // its average over the sphere is the bay's.
  std::vector<double> ArrayGains(const ArrayLayout& layout, const ArraySpacing& spacing) const;

  const AnalysedPattern& bay() const { return *bay_; }

 private:
  friend class ArrayMerit;
  BayPattern() = default;
  const AnalysedPattern* bay_ = nullptr;
  std::vector<double> vertical_;    // per slot, the direction's cosine to the rows' axis
  std::vector<double> horizontal_;  // and to the columns' axis
};

// |sum of count unit phasors advancing by phase radians|^2: count^2 at phase 0.
double ArrayFactorPower(int count, double phase);

// The array's values as a result: two decimals, -999.99 for no power, the wanted mark.
ResultText ArrayResultText(const std::vector<double>& gains, char mark);

// What the array's G/T at one elevation is made of, as --gt takes it.
struct MeritSurroundings {
  NoiseSurroundings noise;
  double receiverKelvin = 0;
  double physicalKelvin = 0;
  double elevation = 0;  // of the peak, degrees
};

// G/T of the arrays of one bay at one elevation, for many spacings: the bay's cells' weights and
// sky shares taken once. The array's peak is the bay's peak direction's, the efficiency the bay's.
class ArrayMerit {
 public:
  // The bay must stack (see BayPattern::Of) and give an antenna temperature.
  ArrayMerit(const BayPattern& bay, const GainSphere& baySphere, const ArrayLayout& layout,
             const MeritSurroundings& surroundings);

  // G/T in dB/K at that spacing, in wavelengths.
  double At(const ArraySpacing& spacing) const;

  // The spacing of the highest G/T on a grid of `step` wavelengths from half a wavelength up to
  // 5 (less where the array would be wider than kWidestArrayWavelengths) on each axis the layout
  // uses; a 1 x 1 layout gives 0, 0.
  ArraySpacing Best(double step) const;

 private:
  struct Cell {
    double weight;    // linear gain relative to the peak times solid angle
    double skyShare;  // of the cell above the turned horizon
    double vertical;  // cosine to the rows' axis
    double horizontal;
  };
  struct Sums {
    double weight = 0;
    double sky = 0;
    double peak = 0;
  };
  // The sums with the rows' factor at vertical spacing and the columns' at every horizontal one
  // of `horizontals`, the cells binned by their cosine to the columns' axis.
  void RowSums(double vertical, const std::vector<double>& horizontals,
               std::vector<Sums>& sums) const;
  double MeritOf(const Sums& sums) const;
  double SearchAxisTop(int count) const;

  ArrayLayout layout_;
  MeritSurroundings surroundings_;
  std::vector<Cell> cells_;
  std::vector<Cell> beam_;  // the cells within 3 dB of the peak, where the array's peak lies
  double bayWeight_ = 0;
  double peakDbi_ = 0;
  double efficiency_ = 1;
  double lossKelvin_ = 0;
};

}  // namespace orvane
