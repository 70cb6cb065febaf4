#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness/ff_table.h"

namespace orvane::testing {

// The --summary line of the result of a far-field table for the wanted mark, worked out from the
// table's lines: the largest field of characters 26 to 35 (every one a number here), and the
// first direction in result order (azimuth-major, theta 0 to 180) that holds it.
inline std::string ExpectedSummary(const std::string& result, const std::vector<std::string>& table,
                                   char mark) {
  double peak = 0;
  std::string peakText;
  int peakAzimuth = 0;
  int peakTheta = 0;
  for (int azimuth = 0; azimuth <= 360; ++azimuth) {
    for (int theta = 0; theta <= 180; ++theta) {
      std::string field = TotField(table.at(DataFileLine(theta, azimuth) - 1));
      field.erase(0, field.find_first_not_of(' '));
      field.erase(field.find_last_not_of(' ') + 1);
      std::ranges::replace(field, ',', '.');
      const double value = std::strtod(field.c_str(), nullptr);
      if (!peakText.empty() && value <= peak) continue;
      peak = value;
      std::ranges::replace(field, '.', mark);
      peakText = field;
      peakAzimuth = azimuth;
      peakTheta = theta;
    }
  }
  return result + '\t' + peakText + '\t' + std::to_string(peakAzimuth) + '\t' +
         std::to_string(90 - peakTheta) + '\n';
}

}  // namespace orvane::testing
