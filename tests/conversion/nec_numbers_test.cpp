// The forms a NEC-2 engine prints its numbers in: the fixed-point columns of a direction line,
// the field magnitudes, and the frequencies of its FR card echo and headings, read exactly.

#include "conversion/nec_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {
namespace {

// Fixed point is an optional "-", at least one whole digit, a '.' and exactly `decimals` digits,
// so "12." fails even with 0 decimals. Exponential is such a mantissa followed by a capital E, a
// sign, and two or more exponent digits.
TEST(NecNumbers, ColumnFormsAreTheEnginesExactly) {
  struct Case {
    std::string_view text;
    std::size_t decimals;
    bool fixedPoint;
    bool exponential;
  };
  const Case cases[] = {
      {"12.34", 2, true, false},
      {"-12.34", 2, true, false},
      {"-999.99", 2, true, false},  // a null direction
      {"0.00", 2, true, false},
      {"0.0000", 4, true, false},  // an axial ratio
      {"12.3", 2, false, false},
      {"12.345", 2, false, false},
      {"12", 2, false, false},
      {"12.", 0, false, false},
      {".50", 2, false, false},
      {"-.50", 2, false, false},
      {"+12.34", 2, false, false},
      {"--1.00", 2, false, false},
      {"1,00", 2, false, false},
      {"nan", 2, false, false},
      {"-nan", 2, false, false},
      {"inf", 2, false, false},
      {"", 2, false, false},
      {"1.2345E+02", 4, false, true},
      {"-1.2345E-02", 4, false, true},
      {"0.0000E+00", 4, false, true},
      {"1.2345E+123", 4, false, true},
      {"1.2345e+02", 4, false, false},  // the engine prints a capital E
      {"1.2345E02", 4, false, false},
      {"1.234E+02", 4, false, false},
      {"1.2345E+", 4, false, false},
      {"1.2345E+0x", 4, false, false},
      {"1.2345E+02E+02", 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " with " + std::to_string(c.decimals) + " decimals");
    EXPECT_EQ(IsFixedPoint(c.text, c.decimals), c.fixedPoint);
    EXPECT_EQ(IsExponential(c.text, c.decimals), c.exponential);
  }
}

// Angles become integer hundredths of a degree, so they compare exactly: "-0.50" gives -50.
TEST(NecNumbers, AnglesAreReadInHundredths) {
  const std::pair<std::string_view, std::int64_t> cases[] = {
      {"0.00", 0},     {"12.34", 1234},   {"-0.50", -50},
      {"360.00", 36000}, {"-180.00", -18000}, {"90.05", 9005},
  };
  for (const auto& [text, hundredths] : cases) {
    EXPECT_EQ(Hundredths(text), hundredths) << text;
  }
}

// ExponentialNumber is looser than IsExponential: it takes a lowercase e or no exponent sign. It
// keeps up to 15 mantissa digits exactly and refuses 16, a negative number, and an exponent out of
// range. ShortestDecimal drops trailing zeros: 1.44001E+02 gives "144.001".
TEST(NecNumbers, FrequenciesAreReadExactlyAndNamedByTheirShortestDecimal) {
  struct Case {
    std::string_view text;
    std::optional<std::string> shortest;
  };
  const Case cases[] = {
      {"1.4100E+01", "14.1"},
      {"1.44000E+02", "144"},
      {"1.44001E+02", "144.001"},
      {"7.0500E+00", "7.05"},
      {"1.0000E-03", "0.001"},
      {"1.00000E-03", "0.001"},
      {"5.0000E+03", "5000"},
      {"0.0000E+00", "0"},
      {"5E+00", "5"},
      {"1.4100e+01", "14.1"},
      {"1.4100E01", "14.1"},
      {"1.41000000000000E+01", "14.1"},  // 15 digits
      {"1.410000000000000E+01", std::nullopt},  // 16 digits: more than a mantissa keeps
      {"1.4100E+1000", std::nullopt},
      {"1.4100E+", std::nullopt},
      {"1.4100", std::nullopt},
      {"E+01", std::nullopt},
      {"-1.4100E+01", std::nullopt},
      {"1.41.00E+01", std::nullopt},
      {"1.4x00E+01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto number = ExponentialNumber(c.text);
    ASSERT_EQ(number.has_value(), c.shortest.has_value());
    if (number) {
      EXPECT_EQ(ShortestDecimal(*number), *c.shortest);
    }
  }
}

TEST(NecNumbers, SweepStepsAreAddedExactlyUntilTheDigitsOverflow) {
  const auto first = ExponentialNumber("1.44000E+02");
  const auto step = ExponentialNumber("1.00000E-03");
  ASSERT_TRUE(first && step);
  // In binary 144 + 3 * 0.001 is not 144.003: the exact sum is.
  const auto third = Sum(*first, 3, *step);
  ASSERT_TRUE(third);
  EXPECT_EQ(ShortestDecimal(*third), "144.003");
  // The nearest double is taken only once, from the exact sum.
  EXPECT_DOUBLE_EQ(ToDouble(*third), 144.003);
  EXPECT_EQ(ShortestDecimal(*Sum(*first, 0, *step)), "144");

  const auto huge = ExponentialNumber("9.99999999999999E+300");
  ASSERT_TRUE(huge);
  // Adding 0.001 to a number near 1E+301 needs more digits than are kept, so Sum gives none.
  // INT64_MAX / 2 steps also give none.
  EXPECT_FALSE(Sum(*huge, 1, *step).has_value());
  EXPECT_FALSE(Sum(*first, INT64_MAX / 2, *step).has_value());
}

TEST(NecNumbers, FieldsAreSplitAtBlanksTabsAndCarriageReturns) {
  std::array<std::string_view, 3> fields;
  // Empty fields between separators are dropped, and at most fields.size() are filled. The fourth
  // field, "MHz", is left out and the count returned is 3.
  EXPECT_EQ(NecFields(" \t FREQUENCY :\t1.4100E+01 MHz\r", fields), 3u);
  EXPECT_EQ(fields[0], "FREQUENCY");
  EXPECT_EQ(fields[1], ":");
  EXPECT_EQ(fields[2], "1.4100E+01");
  EXPECT_EQ(NecFields(" 0.00 \r", fields), 1u);
  EXPECT_EQ(fields[0], "0.00");
  // A line of separators only gives no fields.
  EXPECT_EQ(NecFields(" \t\r", fields), 0u);
}

}  // namespace
}  // namespace orvane
