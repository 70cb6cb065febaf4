/*
 * Checks the text-to-number and integer-to-text conversions against tables of expected results.
 * Long doubles are compared bit for bit, and each case also checks which error number its input
 * leaves pending in the shared error state. That state is reset before each case, so the pending
 * number belongs to that input alone. On x86, one test forces the x87 unit to 53-bit precision and
 * checks that CheckExtendedPrecision restores the full 64-bit significand.
 */
#include "support/conversions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/error_state.h"

namespace orvane {
namespace {

// Compares sign, exponent and all 64 significand bits, so +0 and -0 differ.
bool SameBits(long double a, long double b) {
  // Only the first 10 bytes are compared, because an x87 extended value is 80 bits and any later
  // bytes are padding that is not part of the value.
  static_assert(sizeof(long double) >= 10);
  return std::memcmp(&a, &b, 10) == 0;
}

std::string Hex(long double value) {
  char buffer[64];
  // %La prints the exact bits in hexadecimal, so a failure message shows exactly which bit
  // differs.
  std::snprintf(buffer, sizeof buffer, "%La", value);
  return buffer;
}

struct NumberCase {
  std::string text;
  long double expected;
  // The expected value is compared bit for bit through SameBits, so the table must give the exact
  // long double, including the sign of zero.
  std::uint32_t raised = 0;  // the ErrorNumber left pending, 0 for none
};

class ConversionsTest : public ::testing::Test {
 protected:
  // Resetting both before and after a test keeps one test's pending error from leaking into the
  // next.
  void SetUp() override { TheErrorState().Reset(); }
  void TearDown() override { TheErrorState().Reset(); }
};

TEST_F(ConversionsTest, TextToNumberTable) {
  const std::string sixteenF(16, 'F');
  const std::string halfway = "1.0000000000000000000542101086242752217003726400434970855712890625";
  // Rounding example: 18446744073709551619 is 2^64 + 3, where the spacing between long doubles is
  // 2. It lies halfway between 2^64 + 2, whose last significand bit is odd, and 2^64 + 4, whose
  // last bit is even, so the tie goes to 2^64 + 4. Radix text is read as 64-bit two's complement:
  // sixteen F digits give -1, leading zeros do not count, and a 65th significant bit leaves 0 with
  // 6 pending.
  const std::vector<NumberCase> cases = {
      // Angles of the far-field table and plain numbers.
      {"  0", 0.0L},
      {"  1", 1.0L},
      {"-90", -90.0L},
      {"360", 360.0L},
      {"1.5", 1.5L},
      {"000123", 123.0L},
      {"123456789012345678", 123456789012345678.0L},
      // No number at all.
      {"", 0.0L},
      {"abc", 0.0L},
      {"-", 0.0L},
      {".", 0.0L},
      {"E5", 0.0L},
      {"-0", 0.0L},
      {"0.000", 0.0L},
      // Blanks and tabs are skipped everywhere; signs.
      {"1 2", 12.0L},
      {"- 5", -5.0L},
      {"\t-\t7", -7.0L},
      {"+5", 5.0L},
      {"1E 3", 1000.0L},
      // Points and where the scan stops.
      {".5", 0.5L},
      {"5.", 5.0L},
      {"0.05", 0.05L},
      {"-0.001", -0.001L},
      {"1.0", 1.0L},
      {"1,5", 1.0L},
      {"1.5.3", 1.5L},
      {"--5", 0.0L},
      {"12+3", 12.0L},
      // Exponents.
      {"1e3", 1000.0L},
      {"1D3", 1000.0L},
      {"1d+3", 1000.0L},
      {"12E-2", 0.12L},
      {"-1.5e-3", -0.0015L},
      {"1E", 1.0L},
      {"1e0", 1.0L},
      {"1e000000000000000000001", 10.0L},  // leading exponent zeros are not counted
      {".05e2", 5.0L},
      // Beyond 18 digits the value is rounded to nearest, ties to even.
      {"12345678901234567891", 12345678901234567891.0L},
      {"18446744073709551617", std::ldexp(1.0L, 64)},
      {"18446744073709551619", std::ldexp(1.0L, 64) + 4.0L},
      {"0.1", 0.1L},
      {"3.14159265358979323846264338327950288", 3.14159265358979323846264338327950288L},
      // 1 + 2^-64 lies halfway between 1 and the next long double: a tie goes to the even 1,
      // and a last 1 far beyond the 256th digit still tips it upwards.
      {halfway + std::string(200, '0'), 1.0L},
      {halfway + std::string(200, '0') + "1", 1.0L + std::ldexp(1.0L, -63)},
      // Radix prefixes.
      {"&H1F", 31.0L},
      {"&h1f", 31.0L},
      {"&O17", 15.0L},
      {"&B101", 5.0L},
      {"  &H10", 16.0L},
      {"&H1 F", 1.0L},
      {"&H1G", 1.0L},
      {"&H", 0.0L},
      {"&H1", 1.0L},
      {"&X12", 0.0L},
      {"1&H1", 1.0L},
      {"&H" + sixteenF, -1.0L},
      {"&H0000" + sixteenF, -1.0L},
      {"&H7FFFFFFFFFFFFFFF", 9223372036854775807.0L},
      {"&H1" + sixteenF, 0.0L, 6},
      {"&O1777777777777777777777", -1.0L},
      {"&O2000000000000000000000", 0.0L, 6},
      {"&O" + std::string(23, '1'), 0.0L, 6},
      {"&B" + std::string(64, '1'), -1.0L},
      {"&B1" + std::string(64, '0'), 0.0L, 6},
  };
  for (const NumberCase& c : cases) {
    // Each case starts from a clear state, so the check on the pending number sees only what this
    // text raised.
    TheErrorState().Reset();
    const long double result = TextToNumber(c.text);
    EXPECT_TRUE(SameBits(result, c.expected))
        << "\"" << c.text << "\" gave " << Hex(result) << ", expected " << Hex(c.expected);
    EXPECT_EQ(TheErrorState().pendingError.load(), c.raised) << "\"" << c.text << "\"";
  }
}

TEST_F(ConversionsTest, SmallWholeNumbersStayExactAfterNarrowingToFloat) {
  // Every whole number in this range must convert exactly, so narrowing it to float cannot round.
  // The 1.5 check below does the same for a fraction with an exact binary form.
  for (int value = -99; value <= 999; ++value) {
    const std::string text = std::to_string(value);
    EXPECT_EQ(static_cast<float>(TextToNumber(text)), static_cast<float>(value)) << text;
  }
  EXPECT_EQ(static_cast<float>(TextToNumber("1.5")), 1.5f);
}

TEST_F(ConversionsTest, TextToNumberIgnoresAPendingErrorAndKeepsIt) {
  // With 53 already pending, the overflowing hex text still gives 0, and the pending number stays
  // 53 instead of becoming the 6 that the table shows for that overflow.
  RaiseError(53);
  EXPECT_TRUE(SameBits(TextToNumber("360"), 360.0L));
  EXPECT_TRUE(SameBits(TextToNumber("&H1" + std::string(16, '0')), 0.0L));
  EXPECT_EQ(TheErrorState().pendingError.load(), 53u);
}

TEST_F(ConversionsTest, IntegerToTextInBothForms) {
  struct Case {
    std::int32_t value;
    std::string signedForm;
    std::string unsignedForm;
  };
  // The unsigned form reads the same 32 bits as unsigned: -7 becomes 2^32 - 7 = 4294967289, and
  // INT32_MIN becomes 2147483648. A non-negative result starts with a space, and a negative one
  // starts with its minus sign.
  const std::vector<Case> cases = {
      {0, " 0", " 0"},
      {62, " 62", " 62"},
      {-7, "-7", " 4294967289"},
      {107, " 107", " 107"},
      {INT32_MAX, " 2147483647", " 2147483647"},
      {INT32_MIN, "-2147483648", " 2147483648"},
      {-1, "-1", " 4294967295"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntegerToText(c.value, IntegerForm::kSigned), c.signedForm);
    EXPECT_EQ(IntegerToText(c.value, IntegerForm::kUnsigned), c.unsignedForm);
  }
}

#if defined(__x86_64__) || defined(__i386__)
TEST_F(ConversionsTest, CheckExtendedPrecisionRestoresA64BitSignificand) {
  std::uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  const std::uint16_t saved = word;
  // Bits 8 and 9 of the x87 control word select precision. Clearing them and setting 0x0200
  // selects the 53-bit double significand.
  const std::uint16_t doublePrecision = static_cast<std::uint16_t>((word & ~0x0300) | 0x0200);
  asm volatile("fldcw %0" : : "m"(doublePrecision));
  EXPECT_FALSE(ExtendedPrecisionActive());
  CheckExtendedPrecision();
  EXPECT_TRUE(ExtendedPrecisionActive());
  // The sum needs more than 53 significand bits; it survives only at full precision.
  volatile long double one = 1.0L;
  // volatile stops the compiler from folding the sum at compile time, so the x87 unit computes it
  // at run time under the current control word.
  volatile long double tiny = std::ldexp(1.0L, -60);
  EXPECT_NE(one + tiny, one);
  // EXPECT failures do not return early, so this always restores the caller's control word.
  asm volatile("fldcw %0" : : "m"(saved));
}
#endif

}  // namespace
}  // namespace orvane
