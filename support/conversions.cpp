/*
 * Converts between texts and numbers. TextToNumber scans a decimal text with a small state machine
 * and passes "&" texts to RadixToNumber. A short whole number is returned directly; any other
 * value is rebuilt as a digits-and-exponent string that strtold rounds once. IntegerToText formats
 * a 32-bit value behind a blank or sign. On x86 the x87 control word is read, and
 * CheckExtendedPrecision sets a 64-bit significand, which the long double results rely on.
 */
#include "support/conversions.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/error_state.h"

namespace orvane {
namespace {

// kExponentMark is the state after E or D and before any exponent sign or digit; a digit there
// moves straight to kExponent.
enum class ScanState { kStart, kInteger, kFraction, kExponentMark, kExponent };

// Counting only digits after leading zeros, 18 exponent digits stay below 10^18, so exponent
// cannot overflow int64.
constexpr int kMaxExponentDigits = 18;
// Up to 18 digits stay below 10^18 < 2^63, so integer holds them exactly and the long double
// conversion loses nothing.
constexpr int kMaxExactDigits = 18;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Any hex digit is decoded first, then refused when it needs more than bitsPerDigit bits: '8' with
// 3 bits gives 8, not below 8, so -1.
int RadixDigit(char c, int bitsPerDigit) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < (1 << bitsPerDigit) ? value : -1;
}

// The text from the "&" on.
long double RadixToNumber(const Text& text, std::size_t ampersand) {
  // At least the radix letter and one digit must follow the "&"; "&H" alone gives 0.
  if (text.size() - ampersand - 1 < 2) return 0.0L;
  int bitsPerDigit = 0;
  int maxDigits = 0;
  switch (text[ampersand + 1]) {
    case 'H':
    case 'h':
      bitsPerDigit = 4;
      maxDigits = 16;
      break;
    case 'O':
    case 'o':
      bitsPerDigit = 3;
      maxDigits = 22;
      break;
    case 'B':
    case 'b':
      bitsPerDigit = 1;
      maxDigits = 64;
      break;
    default:
      return 0.0L;
  }
  std::uint64_t value = 0;
  int significant = 0;
  int firstSignificant = 0;
  // Leading zeros are skipped so they never count toward maxDigits: "&H0000FFFF" has 4 significant
  // digits.
  for (std::size_t i = ampersand + 2; i < text.size(); ++i) {
    const int digit = RadixDigit(text[i], bitsPerDigit);
    if (digit < 0) break;
    if (significant == 0 && digit == 0) continue;
    if (significant == 0) firstSignificant = digit;
    ++significant;
    value = (value << bitsPerDigit) | static_cast<std::uint64_t>(digit);
  }
  // 22 octal digits hold 66 bits: only a leading 0 or 1 still fits in 64.
  const bool overflow = significant > maxDigits ||
                        (bitsPerDigit == 3 && significant == maxDigits && firstSignificant > 1);
  if (overflow) {
    RaiseError(6);
    return 0.0L;
  }
  // The 64 bits are taken as a signed value, so "&HFFFFFFFFFFFFFFFF" gives -1.
  return static_cast<long double>(static_cast<std::int64_t>(value));
}

}  // namespace

long double TextToNumber(const Text& text) {
  ScanState state = ScanState::kStart;
  bool negative = false;
  bool negativeExponent = false;
  // Every significant digit is kept: a long text can stand next to a halfway point between two
  // long doubles, and dropping its last digits could move it to the wrong side.
  Text digits;
  bool significantSeen = false;
  // Power-of-ten position of the point relative to the first stored digit: integer digits raise
  // it, zeros after the point before any significant digit lower it. "0.05" leaves -1 with digits
  // "5".
  std::int64_t pointPosition = 0;
  // Only read on the exact path; a longer integer part may wrap here but then has more than 18
  // digits and takes the strtold path.
  std::uint64_t integer = 0;
  std::int64_t exponent = 0;
  int exponentDigits = 0;

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Blanks are skipped anywhere, so "1 2" reads as 12.
    if (IsBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      const int digit = c - '0';
      if (state == ScanState::kStart || state == ScanState::kInteger) {
        state = ScanState::kInteger;
        if (!significantSeen && digit == 0) continue;
        significantSeen = true;
        digits.push_back(c);
        ++pointPosition;
        integer = integer * 10 + static_cast<std::uint64_t>(digit);
      } else if (state == ScanState::kFraction) {
        if (!significantSeen && digit == 0) {
          --pointPosition;
          continue;
        }
        significantSeen = true;
        digits.push_back(c);
      } else {
        state = ScanState::kExponent;
        if (exponentDigits == 0 && digit == 0) continue;
        if (exponentDigits == kMaxExponentDigits) break;
        exponent = exponent * 10 + digit;
        ++exponentDigits;
      }
      continue;
    }
    bool stop = false;
    switch (c) {
      case '+':
      case '-':
        if (state == ScanState::kStart) {
          negative = c == '-';
          // A sign moves to kInteger, so a second sign, or a sign before "&", ends the scan.
          state = ScanState::kInteger;
        } else if (state == ScanState::kExponentMark) {
          negativeExponent = c == '-';
          state = ScanState::kExponent;
        } else {
          stop = true;
        }
        break;
      case '.':
        if (state == ScanState::kStart || state == ScanState::kInteger) {
          state = ScanState::kFraction;
        } else {
          stop = true;
        }
        break;
      case 'E':
      case 'e':
      case 'D':
      case 'd':
        if (state == ScanState::kStart || state == ScanState::kInteger ||
            state == ScanState::kFraction) {
          state = ScanState::kExponentMark;
        } else {
          stop = true;
        }
        break;
      case '&':
        if (state == ScanState::kStart) return RadixToNumber(text, i);
        stop = true;
        break;
      default:
        stop = true;
    }
    if (stop) break;
  }

  // No significant digit: "", "0", "-0" and "abc" all give positive 0.
  if (!significantSeen) return 0.0L;
  const auto digitCount = static_cast<std::int64_t>(digits.size());
  // Exact path: no exponent and no stored fraction digits. "1.0" stores "10" with pointPosition 1,
  // so it goes through strtold.
  if (exponent == 0 && pointPosition == digitCount && digitCount <= kMaxExactDigits) {
    const auto value = static_cast<long double>(integer);
    return negative ? -value : value;
  }
  // The stored digits as a whole number times a power of ten, so that the C library rounds the
  // value to nearest once; no decimal point is written, which keeps the locale out of it.
  const std::int64_t scale = negativeExponent ? -exponent : exponent;
  // Worked: "12.5e1" stores "125", pointPosition 2, scale 1, so power is 2-1+1-2 = 0 and "125e0"
  // gives 125; "0.05" gives -1-1+0-0 = -2, so "5e-2".
  const std::int64_t power = pointPosition - 1 + scale - (digitCount - 1);
  const Text canonical = (negative ? "-" : "") + digits + "e" + std::to_string(power);
  return std::strtold(canonical.c_str(), nullptr);
}

Text IntegerToText(std::int32_t value, IntegerForm form) {
  // 16 bytes fit the longest results, " 4294967295" and "-2147483648".
  char buffer[16];
  if (form == IntegerForm::kSigned) {
    std::snprintf(buffer, sizeof buffer, "% i", value);
  } else {
    std::snprintf(buffer, sizeof buffer, " %u", static_cast<std::uint32_t>(value));
  }
  return buffer;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Bits 8 and 9 of the x87 control word select precision; both set means a 64-bit significand.
constexpr std::uint16_t kPrecisionMask = 0x0300;
constexpr std::uint16_t kPrecision64 = 0x0300;

std::uint16_t ReadControlWord() {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

}  // namespace

bool ExtendedPrecisionActive() {
  return (ReadControlWord() & kPrecisionMask) == kPrecision64;
}

void CheckExtendedPrecision() {
  std::uint16_t word = ReadControlWord();
  if ((word & kPrecisionMask) == kPrecision64) return;
  // Setting both bits leaves the rounding and exception fields of the word as they were.
  word = static_cast<std::uint16_t>(word | kPrecision64);
  asm volatile("fldcw %0" : : "m"(word));
}

#else

bool ExtendedPrecisionActive() {
  return true;
}
void CheckExtendedPrecision() {}

#endif

}  // namespace orvane
