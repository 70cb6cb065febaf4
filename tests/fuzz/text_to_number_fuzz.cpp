// TextToNumber on arbitrary texts: it never crashes, and on plain decimal texts (an optional
// sign, digits with an optional point, an optional exponent, no blanks) it gives the long double
// that strtold gives in the C locale, to the last bit.

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/conversions.h"
#include "support/error_state.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// sign? digits? ("." digits?)? (exponent-mark sign? digits)?, with at least one mantissa digit.
bool IsPlainDecimal(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissaDigits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return false;
  if (i == n) return true;
  if (text[i] != 'e' && text[i] != 'E' && text[i] != 'd' && text[i] != 'D') return false;
  ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t exponentDigits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
  return exponentDigits > 0 && i == n;
}

bool HasNonZeroMantissaDigit(const std::string& text) {
  for (char c : text) {
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

[[noreturn]] void Fail(const char* what, const std::string& text, long double got,
                       long double wanted) {
  std::fprintf(stderr, "%s\n  text: \"%s\"\n  got    %.25Lg (%La)\n  wanted %.25Lg (%La)\n", what,
               text.c_str(), got, got, wanted, wanted);
  std::abort();
}

bool SameBits(long double a, long double b) {
  // Neither value is a NaN here, so equal values of equal sign have the same encoding.
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  orvane::CheckExtendedPrecision();  // as the driver does on its own thread
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  orvane::TheErrorState().Reset();
  const long double value = orvane::TextToNumber(text);
  orvane::TheErrorState().Reset();  // a radix overflow raises 6

  if (IsPlainDecimal(text)) {
    // strtold knows only "e" for the exponent; "d" is the same mark here.
    std::string standard = text;
    for (char& c : standard) {
      if (c == 'd' || c == 'D') c = 'e';
    }
    // A text without a significant digit gives a positive zero, "-0" too.
    const long double wanted =
        HasNonZeroMantissaDigit(text) ? std::strtold(standard.c_str(), nullptr) : 0.0L;
    if (!SameBits(value, wanted)) Fail("TextToNumber differs from strtold", text, value, wanted);
  }

  // Blanks and tabs are skipped everywhere except after a radix "&", where they stop the scan.
  if (text.find('&') == std::string::npos) {
    std::string packed;
    for (char c : text) {
      if (c != ' ' && c != '\t') packed.push_back(c);
    }
    const long double packedValue = orvane::TextToNumber(packed);
    if (!SameBits(value, packedValue)) {
      Fail("blanks changed the value", text, value, packedValue);
    }
  }
  return 0;
}
