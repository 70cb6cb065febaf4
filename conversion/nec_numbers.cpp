#include "conversion/nec_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace orvane {

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, IsDecimalDigit);
}

bool IsFixedPoint(std::string_view text, std::size_t decimals) {
  // The sign may only be a minus. The whole part and the decimals must each hold at least one
  // digit, so "-.50" and "12." both fail.
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  return dot != std::string_view::npos && AllDigits(text.substr(0, dot)) &&
         text.size() - dot - 1 == decimals && AllDigits(text.substr(dot + 1));
}

// Only an upper-case E counts here, and the exponent must carry a sign: "1.2345E-02" passes and
// "1.2345E02" does not.
bool IsExponential(std::string_view text, std::size_t decimals) {
  const std::size_t e = text.find('E');
  if (e == std::string_view::npos) return false;
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.starts_with('+') && !exponent.starts_with('-')) return false;
  exponent.remove_prefix(1);
  return IsFixedPoint(text.substr(0, e), decimals) && AllDigits(exponent);
}

// Every digit is added in and the dot is skipped, so the result is in hundredths only for text
// already checked to have two decimals: "-12.34" gives -1234.
std::int64_t Hundredths(std::string_view text) {
  const bool negative = text.starts_with('-');
  std::int64_t value = 0;
  for (const char c : text) {
    if (IsDecimalDigit(c)) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<ExactDecimal> ExponentialNumber(std::string_view number) {
  const std::size_t e = number.find_first_of("Ee");
  if (e == std::string_view::npos) return std::nullopt;
  const std::string_view mantissa = number.substr(0, e);
  std::string_view exponentText = number.substr(e + 1);
  const bool negativeExponent = exponentText.starts_with('-');
  if (exponentText.starts_with('-') || exponentText.starts_with('+')) exponentText.remove_prefix(1);
  // The exponent takes an optional sign and one to three digits. Unlike IsExponential, both e and
  // E are accepted.
  if (!AllDigits(exponentText) || exponentText.size() > 3) return std::nullopt;
  const std::size_t dot = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, dot);
  const std::string_view decimals =
      dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
  // The mantissa may carry no sign, so a negative number gives none. Fifteen digits stay below
  // 10^15, well inside 64 bits.
  if (!AllDigits(whole) || (dot != std::string_view::npos && !AllDigits(decimals)) ||
      whole.size() + decimals.size() > 15) {
    return std::nullopt;
  }
  ExactDecimal value;
  // The digits are joined without the dot and the exponent is lowered by the count of decimals:
  // "1.4100E+01" gives 14100 and 1 - 4 = -3, that is 14.1.
  for (const char c : std::string(whole) + std::string(decimals)) {
    value.mantissa = value.mantissa * 10 + (c - '0');
  }
  value.exponent = (negativeExponent ? -1 : 1) * std::atoi(std::string(exponentText).c_str()) -
                   static_cast<int>(decimals.size());
  return value;
}

std::string ShortestDecimal(ExactDecimal value) {
  std::string digits = std::to_string(value.mantissa);
  // For 14100 and -3, point is 5 - 3 = 2, which splits the digits into "14" and "100", trimmed to
  // "14.1".
  long point = static_cast<long>(digits.size()) + value.exponent;  // digits before the point
  // A point left of the first digit is padded with zeros: 5 and -3 give point -2, then "0005" and
  // "0.005".
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  // A point past the last digit appends zeros: 1 and 3 give "1000".
  if (static_cast<std::size_t>(point) > digits.size()) digits.resize(point, '0');
  std::string integer = digits.substr(0, static_cast<std::size_t>(point));
  std::string fraction = digits.substr(static_cast<std::size_t>(point));
  // Leading zeros are dropped, but one digit always stays, so 0 prints "0".
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  fraction.erase(fraction.find_last_not_of('0') + 1);
  return fraction.empty() ? integer : integer + "." + fraction;
}

double ToDouble(ExactDecimal value) {
  return static_cast<double>(value.mantissa) * std::pow(10.0, value.exponent);
}

std::optional<ExactDecimal> Sum(ExactDecimal first, std::int64_t count, ExactDecimal step) {
  // Both are brought to the smaller exponent by multiplying mantissas by ten: {141, -1} (14.1)
  // plus 3 times {5, -2} (0.05) gives 1410 + 15 = 1425 at -2, that is 14.25.
  const int exponent = std::min(first.exponent, step.exponent);
  const auto scaled = [&](ExactDecimal value) -> std::optional<std::int64_t> {
    std::int64_t mantissa = value.mantissa;
    for (int k = value.exponent; k > exponent; --k) {
      if (mantissa > INT64_MAX / 10) return std::nullopt;
      mantissa *= 10;
    }
    return mantissa;
  };
  const auto a = scaled(first);
  const auto b = scaled(step);
  if (!a || !b || (count != 0 && *b > (INT64_MAX - *a) / count)) return std::nullopt;
  return ExactDecimal{*a + count * *b, exponent};
}

}  // namespace orvane
