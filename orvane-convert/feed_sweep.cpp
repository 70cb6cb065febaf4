/*
 * Reads a sweep's resonances and matched bands off its steps. ResonancesOf looks at each pair of
 * neighbouring steps and, where X changes sign, places the crossing with Share and Between.
 * MatchedBandsOf first computes each step's SWR with StandingWaveRatio, then gathers each run of
 * steps at or below the level and places the run's edges the same way.
 */
#include "orvane-convert/feed_sweep.h"

#include "conversion/feed_point.h"

namespace orvane {
namespace {

// Where a straight line through (from, a) and (to, b) reaches `value`, as a share of the way.
double Share(double a, double b, double value) {
  // Share 0 lies at a and share 1 at b.
  return (value - a) / (b - a);
}

double Between(double from, double to, double share) {
  return from + (to - from) * share;
}

}  // namespace

std::vector<Resonance> ResonancesOf(std::span<const FeedStep> steps) {
  std::vector<Resonance> found;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const FeedStep& step = steps[k];
    // A step exactly on X = 0 is a resonance by itself. X above 0 on the step before, or below 0
    // on the step after, tells that X is falling.
    if (step.reactance == 0) {
      const bool falling = (k > 0 && steps[k - 1].reactance > 0) ||
                           (k + 1 < steps.size() && steps[k + 1].reactance < 0);
      found.push_back({step.mhz, step.resistance, falling});
      continue;
    }
    if (k + 1 == steps.size()) break;
    const FeedStep& next = steps[k + 1];
    // A pair whose two X have one sign holds no crossing. A pair ending on a zero X is skipped
    // too, so that zero step is counted once, by itself.
    if (next.reactance == 0 || (step.reactance < 0) == (next.reactance < 0)) continue;
    const double share = Share(step.reactance, next.reactance, 0);
    // X of 30 at 14.0 MHz and -10 at 14.2 MHz give a share of 0.75 and 14.15 MHz, falling because
    // the first X is above 0.
    found.push_back({Between(step.mhz, next.mhz, share),
                     Between(step.resistance, next.resistance, share), step.reactance > 0});
  }
  return found;
}

std::optional<double> MatchedBand::WidthPercent() const {
  if (!lowMhz || !highMhz) return std::nullopt;
  const double centre = (*lowMhz + *highMhz) / 2;
  return (*highMhz - *lowMhz) / centre * 100;
}

std::vector<MatchedBand> MatchedBandsOf(std::span<const FeedStep> steps, double z0,
                                        double level) {
  std::vector<std::optional<double>> swr;
  swr.reserve(steps.size());
  for (const FeedStep& step : steps) {
    swr.push_back(StandingWaveRatio(step.resistance, step.reactance, z0));
  }
  const auto inside = [&](std::size_t k) { return swr[k] && *swr[k] <= level; };
  // The edge between step `in`, inside, and its neighbour `out`, outside.
  const auto edge = [&](std::size_t in, std::size_t out) {
    if (!swr[out]) return steps[in].mhz;
    // An SWR of 1.8 inside and 2.6 outside, with level 2, puts the edge a quarter of the way out.
    return Between(steps[in].mhz, steps[out].mhz, Share(*swr[in], *swr[out], level));
  };
  std::vector<MatchedBand> bands;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (!inside(k)) continue;
    MatchedBand band;
    if (k > 0) band.lowMhz = edge(k, k - 1);
    std::size_t last = k;
    while (last + 1 < steps.size() && inside(last + 1)) ++last;
    if (last + 1 < steps.size()) band.highMhz = edge(last, last + 1);
    bands.push_back(band);
    k = last;
  }
  return bands;
}

}  // namespace orvane
