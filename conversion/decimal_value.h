#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane {

// A value of a result read as a number: an optional sign, then digits with at most one "." or ","
// among them (either decimal mark), nothing else, blanks included. None for any other text.
std::optional<double> DecimalValue(std::string_view text);

// DecimalValue of a result's field: blanks (spaces or tabs) around the number are allowed.
std::optional<double> FieldValue(std::string_view field);

// A usual line read: returned by value, so that a loop keeps its place and the number in
// registers.
struct UsualLine {
  const char* next;  // past the line's CR LF; null when the line is not a usual one
  double value;
};

// The usual line of a result at `at`, read without first looking for its end: spaces, "[-]d.dd"
// with up to 13 digits before the mark (either mark), CR LF. For such a line its end and the
// number (as FieldValue gives it); for any other, which may still hold a number, a null `next`.
// Inline, for the loops that read a whole result.
inline UsualLine ReadUsualLine(const char* at, const char* end);

namespace decimal_value_detail {

// ReadUsualLine for any usual line, one byte at a time.
UsualLine ReadUsualLineByteByByte(const char* at, const char* end);

inline constexpr std::uint64_t EachByte(std::uint8_t byte) {
  return 0x0101010101010101u * byte;
}

// Whether bytes 2 to 9 of a line, the first in the lowest byte, are " -999.99" with either
// mark: a "," is a "." with bit 1 clear, so both compare equal once the mark's bit 1 is set.
constexpr bool IsNoValueWord(std::uint64_t word) {
  constexpr std::uint64_t kNoValue = [] {
    std::uint64_t bytes = 0;
    for (int k = 7; k >= 0; --k) bytes = bytes << 8 | static_cast<unsigned char>(" -999.99"[k]);
    return bytes;
  }();
  return (word | 0x0000020000000000u) == kNoValue;
}

}  // namespace decimal_value_detail

// The line of a whole table's result, 12 bytes: two spaces, then "[-]d.dd" right-aligned in the
// next eight, CR LF. Read eight bytes at a time without a branch on what they hold: the byte
// loop mispredicts on the varying count of spaces and digits, and a whole result is 65,341
// such lines. True and the number in `value` for such a line, false for any other.
inline bool ReadWholeTableLine(const char* line, double& value) {
  using namespace decimal_value_detail;
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    std::uint64_t word;  // bytes 2 to 9 of the line, byte 2 in the lowest
    std::uint16_t head, tail;
    std::memcpy(&head, line, 2);
    std::memcpy(&word, line + 2, 8);
    std::memcpy(&tail, line + 10, 2);
    const auto mark = static_cast<char>(word >> 40);
    if (head != 0x2020 || tail != 0x0a0d || (mark != '.' && mark != ',')) return false;
    // The exporters' "no value", which fills the half of the sphere below a ground: one
    // comparison instead of the digits' reading.
    if (IsNoValueWord(word)) {
      value = -999.99;
      return true;
    }
    // The mark taken out and a space put in front: a space, bytes 2 to 6, then the decimals.
    const std::uint64_t figures = (word & 0xffffffffffu) << 8 | (word & 0xffff000000000000u) | 0x20;
    // Spaces up to the first other byte, which is a "-" or the first digit; from the first digit
    // on, digits only, with at least one before the mark.
    const std::uint64_t notSpace = figures ^ EachByte(' ');
    if (notSpace == 0) return false;
    const int firstOther = std::countr_zero(notSpace) / 8;
    const bool negative = static_cast<char>(figures >> (8 * firstOther)) == '-';
    const int firstDigit = firstOther + negative;
    if (firstDigit > 5) return false;
    const std::uint64_t lead = (std::uint64_t{1} << (8 * firstDigit)) - 1;
    const std::uint64_t digits = figures ^ EachByte('0');
    // The top bit of each byte that is not a digit (0 to 9 after the exclusive or); the sum
    // leaves out each byte's top bit, so that no byte carries into the next.
    const std::uint64_t notDigit =
        (((digits & EachByte(0x7f)) + EachByte(0x76)) | digits) & EachByte(0x80);
    if ((notDigit & ~lead) != 0) return false;
    // Eight digits, the first in the lowest byte, to one number in three multiplications.
    std::uint64_t number = digits & ~lead;
    number = (number * 10) + (number >> 8);
    number = (((number & 0x000000ff000000ffu) * (100 + (1000000ull << 32))) +
              (((number >> 16) & 0x000000ff000000ffu) * (1 + (10000ull << 32)))) >>
             32;
    // A whole number below 2^53 over an exact power of ten: the correctly rounded value.
    const double magnitude = static_cast<double>(number) / 100.0;
    // The sign bit set without a branch: positive and negative gains alternate across a pattern.
    const std::uint64_t signBit = static_cast<std::uint64_t>(negative) << 63;
    value = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) ^ signBit);
    return true;
  }
}

// Two lines of a whole table's result one after the other, 24 bytes, read at once with 16-byte
// operations: half the work of reading each, and a pair of "no value" lines in two comparisons.
// True and both numbers when both are lines ReadWholeTableLine reads; false for any other pair.
inline bool ReadTwoWholeTableLines(const char* lines, double values[2]) {
  using namespace decimal_value_detail;
#if defined(__SSE2__)
  std::uint16_t headA, tailB;
  std::uint32_t tailAHeadB;
  std::uint64_t wordA, wordB;  // bytes 2 to 9 of each line
  std::memcpy(&headA, lines, 2);
  std::memcpy(&wordA, lines + 2, 8);
  std::memcpy(&tailAHeadB, lines + 10, 4);
  std::memcpy(&wordB, lines + 14, 8);
  std::memcpy(&tailB, lines + 22, 2);
  if (headA != 0x2020 || tailAHeadB != 0x20200a0d || tailB != 0x0a0d) return false;
  if (IsNoValueWord(wordA) && IsNoValueWord(wordB)) {
    values[0] = values[1] = -999.99;
    return true;
  }
  // Lanes 0 to 7 hold bytes 2 to 9 of the first line, lanes 8 to 15 those of the second: in each,
  // the whole part (lanes 0 to 4), the mark (lane 5) and the decimals (lanes 6 and 7).
  const __m128i bytes = _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(wordA)),
                                           _mm_cvtsi64_si128(static_cast<long long>(wordB)));
  const __m128i figures = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(figures, _mm_set1_epi8(9)), figures);
  const __m128i space = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
  const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
  // A "," is a "." with bit 1 clear.
  const __m128i mark = _mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(2)), _mm_set1_epi8('.'));
  // The whole part is spaces, a "-" or none, then digits to lane 4: each of lanes 0 to 3 is a
  // space before a space, a "-" or a digit, or a "-" or a digit before a digit.
  const __m128i nextDigit = _mm_srli_si128(digit, 1);
  const __m128i nextAny = _mm_srli_si128(_mm_or_si128(_mm_or_si128(space, minus), digit), 1);
  const __m128i lead = _mm_or_si128(_mm_and_si128(space, nextAny),
                                    _mm_and_si128(_mm_or_si128(minus, digit), nextDigit));
  const __m128i leadLanes = _mm_set1_epi64x(0x00000000ffffffff);
  const __m128i digitLanes = _mm_set1_epi64x(static_cast<long long>(0xffff00ff00000000u));
  const __m128i markLanes = _mm_set1_epi64x(0x0000ff0000000000);
  const __m128i fits = _mm_or_si128(
      _mm_or_si128(_mm_and_si128(lead, leadLanes), _mm_and_si128(digit, digitLanes)),
      _mm_and_si128(mark, markLanes));
  if (_mm_movemask_epi8(fits) != 0xffff) return false;
  // The digits to numbers of hundredths, in three rounds of multiplying pairs and adding: two
  // digits, then four, then the whole number.
  const __m128i zero = _mm_setzero_si128();
  const __m128i digits = _mm_and_si128(figures, digit);
  const __m128i tens = _mm_set1_epi32(0x0001000a);
  __m128i numbers = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), tens),
                                    _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), tens));
  numbers = _mm_madd_epi16(numbers, _mm_set_epi16(1, 10, 1, 100, 1, 10, 1, 100));
  numbers = _mm_madd_epi16(_mm_packs_epi32(numbers, numbers),
                           _mm_set_epi16(1, 1000, 1, 1000, 1, 1000, 1, 1000));
  // Whole numbers below 2^31 over an exact power of ten: the correctly rounded values.
  const __m128d magnitudes = _mm_div_pd(_mm_cvtepi32_pd(numbers), _mm_set1_pd(100.0));
  // The sign bit of each line that holds a "-".
  const __m128i signs =
      _mm_slli_epi64(_mm_sad_epu8(_mm_and_si128(minus, _mm_set1_epi8(1)), zero), 63);
  _mm_storeu_pd(values, _mm_xor_pd(magnitudes, _mm_castsi128_pd(signs)));
  return true;
#else
  (void)lines;
  (void)values;
  return false;
#endif
}

inline UsualLine ReadUsualLine(const char* at, const char* end) {
  if (double value; end - at >= 12 && ReadWholeTableLine(at, value)) return {at + 12, value};
  return decimal_value_detail::ReadUsualLineByteByByte(at, end);
}

}  // namespace orvane
