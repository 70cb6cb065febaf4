#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The strongest direction of a result.
struct PatternPeak {
  std::string value;  // the slot's text as written, blanks trimmed
  std::int32_t azimuth = 0;
  std::int32_t elevation = 0;  // 90 - theta
};

// The largest value of a result file's bytes (lines ending in CR LF, line k holding slot k =
// azimuth * 181 + theta + 1), compared as decimal numbers with either mark, and the first line
// that holds it. A line that is not a number is skipped; none when no line is one.
std::optional<PatternPeak> FindPeak(std::string_view result);

// "RESULT<TAB>PEAK<TAB>AZIMUTH<TAB>ELEVATION" and a line feed; the three fields stay empty when
// there is no peak.
std::string SummaryLine(std::string_view result, const std::optional<PatternPeak>& peak);

}  // namespace orvane
