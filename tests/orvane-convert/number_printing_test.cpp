// The converter's own printing of single numbers, which Cairo's picture writers call through
// snprintf: it must give glibc's text to the byte, or decline and leave the arguments to glibc.

#include "orvane-convert/number_printing.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvane {
namespace {

// One format and its arguments printed into `size` bytes by ours and then by glibc's vsnprintf,
// from the same va_list: glibc's text shows that ours left the arguments unread.
struct Printed {
  std::optional<int> oursLength;
  std::string ours;  // the whole buffer, bytes past the end mark included
  int glibcLength = 0;
  std::string glibc;
};

Printed PrintBoth(std::size_t size, const char* format, ...) {
  std::vector<char> ours(size + 4, '#');
  std::vector<char> glibc(size + 4, '#');
  Printed printed;
  va_list args;
  va_start(args, format);
  printed.oursLength = PrintOneNumber(size == 0 ? nullptr : ours.data(), size, format, args);
  printed.glibcLength = std::vsnprintf(size == 0 ? nullptr : glibc.data(), size, format, args);
  va_end(args);
  printed.ours.assign(ours.begin(), ours.end());
  printed.glibc.assign(glibc.begin(), glibc.end());
  return printed;
}

void ExpectSame(const Printed& printed, const std::string& what) {
  ASSERT_TRUE(printed.oursLength.has_value()) << what;
  EXPECT_EQ(*printed.oursLength, printed.glibcLength) << what;
  EXPECT_EQ(printed.ours, printed.glibc) << what;
}

// Cairo prints coordinates of 1/256 pixel: every multiple of 1/256 in ±300 pixels, where each
// one whose seventh and eighth decimals are 50 lies exactly halfway between two six-decimal texts
// (1/128 = 0.0078125), and printf rounds it to the even one.
TEST(NumberPrintingTest, EveryCoordinateOfAQuarterPixelGridAsGlibc) {
  for (std::int32_t k = -300 * 256; k <= 300 * 256; ++k) {
    const double value = k / 256.0;
    ExpectSame(PrintBoth(64, "%f", value), std::to_string(k) + "/256");
    if (HasFailure()) return;
  }
}

TEST(NumberPrintingTest, ChosenNumbersAndFormatsAsGlibc) {
  const double values[] = {0.0,
                           -0.0,
                           0.1,
                           0.09999999999999999,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.0078125,
                           0.0234375,
                           3.578125,
                           490,
                           -999.99,
                           1e-7,
                           5e-7,
                           1e15 + 0.5,
                           9007199254740993.0,
                           1e22,
                           1e300,
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           std::numeric_limits<double>::denorm_min()};
  const char* formats[] = {"%f", "%.0f", "%.1f", "%.2f", "%.3f", "%.18f", "%.40f"};
  for (const double value : values) {
    for (const char* format : formats) {
      char what[96];
      std::snprintf(what, sizeof what, "%s of %a", format, value);
      ExpectSame(PrintBoth(400, format, value), what);
    }
    // "%.*f" takes its decimals from the arguments; a negative count is printf's default of six.
    for (const int decimals : {-1, 0, 3, 6, 17}) {
      ExpectSame(PrintBoth(400, "%.*f", decimals, value), "%.*f, " + std::to_string(decimals));
    }
  }
}

// Any double, one with a long binary fraction, and one that is a whole number of 2^-20 (read
// with integers), each in turn with formats of none to 18 decimals.
TEST(NumberPrintingTest, RandomDoublesAsGlibc) {
  const char* formats[] = {"%f", "%.18f", "%.0f", "%.3f", "%.9f", "%.10f"};
  std::mt19937_64 random(20261214);
  for (int k = 0; k < 300000; ++k) {
    const std::uint64_t bits = random();
    double value;
    switch (k % 3) {
      case 0:
        std::memcpy(&value, &bits, sizeof value);
        break;
      case 1:
        value = std::ldexp(static_cast<double>(bits >> 11), -43) - 1024.0;
        break;
      default:
        value = std::ldexp(static_cast<double>(static_cast<std::int64_t>(bits) >> (11 + bits % 50)),
                           -20);
        break;
    }
    if (!std::isfinite(value)) continue;
    const char* format = formats[(k / 3) % std::size(formats)];
    ExpectSame(PrintBoth(400, format, value), std::string(format) + " of " + std::to_string(bits));
    if (HasFailure()) return;
  }
}

TEST(NumberPrintingTest, WholeNumbersAsGlibc) {
  for (const int value : {0, 1, -1, 9, 10, 255, -1000, 123456789, INT_MAX, INT_MIN}) {
    ExpectSame(PrintBoth(32, "%d", value), std::to_string(value));
  }
}

// snprintf writes what fits and the end mark, and counts the whole text.
TEST(NumberPrintingTest, TruncatedAsGlibc) {
  for (const std::size_t size : {0, 1, 2, 4, 8, 9, 10}) {
    ExpectSame(PrintBoth(size, "%f", -123.4375), "size " + std::to_string(size));
    ExpectSame(PrintBoth(size, "%d", -12345), "size " + std::to_string(size));
  }
}

// Formats of more than one number, with flags, widths or other conversions, numbers that are not
// finite and decimals beyond its room go to glibc, with the arguments as they were.
TEST(NumberPrintingTest, DeclinesWhatItDoesNotPrint) {
  struct Case {
    const char* format;
    double value;
  };
  const Case cases[] = {
      {"%g", 1.5},  {"%e", 1.5},       {"%5f", 1.5},       {"%+f", 1.5},   {"%lf", 1.5},
      {"x%f", 1.5}, {"%f ", 1.5},      {"%.f", 1.5},       {"%.41f", 1.5}, {"%.100f", 1.5},
      {"%f", NAN},  {"%f", -INFINITY}, {"%.3f", INFINITY},
  };
  for (const Case& c : cases) {
    const Printed printed = PrintBoth(400, c.format, c.value);
    EXPECT_FALSE(printed.oursLength.has_value()) << c.format << " of " << c.value;
    EXPECT_EQ(printed.ours, std::string(404, '#')) << c.format;
    char alone[400];
    std::snprintf(alone, sizeof alone, c.format, c.value);
    EXPECT_EQ(std::string(printed.glibc.c_str()), alone) << c.format;
  }
  const Printed pair = PrintBoth(64, "%f %f", 1.5, 2.5);
  EXPECT_FALSE(pair.oursLength.has_value());
  EXPECT_EQ(std::string(pair.glibc.c_str()), "1.500000 2.500000");
}

// printf rounds in the mode set; std::to_chars always to nearest, so another mode goes to glibc.
TEST(NumberPrintingTest, DeclinesUnderAnotherRounding) {
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const Printed printed = PrintBoth(64, "%f", 0.0078125);
  std::fesetround(FE_TONEAREST);
  EXPECT_FALSE(printed.oursLength.has_value());
  EXPECT_EQ(std::string(printed.glibc.c_str()), "0.007813");
  EXPECT_EQ(std::string(PrintBoth(64, "%f", 0.0078125).ours.c_str()), "0.007812");
}

}  // namespace
}  // namespace orvane
