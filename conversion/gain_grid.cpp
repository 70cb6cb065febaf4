#include "conversion/gain_grid.h"

#include <cstring>
#include <limits>

#include "conversion/decimal_value.h"

namespace orvane {
namespace {

constexpr double kNoValue = -999.99;

}  // namespace

GainGrid::GainGrid(std::string_view result)
    : gains_(static_cast<std::size_t>(kAzimuths * kThetas),
             std::numeric_limits<double>::quiet_NaN()) {
  const char* at = result.data();
  const char* const end = at + result.size();
  for (double& gain : gains_) {
    if (at == end) break;
    double value = 0;
    if (ReadUsualLine(at, end, value)) {
      if (value != kNoValue) gain = value;
      continue;
    }
    const void* const newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* const lineEnd = newline != nullptr ? static_cast<const char*>(newline) : end;
    std::string_view field(at, static_cast<std::size_t>(lineEnd - at));
    if (field.ends_with('\r')) field.remove_suffix(1);
    at = lineEnd == end ? end : lineEnd + 1;
    // No value for a line that holds something else besides or no number.
    if (const std::optional<double> number = FieldValue(field); number && *number != kNoValue) {
      gain = *number;
    }
  }
}

}  // namespace orvane
