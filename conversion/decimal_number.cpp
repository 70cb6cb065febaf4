/*
 * Reads numbers of more digits than the shortcut takes: the sign is put back in front, a comma
 * becomes a point, and from_chars must consume the whole text.
 */
#include "conversion/decimal_number.h"

#include <charconv>
#include <string>

namespace orvane {

namespace decimal_number_detail {

std::optional<double> ReadLongNumber(bool negative, std::string_view digitsAndMark) {
  std::string plain(negative ? "-" : "");
  plain.append(digitsAndMark);
  for (char& c : plain) {
    if (c == ',') c = '.';
  }
  double value = 0;
  const auto [parsed, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || parsed != plain.data() + plain.size()) return std::nullopt;
  return value;
}

}  // namespace decimal_number_detail

}  // namespace orvane
