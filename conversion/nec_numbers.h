#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a NEC-2 engine's text output is cut into fields, and the forms its numbers take there:
// fixed-point columns ("-12.34"), field magnitudes ("1.2345E-02") and the frequencies of the FR
// card and the headings ("1.4100E+01", "1.44000E+02").
namespace orvane {

inline bool IsNecBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The first `count` blank-separated fields of a line; fewer when it has fewer.
template <std::size_t count>
std::size_t NecFields(std::string_view line, std::array<std::string_view, count>& fields) {
  std::size_t found = 0;
  std::size_t at = 0;
  while (found < count) {
    while (at < line.size() && IsNecBlank(line[at])) ++at;
    if (at == line.size()) break;
    const std::size_t start = at;
    while (at < line.size() && !IsNecBlank(line[at])) ++at;
    fields[found++] = line.substr(start, at - start);
  }
  return found;
}

inline bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// One digit or more, and nothing else.
bool AllDigits(std::string_view text);

// "-12.34" with `decimals` digits after the dot: the engine's fixed-point columns.
bool IsFixedPoint(std::string_view text, std::size_t decimals);

// "-1.2345E+02" with `decimals` digits after the dot: the engine's field magnitudes.
bool IsExponential(std::string_view text, std::size_t decimals);

// An angle printed with two decimals (a fixed-point column), in hundredths of a degree.
std::int64_t Hundredths(std::string_view text);

// A number exactly: mantissa * 10^exponent.
struct ExactDecimal {
  std::int64_t mantissa = 0;
  int exponent = 0;
};

// "1.4100E+01" or "1.44000E+02" as printed by the engine (e or E, up to 15 digits and a 3-digit
// exponent); none for anything else.
std::optional<ExactDecimal> ExponentialNumber(std::string_view number);

// The shortest decimal of a number that is not negative: "14.1", "0.005", "1000".
std::string ShortestDecimal(ExactDecimal value);

double ToDouble(ExactDecimal value);

// first + count * step exactly, when the digits fit in 64 bits.
std::optional<ExactDecimal> Sum(ExactDecimal first, std::int64_t count, ExactDecimal step);

}  // namespace orvane
