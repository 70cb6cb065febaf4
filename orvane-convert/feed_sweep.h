#pragma once

#include <optional>
#include <span>
#include <vector>

// What a sweep tells of one feed point: where it is resonant and where it is matched. Both are
// read between the steps by straight lines, as the sweep charts of the modelling programs read
// them, so that a figure falls between two steps rather than on the nearer one.
namespace orvane {

// The feed point's impedance at one step of a sweep.
struct FeedStep {
  double mhz = 0;
  double resistance = 0;  // ohms
  double reactance = 0;   // ohms
};

// Where X crosses 0.
struct Resonance {
  double mhz = 0;
  double resistance = 0;  // ohms, taken between the steps as the frequency is
  // X falls through 0: a parallel (anti-) resonance, where R is high.
  bool antiResonance = false;
};

// Every step pair whose X changes sign (and every step whose X is 0), in the order of frequency:
// the frequency taken linearly in X between the two steps, R the same way. Steps in the order of
// frequency.
std::vector<Resonance> ResonancesOf(std::span<const FeedStep> steps);

// A run of steps whose SWR is at most a level.
struct MatchedBand {
  std::optional<double> lowMhz;   // none: the band runs off the sweep's start ("below")
  std::optional<double> highMhz;  // none: it runs off the sweep's end ("above")

  // Its width in per cent of its centre, the mean of its edges; none when it runs off an end.
  std::optional<double> WidthPercent() const;
};

// Every band where the SWR against z0 is at most `level`: the SWR computed at each step from R and
// X, each edge taken linearly between the step inside and the step outside. A step whose R is 0 or
// below (no SWR) is outside; an edge beside one lies on the step inside.
std::vector<MatchedBand> MatchedBandsOf(std::span<const FeedStep> steps, double z0, double level);

}  // namespace orvane
