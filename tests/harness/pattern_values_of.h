#pragma once

#include <functional>
#include <string>

#include "conversion/result_text.h"
#include "conversion/value_table.h"

namespace orvane::testing {

// A result's values as a conversion leaves them: text(azimuth, theta) in the slot of each
// direction, azimuth 0 to 360 and theta 0 to 180, given the mark.
inline ResultText ResultTextOf(const std::function<std::string(int azimuth, int theta)>& text,
                               char mark = '.') {
  ResultText result;
  for (int azimuth = 0; azimuth <= 360; ++azimuth) {
    for (int theta = 0; theta <= 180; ++theta) {
      result.Store(ValueTable::SlotOf(azimuth, theta), text(azimuth, theta));
    }
  }
  result.Finish(mark);
  return result;
}

}  // namespace orvane::testing
