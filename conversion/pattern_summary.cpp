/*
 * Formats one tab-separated summary line from a result and its first peak.
 */
#include "conversion/pattern_summary.h"

namespace orvane {

std::string SummaryLine(std::string_view result, const std::optional<PatternFigures>& figures) {
  std::string line(result);
  line += '\t';
  if (figures) {
    line += figures->peakText + '\t' + std::to_string(figures->firstPeak.azimuth) + '\t' +
            std::to_string(figures->firstPeak.elevation);
  } else {
    // With the tab already added, these leave three empty fields.
    line += "\t\t";
  }
  return line + '\n';
}

}  // namespace orvane
