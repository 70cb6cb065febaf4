#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "conversion/peak_direction.h"
#include "conversion/result_text.h"
#include "tests/harness/pattern_values_of.h"

// Patterns whose peak value is tied over several directions, with where the peak points.
namespace orvane::testing {

struct PeakCase {
  std::string what;
  // Whether the direction (azimuth 0 to 360, elevation) holds the peak, 9.50; all others 1.00.
  std::function<bool(int azimuth, int elevation)> tied;
  Direction exact;  // within a tenth of a degree
  WholeDirection whole;
};
inline std::vector<PeakCase> PeakCases() {
  return {
      {"a single peak", [](int a, int e) { return a == 123 && e == -17; }, {123, -17}, {123, -17}},
      {"a tie in azimuth: its middle, a hair above the elevation as the ring curves",
       [](int a, int e) { return a >= 40 && a <= 44 && e == 20; },
       {42, 20.01},
       {42, 20}},
      {"a tie in elevation",
       [](int a, int e) { return a == 200 && e >= -6 && e <= -2; },
       {200, -4},
       {200, -4}},
      // 11 directions along elevation 24 from azimuth 10 to 20, 10 more down azimuth 10 to
      // elevation 14: their mean, inside the bend, holds no peak; the first line is azimuth 10,
      // elevation 24, and the run down azimuth 10 reaches 14.
      {"an L-shape: the middle of the run down the first line's azimuth, not inside its bend",
       [](int a, int e) {
         return (e == 24 && a >= 10 && a <= 20) || (a == 10 && e >= 14 && e <= 24);
       },
       {10, 19},
       {10, 19}},
      {"a cap around the zenith: the zenith, at the first line's azimuth",
       [](int, int e) { return e >= 89; },
       {0, 90},
       {0, 90}},
      {"a cap around the nadir", [](int, int e) { return e <= -89; }, {0, -90}, {0, -90}},
      {"a tie across azimuth 360 and 0",
       [](int a, int e) { return (a >= 358 || a <= 2) && e == 5; },
       {0, 5.0},
       {0, 5}},
      {"a 2 x 2 tie: its centre",
       [](int a, int e) { return (a == 10 || a == 11) && (e == 20 || e == 21); },
       {10.5, 20.5},
       {11, 21}},
      {"two separate plateaus of one value: the first one's",
       [](int a, int e) { return e == 0 && ((a >= 30 && a <= 32) || (a >= 300 && a <= 310)); },
       {31, 0},
       {31, 0}},
      {"a ring around the horizon points nowhere: the first line's direction",
       [](int, int e) { return e == 0; },
       {0, 0},
       {0, 0}},
      {"a plateau spread over a hemisphere points nowhere: the middle of the first azimuth's run",
       [](int a, int e) { return e >= -80 && e <= 80 && a >= 30 && a <= 210; },
       {30, 0},
       {30, 0}},
      {"a band around the horizon: the horizon, not its first line's elevation 2",
       [](int, int e) { return e >= -2 && e <= 2; },
       {0, 0},
       {0, 0}},
      {"a cone around the zenith: its own elevation, not the null on its axis",
       [](int, int e) { return e == 47; },
       {0, 47},
       {0, 47}},
      // Directions 38.8 to 41.2 degrees off the axis (azimuth 90, elevation 0) of a horizontal
      // wire: first met at azimuth 49, where cos(e) sin(49) >= cos(41.2) holds for e of -4 to 4.
      {"a cone around a wire's horizontal axis: beside the axis, not on it",
       [](int a, int e) {
         constexpr double kDegree = std::numbers::pi / 180;
         const double off = std::acos(std::cos(e * kDegree) * std::sin(a * kDegree)) / kDegree;
         return std::abs(off - 40) <= 1.2;
       },
       {49, 0},
       {49, 0}},
      {"two opposite points: the first, not their mean",
       [](int a, int e) { return (a == 100 || a == 280) && e == 0; },
       {100, 0},
       {100, 0}},
      {"a ring of ties at elevations 85 to 88: the middle of the run, a half toward the zenith",
       [](int, int e) { return e >= 85 && e <= 88; },
       {0, 86.5},
       {0, 87}},
  };
}

// The values of a case: 9.50 where it is tied, 1.00 everywhere else.
inline ResultText PeakCaseValues(const PeakCase& c) {
  return ResultTextOf([&](int azimuth, int theta) {
    return std::string(c.tied(azimuth, 90 - theta) ? "9.50" : "1.00");
  });
}

}  // namespace orvane::testing
