#include "conversion/pattern_summary.h"

#include "conversion/decimal_value.h"

namespace orvane {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<PatternPeak> FindPeak(std::string_view result) {
  constexpr std::string_view kLineEnd = "\r\n";
  std::optional<double> best;
  std::string_view bestText;
  std::int32_t bestLine = 0;
  std::int32_t lineNumber = 0;
  while (!result.empty()) {
    const std::size_t end = result.find(kLineEnd);
    const std::string_view text = TrimBlanks(result.substr(0, end));
    result.remove_prefix(end == std::string_view::npos ? result.size() : end + kLineEnd.size());
    ++lineNumber;
    const auto value = DecimalValue(text);
    if (value && (!best || *value > *best)) {
      best = value;
      bestText = text;
      bestLine = lineNumber;
    }
  }
  if (!best) return std::nullopt;
  const std::int32_t theta = (bestLine - 1) % 181;
  return PatternPeak{std::string(bestText), (bestLine - 1) / 181, 90 - theta};
}

std::string SummaryLine(std::string_view result, const std::optional<PatternPeak>& peak) {
  std::string line(result);
  line += '\t';
  if (peak) {
    line +=
        peak->value + '\t' + std::to_string(peak->azimuth) + '\t' + std::to_string(peak->elevation);
  } else {
    line += "\t\t";
  }
  return line + '\n';
}

}  // namespace orvane
