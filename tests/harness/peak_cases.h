#pragma once

#include <functional>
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
     [](int a, int e) { return a >= 40 && a <= 44 && e == 20; }, {42, 20.01}, {42, 20}},
    {"a tie in elevation", [](int a, int e) { return a == 200 && e >= -6 && e <= -2; },
     {200, -4}, {200, -4}},
    // 11 directions along elevation 24 from azimuth 10 to 20, 10 more down azimuth 10 to
    // elevation 14: on a flat map (11 x 15 + 10 x 10) / 21 and (11 x 24 + 10 x 18.5) / 21.
    {"an L-shape: inside its bend",
     [](int a, int e) { return (e == 24 && a >= 10 && a <= 20) || (a == 10 && e >= 14 && e <= 24); },
     {12.62, 21.38}, {13, 21}},
    {"a cap around the zenith: the zenith, at the first line's azimuth",
     [](int, int e) { return e >= 89; }, {0, 90}, {0, 90}},
    {"a cap around the nadir", [](int, int e) { return e <= -89; }, {0, -90}, {0, -90}},
    {"a tie across azimuth 360 and 0",
     [](int a, int e) { return (a >= 358 || a <= 2) && e == 5; }, {0, 5.0}, {0, 5}},
    {"a 2 x 2 tie: its centre", [](int a, int e) { return (a == 10 || a == 11) && (e == 20 || e == 21); },
     {10.5, 20.5}, {11, 21}},
    {"two separate plateaus of one value: the first one's",
     [](int a, int e) { return e == 0 && ((a >= 30 && a <= 32) || (a >= 300 && a <= 310)); },
     {31, 0}, {31, 0}},
    {"a ring around the horizon points nowhere: the first line's direction",
     [](int, int e) { return e == 0; }, {0, 0}, {0, 0}},
    {"a plateau spread over a hemisphere: the first line's direction",
     [](int a, int e) { return e >= -80 && e <= 80 && a >= 30 && a <= 210; }, {30, 80}, {30, 80}},
};
}

// The values of a case: 9.50 where it is tied, 1.00 everywhere else.
inline ResultText PeakCaseValues(const PeakCase& c) {
  return ResultTextOf(
      [&](int azimuth, int theta) { return std::string(c.tied(azimuth, 90 - theta) ? "9.50" : "1.00"); });
}

}  // namespace orvane::testing
