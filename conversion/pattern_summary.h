#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/pattern_figures.h"

namespace orvane {

// "RESULT<TAB>PEAK<TAB>AZIMUTH<TAB>ELEVATION" and a line feed: the peak as written and the
// direction of the first line holding it. The three fields stay empty without a peak.
std::string SummaryLine(std::string_view result, const std::optional<PatternFigures>& figures);

}  // namespace orvane
