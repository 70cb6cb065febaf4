#include "conversion/pattern_figures.h"

#include <cmath>
#include <numbers>

#include "conversion/pattern_cuts.h"

namespace orvane {
namespace {

// 10^(dB / 10) = exp(dB * ln 10 / 10): the same power, several times faster than pow.
constexpr double kPowerExponentPerDb = std::numbers::ln10 / 10.0;

bool AnyValueBelowHorizon(const GainGrid& grid) {
  for (std::int32_t azimuth = 0; azimuth < GainGrid::kAzimuths; ++azimuth) {
    for (std::int32_t elevation = -90; elevation < 0; ++elevation) {
      if (grid.At(azimuth, elevation)) return true;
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

// How many steps of `step` beyond `from` still hold `peak`, at most `most`.
template <typename GainAt>
std::int32_t TiedSteps(GainAt gainAt, std::int32_t from, std::int32_t step, double peak,
                       std::int32_t most) {
  std::int32_t steps = 0;
  while (steps < most && gainAt(from + step * (steps + 1)) == peak) ++steps;
  return steps;
}

// Values written with two decimals tie over a broad lobe's top: the peak's direction is the
// middle of the tied azimuths at its elevation, then of the tied elevations at that azimuth,
// so that a lobe aimed at a direction is reported there rather than at the first tied one.
void CentreOnTies(const GainGrid& grid, PatternFigures& figures) {
  const double peak = figures.peakDbi;
  const std::int32_t elevation = figures.peakElevation;
  const auto atAzimuth = [&](std::int32_t azimuth) {
    return grid.At(((azimuth % 360) + 360) % 360, elevation);
  };
  const std::int32_t first = figures.peakAzimuth % 360;
  const std::int32_t ahead = TiedSteps(atAzimuth, first, 1, peak, 359);
  if (ahead < 359) {
    const std::int32_t behind = TiedSteps(atAzimuth, first, -1, peak, 359 - ahead);
    figures.peakAzimuth = (first + (ahead - behind) / 2 + 360) % 360;
  }
  const auto atElevation = [&](std::int32_t e) { return grid.At(figures.peakAzimuth, e); };
  const std::int32_t up = TiedSteps(atElevation, elevation, 1, peak, 90 - elevation);
  const std::int32_t down = TiedSteps(atElevation, elevation, -1, peak, elevation + 90);
  figures.peakElevation = elevation + (up - down) / 2;
}

}  // namespace

std::optional<PatternFigures> FiguresOf(const GainGrid& grid) {
  std::optional<PatternFigures> figures;
  for (std::int32_t azimuth = 0; azimuth < GainGrid::kAzimuths; ++azimuth) {
    for (std::int32_t elevation = 90; elevation >= -90; --elevation) {
      const std::optional<double> gain = grid.At(azimuth, elevation);
      if (gain && (!figures || *gain > figures->peakDbi)) {
        figures.emplace();
        figures->peakDbi = *gain;
        figures->peakAzimuth = azimuth;
        figures->peakElevation = elevation;
      }
    }
  }
  if (!figures) return figures;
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
