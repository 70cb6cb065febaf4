#pragma once

#include <cstdint>

namespace orvane {

// Values written with two decimals tie over a broad lobe's top: a peak's direction is reported at
// the middle of the run of directions that hold its value, so that a lobe aimed at a direction is
// found there rather than at the first of the tied ones.

// The run of steps around one that hold the same value: how many follow it, how many precede it.
struct TiedRun {
  std::int32_t after = 0;
  std::int32_t before = 0;

  // The run's middle, in steps from the one it was found around; half steps for an even run.
  double Middle() const { return (after - before) / 2.0; }
};

// The run around step `at` of the steps holding `value` (valueAt(k) for any step k the bounds let
// it reach, wrapping if the caller's line does), counted up to `mostAfter` steps after `at` and
// `mostBefore` before it.
template <typename ValueAt>
TiedRun TiedRunAround(ValueAt valueAt, std::int32_t at, double value, std::int32_t mostAfter,
                      std::int32_t mostBefore) {
  TiedRun run;
  while (run.after < mostAfter && valueAt(at + run.after + 1) == value) ++run.after;
  while (run.before < mostBefore && valueAt(at - run.before - 1) == value) ++run.before;
  return run;
}

}  // namespace orvane
