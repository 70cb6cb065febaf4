#include "conversion/pattern_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "conversion/pattern_cuts.h"
#include "conversion/sphere_cells.h"

namespace orvane {
namespace {

// 10^(dB / 10) = exp(dB * ln 10 / 10): the same power, several times faster than pow.
constexpr double kPowerExponentPerDb = std::numbers::ln10 / 10.0;

bool EveryValueBelowHorizonIsNone(const PatternValues& values) {
  const std::span<const double> slots = values.Slots();
  for (std::size_t ring = 0; ring < slots.size(); ring += PatternValues::kThetas) {
    // Elevations -1 to -90 of each azimuth.
    for (std::size_t slot = ring + 91; slot < ring + PatternValues::kThetas; ++slot) {
      if (values.GapAt(slot) != PatternValues::Gap::kNoValue) return false;
    }
  }
  return true;
}

// Azimuth 360 repeats azimuth 0 and is left out.
double AverageGainDb(const PatternValues& values) {
  const SphereCells& cells = SphereCells::Get();
  const std::span<const double> slots = values.Slots();
  double power = 0;
  for (std::int32_t azimuth = 0; azimuth < PatternValues::kAzimuths - 1; ++azimuth) {
    for (std::int32_t theta = 0; theta < PatternValues::kThetas; ++theta) {
      const double gain = slots[static_cast<std::size_t>(azimuth * PatternValues::kThetas + theta)];
      // -999.99 (minus infinity) is no power; a text is left out likewise.
      if (!std::isnan(gain)) power += cells.solidAngle[theta] * std::exp(gain * kPowerExponentPerDb);
    }
  }
  return 10.0 * std::log10(power / (4 * std::numbers::pi));
}

}  // namespace

std::optional<double> PatternFigures::Efficiency() const {
  if (!averageGainDb) return std::nullopt;
  return std::min(1.0, std::pow(10.0, *averageGainDb / 10.0));
}

std::optional<PatternFigures> FiguresOf(const PatternValues& values) {
  const std::optional<std::size_t> firstSlot = values.firstPeakSlot();
  if (!firstSlot) return std::nullopt;
  std::optional<PatternFigures> figures(std::in_place);
  figures->peakDbi = values.Slots()[*firstSlot];
  figures->peakText = values.firstPeakText();
  figures->firstPeak = {static_cast<std::int32_t>(*firstSlot / PatternValues::kThetas),
                        90 - static_cast<std::int32_t>(*firstSlot % PatternValues::kThetas)};
  figures->peak = PeakDirection(values);
  const WholeDirection peak = NearestWholeDegrees(figures->peak);
  figures->wholePeak = peak;
  figures->overGround = EveryValueBelowHorizonIsNone(values);

  figures->back = figures->overGround ? BackDirection::kOppositeAzimuth
                                      : BackDirection::kStraightBehind;
  const std::int32_t backElevation =
      figures->back == BackDirection::kOppositeAzimuth ? peak.elevation : -peak.elevation;
  if (const std::optional<double> back = values.At((peak.azimuth + 180) % 360, backElevation)) {
    figures->frontToBackDb = figures->peakDbi - *back;
  }
  figures->azimuthBeamwidthDeg =
      BeamwidthDeg(AzimuthCut(values, peak.elevation), peak.azimuth);
  // The peak lies at plot angle `elevation` (mod 360) of the cut through its own azimuth.
  figures->elevationBeamwidthDeg =
      BeamwidthDeg(ElevationCut(values, peak.azimuth), peak.elevation);
  if (!figures->overGround) figures->averageGainDb = AverageGainDb(values);
  return figures;
}

}  // namespace orvane
