#include "conversion/decimal_value.h"

#include <charconv>
#include <string>

namespace orvane {
namespace {

// Up to this many digits the mantissa and its power of ten are exact doubles, so one division
// rounds the number correctly, as from_chars does.
constexpr std::size_t kExactDigits = 15;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr int kMostUsualWholeDigits = 13;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return static_cast<unsigned char>(c - '0') <= 9;
}

}  // namespace

std::optional<double> DecimalValue(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '+') {
    ++i;
  } else if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  std::uint64_t mantissa = 0;
  std::size_t digits = 0;
  std::size_t decimals = 0;
  bool marked = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
      if (marked) ++decimals;
    } else if ((c == '.' || c == ',') && !marked) {
      marked = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  if (digits <= kExactDigits) {
    const double value = static_cast<double>(mantissa) / kPowersOfTen[decimals];
    return negative ? -value : value;
  }
  // Longer numbers than any result holds: the library reads them.
  std::string plain(text.substr(text[0] == '+' ? 1 : 0));
  for (char& c : plain) {
    if (c == ',') c = '.';
  }
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
  return value;
}

std::optional<double> FieldValue(std::string_view field) {
  while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
  while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
  return DecimalValue(field);
}

namespace decimal_value_detail {

UsualLine ReadUsualLineByteByByte(const char* at, const char* end) {
  if (end - at < 6) return {nullptr, 0};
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
    return {nullptr, 0};
  }
  mantissa =
      mantissa * 100 + static_cast<unsigned>(p[1] - '0') * 10 + static_cast<unsigned>(p[2] - '0');
  // A whole number below 2^53 over an exact power of ten: the correctly rounded value.
  const double number = static_cast<double>(mantissa) / 100.0;
  return {p + 5, negative ? -number : number};
}

}  // namespace decimal_value_detail
}  // namespace orvane
