#include "conversion/gain_grid.h"

#include <cstring>
#include <limits>

#include "conversion/decimal_number.h"

namespace orvane {
namespace {

constexpr double kNoValue = -999.99;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

GainGrid::GainGrid(std::string_view result)
    : gains_(static_cast<std::size_t>(kAzimuths * kThetas),
             std::numeric_limits<double>::quiet_NaN()) {
  // One pass over the bytes: blanks, the number, blanks, the line end.
  const char* at = result.data();
  const char* const end = at + result.size();
  for (double& gain : gains_) {
    if (at == end) break;
    while (at != end && IsBlank(*at)) ++at;
    const double value =
        ReadDecimalNumber(at, end).value_or(std::numeric_limits<double>::quiet_NaN());
    while (at != end && IsBlank(*at)) ++at;
    if (at != end && *at == '\r') ++at;
    const bool numberAlone = at == end || *at == '\n';
    if (!numberAlone) {
      const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      at = lineEnd != nullptr ? static_cast<const char*>(lineEnd) : end;
    }
    if (at != end) ++at;
    // NaN, no value, for a line that holds something else besides or no number.
    if (numberAlone && value != kNoValue) gain = value;
  }
}

}  // namespace orvane
