// The line editor's check on arbitrary edit lines: it never crashes; an integer it accepts is
// the value of the typed text, which lies in -32,768..32,767 (hexadecimal and octal: their
// 16-bit pattern); a well-formed decimal in that range is accepted; and a line the integer
// check accepts is also a line the text check accepts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/line_editor.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line, long long detail) {
  std::fprintf(stderr, "%s (%lld)\n  line: \"%.*s\"\n", what, detail, static_cast<int>(line.size()),
               line.data());
  std::abort();
}

bool AllOf(std::string_view text, int (*test)(int)) {
  for (char c : text) {
    if (!test(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

int IsDecimal(int c) {
  return c >= '0' && c <= '9';
}
int IsOctal(int c) {
  return c >= '0' && c <= '7';
}
int IsHex(int c) {
  return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of digits in a base, or nothing past 32 bits (no accepted field comes near that).
std::optional<long long> Value(std::string_view digits, int base) {
  long long value = 0;
  for (char c : digits) {
    const int lower = c | 0x20;
    const int digit = IsDecimal(c) ? c - '0' : lower - 'a' + 10;
    value = value * base + digit;
    if (value > 0xFFFFFFFFLL) return std::nullopt;
  }
  return value;
}

// The mathematical value the accepted field stands for: decimals as written, "&H"/"&O" texts as
// the 16-bit pattern of their digits; nothing when the field is not one of the integer forms.
std::optional<long long> IntendedValue(std::string_view field) {
  if (field.empty() || field == "-" || field == "&") return 0;
  if (field.front() == '&') {
    const char kind = field[1] | 0x20;
    const std::string_view digits = field.substr(2);
    if (kind == 'h' && digits.size() <= 4 && AllOf(digits, IsHex)) {
      const long long pattern = *Value(digits, 16);
      return pattern >= 0x8000 ? pattern - 0x10000 : pattern;
    }
    if (kind == 'o' && digits.size() <= 6 && AllOf(digits, IsOctal)) {
      const long long pattern = *Value(digits, 8);
      if (pattern > 0xFFFF) return std::nullopt;
      return pattern >= 0x8000 ? pattern - 0x10000 : pattern;
    }
    return std::nullopt;
  }
  const bool negative = field.front() == '-';
  const std::string_view digits = negative ? field.substr(1) : field;
  if (!AllOf(digits, IsDecimal) || (digits.size() > 1 && digits.front() == '0')) {
    return std::nullopt;
  }
  const std::optional<long long> magnitude = Value(digits, 10);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<orvane::Text> text = orvane::CheckTextField(line);
  const std::optional<std::int16_t> integer = orvane::CheckIntegerField(line);

  if (integer && !text) Fail("integer accepted where a text is refused", line, *integer);
  if (!text) return 0;
  const std::optional<long long> intended = IntendedValue(*text);
  if (integer) {
    if (!intended) Fail("accepted a field that is no integer form", line, *integer);
    if (*intended < -32768 || *intended > 32767) Fail("accepted out of range", line, *intended);
    if (*intended != *integer) Fail("stored another value than typed", line, *integer);
  } else if (intended && *intended >= -32768 && *intended <= 32767) {
    Fail("refused an integer in range", line, *intended);
  }
  return 0;
}
