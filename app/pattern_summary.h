#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/value_table.h"

namespace orvane {

// The strongest direction of a result.
struct PatternPeak {
  std::string value;  // the slot's text as written, blanks trimmed
  std::int32_t azimuth = 0;
  std::int32_t elevation = 0;  // 90 - theta
};

// The largest value of slots 1 to 65,341, compared as decimal numbers with either mark, and the
// first slot in result order that holds it. A slot that is not a number is skipped; none when no
// slot is one.
std::optional<PatternPeak> FindPeak(const ValueTable& values);

// "RESULT<TAB>PEAK<TAB>AZIMUTH<TAB>ELEVATION" and a line feed; the three fields stay empty when
// there is no peak.
std::string SummaryLine(std::string_view result, const std::optional<PatternPeak>& peak);

}  // namespace orvane
