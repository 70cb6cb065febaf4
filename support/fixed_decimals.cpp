/*
 * Formats with std::to_chars in fixed notation, then strips the sign from a result that is all
 * zeros.
 */
#include "support/fixed_decimals.h"

#include <charconv>
#include <limits>

namespace orvane {

std::string FixedDecimals(double value, int decimals) {
  // The largest double has 309 digits before the mark.
  char buffer[std::numeric_limits<double>::max_exponent10 + 2 + 1 + 64];
  const std::to_chars_result written = std::to_chars(
      buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A failed conversion leaves the string empty.
  std::string text(buffer, written.ec == std::errc() ? written.ptr : buffer);
  // -0.001 with 2 decimals prints "-0.00", which becomes "0.00".
  if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

}  // namespace orvane
