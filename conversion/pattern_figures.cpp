/*
 * Derives PatternFigures from PatternValues: the peak's value, text and directions, the
 * front-to-back ratio, the two cuts through the whole-degree peak with their beamwidths, and in
 * free space the sphere-averaged gain from which Efficiency follows. Whether the pattern lies over
 * a ground, judged from the -999.99 count below the horizon, picks both the back direction and
 * whether the average is computed.
 */
#include "conversion/pattern_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "conversion/peak_direction.h"

namespace orvane {
namespace {

std::optional<double> Finite(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Relative to the peak, so that no value a table can hold overflows.
std::optional<double> AverageGainDb(const PatternValues& values, double peakDbi) {
  const double power =
      Sphere::PowerIntegral(values.Slots(), RelativePower(peakDbi, values.inHundredths()));
  // Dividing the solid-angle integral by 4π gives the mean relative power, and adding peakDbi back
  // undoes the scaling: a uniform pattern gives the peak itself. Zero power gives minus infinity,
  // which Finite drops.
  return Finite(peakDbi + 10.0 * std::log10(power / (4 * std::numbers::pi)));
}

}  // namespace

std::optional<double> PatternFigures::Efficiency() const {
  if (!averageGainDb) return std::nullopt;
  // Clamped so the share never exceeds 1; -3 dB gives about 0.501.
  if (*averageGainDb >= 0) return 1.0;
  return std::pow(10.0, *averageGainDb / 10.0);
}

std::optional<PatternFigures> FiguresOf(const PatternValues& values) {
  const std::optional<std::size_t> firstSlot = values.firstPeakSlot();
  if (!firstSlot) return std::nullopt;
  std::optional<PatternFigures> figures(std::in_place);
  figures->peakDbi = values.Slots()[*firstSlot];
  figures->peakText = values.firstPeakText();
  figures->firstPeak = Sphere::DirectionOf(*firstSlot);
  figures->peak = PeakDirection(values);
  const WholeDirection peak = NearestWholeDegrees(figures->peak);
  figures->wholePeak = peak;
  // Doubling the count avoids integer division when comparing against half.
  figures->overGround = values.noValuesBelowHorizon() * 2 > Sphere::kDirectionsBelowHorizon;

  figures->back =
      figures->overGround ? BackDirection::kOppositeAzimuth : BackDirection::kStraightBehind;
  // A peak at azimuth 30, elevation 20 has its back at (210, 20) over a ground and (210, -20) in
  // free space.
  const std::int32_t backElevation =
      figures->back == BackDirection::kOppositeAzimuth ? peak.elevation : -peak.elevation;
  if (const std::optional<double> back = values.At({(peak.azimuth + 180) % 360, backElevation})) {
    // A back with no power makes the difference +infinity, which Finite turns into none.
    figures->frontToBackDb = Finite(figures->peakDbi - *back);
  }
  figures->azimuthCut = AzimuthCut(values, peak.elevation);
  figures->elevationCut = ElevationCut(values, peak.azimuth);
  figures->azimuthBeamwidthDeg = BeamwidthDeg(figures->azimuthCut, peak.azimuth);
  // The peak lies at plot angle `elevation` (mod 360) of the cut through its own azimuth.
  figures->elevationBeamwidthDeg = BeamwidthDeg(figures->elevationCut, peak.elevation);
  if (!figures->overGround) figures->averageGainDb = AverageGainDb(values, figures->peakDbi);
  return figures;
}

}  // namespace orvane
