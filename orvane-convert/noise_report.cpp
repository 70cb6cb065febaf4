/*
 * Builds the --gt report of one result: antenna temperature, G/T and loss temperature at each
 * elevation asked, as figures and as tab-separated lines.
 */
#include "orvane-convert/noise_report.h"

#include <algorithm>
#include <charconv>
#include <variant>

#include "conversion/antenna_temperature.h"
#include "orvane-convert/quoted_name.h"
#include "support/fixed_decimals.h"

namespace orvane {
namespace {

// The shortest text that reads back as the same number: 10, 7.5, -2.25.
std::string Shortest(double value) {
  char buffer[32];
  // to_chars without a format gives the shortest round-trip form, so 7.5 prints as 7.5 rather than
  // 7.500000.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

NoiseReport NoiseReportOf(std::string_view name, const AnalysedPattern& pattern,
                          const NoiseOptions& options) {
  const std::string shownName = QuotedName(name);
  std::variant<GainSphere, std::string> sphereOf = GainSphere::Of(pattern);
  // When no gain sphere can be made from the pattern, the report has no lines and carries the
  // reason as a kNoAntennaTemperature refusal.
  if (auto* reason = std::get_if<std::string>(&sphereOf)) {
    return {{},
            BatchFailure{kNoAntennaTemperature,
                         "no antenna temperature for the result " + shownName + ": " + *reason}};
  }
  const GainSphere& sphere = std::get<GainSphere>(sphereOf);
  const PatternFigures& figures = *pattern.figures;
  // The peak as written, but with a dot.
  std::string gain = figures.peakText;
  // Keeps the gain column in dot notation like the other columns, whatever the result's mark.
  std::ranges::replace(gain, ',', '.');
  const double efficiency = sphere.efficiency();
  // Loss depends only on efficiency and the physical temperature, so it is computed once and
  // repeated on every line.
  const double loss = LossTemperature(efficiency, options.physical);
  const std::string lossText = FixedDecimals(loss, 2);
  const NoiseSurroundings surroundings{options.sky, options.earth};
  NoiseReport report;
  report.lossKelvin = loss;
  // One figure and one line per elevation, in the order given; with no elevations the report is
  // empty but not refused.
  for (const double elevation : options.elevations) {
    const double kelvin = sphere.AntennaTemperature(elevation, surroundings);
    const double merit =
        FigureOfMerit(figures.peakDbi, kelvin, efficiency, loss, options.receiver);
    report.elevations.push_back({elevation, kelvin, merit});
    report.lines += shownName + '\t' + Shortest(elevation) + '\t' + FixedDecimals(kelvin, 2) +
                    '\t' + gain + '\t' + FixedDecimals(merit, 2) + '\t' + lossText + '\n';
  }
  return report;
}

}  // namespace orvane
