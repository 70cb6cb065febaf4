#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// A value of a result read as a number: an optional sign, then digits with at most one "." or ","
// among them (either decimal mark), nothing else, blanks included. None for any other text.
std::optional<double> DecimalValue(std::string_view text);

// DecimalValue of a result's field: blanks (spaces or tabs) around the number are allowed.
std::optional<double> FieldValue(std::string_view field);

// The usual line of a result, read without first looking for its end: spaces, "[-]d.dd" with up
// to 13 digits before the mark (either mark), CR LF. For such a line: true, the number (as
// FieldValue gives it) in `value` and `at` moved past the line end. For any other, which may
// still hold a number: false, `at` where it was. Inline, for the loops that read a whole result.
inline bool ReadUsualLine(const char*& at, const char* end, double& value);

namespace decimal_value_detail {

inline bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

inline constexpr int kMostUsualWholeDigits = 13;

}  // namespace decimal_value_detail

inline bool ReadUsualLine(const char*& at, const char* end, double& value) {
  using namespace decimal_value_detail;
  if (end - at < 6) return false;
  const char* p = at;
  // The last place for the mark: two decimals and CR LF follow it.
  const char* const room = end - 5;
  while (p < room && *p == ' ') ++p;
  const bool negative = p < room && *p == '-';
  p += negative;
  const char* const whole = p;
  std::uint64_t mantissa = 0;
  for (; p < room && IsDigit(*p) && p - whole < kMostUsualWholeDigits; ++p) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p == whole || p > room || (*p != '.' && *p != ',') || !IsDigit(p[1]) || !IsDigit(p[2]) ||
      p[3] != '\r' || p[4] != '\n') {
    return false;
  }
  mantissa = mantissa * 100 + static_cast<unsigned>(p[1] - '0') * 10 +
             static_cast<unsigned>(p[2] - '0');
  // A whole number below 2^53 over an exact power of ten: the correctly rounded value.
  const double number = static_cast<double>(mantissa) / 100.0;
  value = negative ? -number : number;
  at = p + 5;
  return true;
}

}  // namespace orvane
