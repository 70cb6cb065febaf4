#include "conversion/pattern_figures.h"

#include <cmath>
#include <numbers>
#include <span>

#include "conversion/pattern_cuts.h"
#include "conversion/tied_run.h"

namespace orvane {
namespace {

// 10^(dB / 10) = exp(dB * ln 10 / 10): the same power, several times faster than pow.
constexpr double kPowerExponentPerDb = std::numbers::ln10 / 10.0;

bool AnyValueBelowHorizon(const GainGrid& grid) {
  const std::span<const double> slots = grid.Slots();
  for (std::size_t ring = 0; ring < slots.size(); ring += GainGrid::kThetas) {
    // Elevations -1 to -90 of each azimuth.
    for (std::size_t slot = ring + 91; slot < ring + GainGrid::kThetas; ++slot) {
      if (!std::isnan(slots[slot])) return true;
    }
  }
  return false;
}

// Azimuth 360 repeats azimuth 0 and is left out.
double AverageGainDb(const GainGrid& grid) {
  double power = 0;
  double weights = 0;
  for (std::int32_t elevation = -90; elevation <= 90; ++elevation) {
    const double weight = std::cos(elevation * std::numbers::pi / 180.0);
    double ring = 0;
    for (std::int32_t azimuth = 0; azimuth < GainGrid::kAzimuths - 1; ++azimuth) {
      if (const std::optional<double> gain = grid.At(azimuth, elevation)) {
        ring += std::exp(*gain * kPowerExponentPerDb);
      }
    }
    power += weight * ring;
    weights += weight * (GainGrid::kAzimuths - 1);
  }
  return 10.0 * std::log10(power / weights);
}

// The peak's direction: the middle of the tied azimuths at its elevation, then of the tied
// elevations at that azimuth. A whole ring of ties keeps the first azimuth.
void CentreOnTies(const GainGrid& grid, PatternFigures& figures) {
  const double peak = figures.peakDbi;
  const std::int32_t elevation = figures.peakElevation;
  const auto atAzimuth = [&](std::int32_t azimuth) {
    return grid.At(((azimuth % 360) + 360) % 360, elevation);
  };
  const std::int32_t first = figures.peakAzimuth % 360;
  const TiedRun azimuths = TiedRunAround(atAzimuth, first, peak, 359, 359);
  if (azimuths.after < 359) {
    // Whole degrees: the middle of an even run rounded towards the first azimuth.
    figures.peakAzimuth = (first + static_cast<std::int32_t>(azimuths.Middle()) + 360) % 360;
  }
  const auto atElevation = [&](std::int32_t e) { return grid.At(figures.peakAzimuth, e); };
  const TiedRun elevations =
      TiedRunAround(atElevation, elevation, peak, 90 - elevation, elevation + 90);
  figures.peakElevation = elevation + static_cast<std::int32_t>(elevations.Middle());
}

}  // namespace

std::optional<PatternFigures> FiguresOf(const GainGrid& grid) {
  const std::optional<std::size_t> peakSlot = grid.PeakSlot();
  if (!peakSlot) return std::nullopt;
  std::optional<PatternFigures> figures(std::in_place);
  figures->peakDbi = grid.Slots()[*peakSlot];
  figures->peakAzimuth = static_cast<std::int32_t>(*peakSlot / GainGrid::kThetas);
  figures->peakElevation = 90 - static_cast<std::int32_t>(*peakSlot % GainGrid::kThetas);
  CentreOnTies(grid, *figures);

  const std::int32_t azimuth = figures->peakAzimuth % 360;
  if (const std::optional<double> back = grid.At((azimuth + 180) % 360, figures->peakElevation)) {
    figures->frontToBackDb = figures->peakDbi - *back;
  }
  figures->azimuthBeamwidthDeg = BeamwidthDeg(AzimuthCut(grid, figures->peakElevation), azimuth);
  // The peak lies at plot angle `elevation` (mod 360) of the cut through its own azimuth.
  figures->elevationBeamwidthDeg =
      BeamwidthDeg(ElevationCut(grid, azimuth), figures->peakElevation);
  figures->overGround = !AnyValueBelowHorizon(grid);
  if (!figures->overGround) figures->averageGainDb = AverageGainDb(grid);
  return figures;
}

}  // namespace orvane
