#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// A number as DecimalValue reads it (an optional sign, digits with at most one "." or "," among
// them) that begins at `at` and ends at the first character that cannot continue it (or at
// `end`): `at` is left there. None when no number begins at `at`. Inline, for the loops that read
// a whole result.
inline std::optional<double> ReadDecimalNumber(const char*& at, const char* end);

namespace decimal_number_detail {

// Powers of ten held exactly by a double: a mantissa below 2^53 divided by one of them is the
// correctly rounded value, as from_chars gives.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                               1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15};
inline constexpr int kMostFastDigits = 15;

// A number of more digits than the shortcut takes, read by from_chars.
std::optional<double> ReadLongNumber(bool negative, std::string_view digitsAndMark);

}  // namespace decimal_number_detail

inline std::optional<double> ReadDecimalNumber(const char*& at, const char* end) {
  using namespace decimal_number_detail;
  bool negative = false;
  if (at != end && (*at == '+' || *at == '-')) negative = *at++ == '-';
  const char* const start = at;
  std::uint64_t mantissa = 0;
  for (; at != end && *at >= '0' && *at <= '9'; ++at) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
  }
  int digits = static_cast<int>(at - start);
  int decimals = 0;
  if (at != end && (*at == '.' || *at == ',')) {
    const char* const fraction = ++at;
    for (; at != end && *at >= '0' && *at <= '9'; ++at) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
    }
    decimals = static_cast<int>(at - fraction);
    digits += decimals;
  }
  if (digits == 0) return std::nullopt;
  if (digits > kMostFastDigits) {
    return ReadLongNumber(negative, {start, static_cast<std::size_t>(at - start)});
  }
  const double value = static_cast<double>(mantissa) / kExactPowersOfTen[decimals];
  return negative ? -value : value;
}

}  // namespace orvane
