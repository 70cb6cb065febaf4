#include "orvane-convert/number_printing.h"

#include <langinfo.h>

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace orvane {
namespace {

// Room for "%.40f" of the largest double: 309 digits, a sign, a point and the decimals.
constexpr int kMostDecimals = 40;
constexpr std::size_t kLongestText = 320 + kMostDecimals;

// printf's decimals when a format gives none, or a negative count.
constexpr int kDefaultDecimals = 6;
// What Decimals gives for "%.*f".
constexpr int kDecimalsFromArguments = -1;

// The number of decimals a "%f", "%.Nf" or "%.*f" format asks for (kDecimalsFromArguments for
// the last), or none for any other format.
std::optional<int> Decimals(const char* format) {
  if (format[0] != '%') return std::nullopt;
  if (std::strcmp(format + 1, "f") == 0) return kDefaultDecimals;
  if (std::strcmp(format + 1, ".*f") == 0) return kDecimalsFromArguments;
  if (format[1] != '.') return std::nullopt;
  int decimals = 0;
  const char* at = format + 2;
  for (; *at >= '0' && *at <= '9' && decimals <= kMostDecimals; ++at) {
    decimals = decimals * 10 + (*at - '0');
  }
  if (at == format + 2 || decimals > kMostDecimals || std::strcmp(at, "f") != 0) {
    return std::nullopt;
  }
  return decimals;
}

// snprintf's way with a text longer than its room: as much as fits, and the end mark.
int Put(char* out, std::size_t size, const char* text, std::size_t length) {
  if (size > 0) {
    const std::size_t kept = std::min(length, size - 1);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
  }
  return static_cast<int>(length);
}

// Cairo's coordinates are whole numbers of 1/256 pixel. A number that is a whole number of
// 2^-kFractionBits is printed from integers, its exact decimals rounded half to even as printf
// rounds them, in a third of std::to_chars' instructions; none for any other number.
constexpr int kFractionBits = 20;
constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
constexpr std::uint64_t kHalf = std::uint64_t{1} << (kFractionBits - 1);
constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

std::optional<std::size_t> PrintFewBinaryDigits(char* text, double value, int decimals) {
  if (decimals >= static_cast<int>(std::size(kPowersOfTen))) return std::nullopt;
  // Exact: a multiplication by a power of two.
  const double units = std::abs(value) * (std::uint64_t{1} << kFractionBits);
  if (!(units < 0x1p53) || units != std::floor(units)) return std::nullopt;
  const auto count = static_cast<std::uint64_t>(units);
  std::uint64_t whole = count >> kFractionBits;
  const std::uint64_t power = kPowersOfTen[decimals];
  const std::uint64_t exact = (count & kFractionMask) * power;
  std::uint64_t digits = exact >> kFractionBits;
  const std::uint64_t rest = exact & kFractionMask;
  const bool lastOdd = decimals == 0 ? (whole & 1) != 0 : (digits & 1) != 0;
  if (rest > kHalf || (rest == kHalf && lastOdd)) ++digits;
  if (digits == power) {
    digits = 0;
    ++whole;
  }
  char* at = text;
  if (std::signbit(value)) *at++ = '-';
  at = std::to_chars(at, at + 20, whole).ptr;
  if (decimals > 0) {
    *at++ = '.';
    for (int k = decimals - 1; k >= 0; --k, digits /= 10)
      at[k] = static_cast<char>('0' + digits % 10);
    at += decimals;
  }
  return static_cast<std::size_t>(at - text);
}

std::optional<int> PrintNumber(char* out, std::size_t size, const char* format, va_list args) {
  char text[kLongestText];
  if (std::strcmp(format, "%d") == 0) {
    const auto [end, error] = std::to_chars(text, text + sizeof text, va_arg(args, int));
    return Put(out, size, text, static_cast<std::size_t>(end - text));
  }
  std::optional<int> decimals = Decimals(format);
  if (!decimals) return std::nullopt;
  if (*decimals == kDecimalsFromArguments) {
    const int given = va_arg(args, int);
    decimals = given < 0 ? kDefaultDecimals : given;
  }
  if (*decimals > kMostDecimals) return std::nullopt;
  const double value = va_arg(args, double);
  if (!std::isfinite(value) || std::fegetround() != FE_TONEAREST ||
      std::strcmp(nl_langinfo(RADIXCHAR), ".") != 0) {
    return std::nullopt;
  }
  if (const std::optional<std::size_t> length = PrintFewBinaryDigits(text, value, *decimals)) {
    return Put(out, size, text, *length);
  }
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, *decimals);
  if (error != std::errc()) return std::nullopt;
  return Put(out, size, text, static_cast<std::size_t>(end - text));
}

}  // namespace

std::optional<int> PrintOneNumber(char* out, std::size_t size, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const std::optional<int> length = PrintNumber(out, size, format, copy);
  va_end(copy);
  return length;
}

}  // namespace orvane
