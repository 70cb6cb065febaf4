#include "orvane-convert/noise_report.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <variant>

#include "conversion/antenna_temperature.h"

namespace orvane {
namespace {

// The shortest text that reads back as the same number: 10, 7.5, -2.25.
std::string Shortest(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string TwoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

}  // namespace

NoiseReport NoiseReportOf(std::string_view name, std::string_view bytes,
                          const NoiseOptions& options) {
  std::variant<GainSphere, std::string> read = GainSphere::Read(bytes);
  if (auto* reason = std::get_if<std::string>(&read)) {
    return {{},
            BatchFailure{kNoAntennaTemperature, "no antenna temperature for the result " +
                                                    std::string(name) + ": " + *reason}};
  }
  const GainSphere& sphere = std::get<GainSphere>(read);
  std::string gain = sphere.peakText();
  std::ranges::replace(gain, ',', '.');
  const NoiseSurroundings surroundings{options.sky, options.earth};
  NoiseReport report;
  for (const double elevation : options.elevations) {
    const double kelvin = sphere.AntennaTemperature(elevation, surroundings);
    report.lines += std::string(name) + '\t' + Shortest(elevation) + '\t' + TwoDecimals(kelvin) +
                    '\t' + gain + '\t' +
                    TwoDecimals(FigureOfMerit(sphere.peakDbi(), kelvin, options.receiver)) + '\n';
  }
  return report;
}

}  // namespace orvane
