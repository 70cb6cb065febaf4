// A result's values read as numbers: one grammar for a whole text, a field with blanks around it,
// and the shortcut for the usual line that must give the same numbers or step aside.

#include "conversion/decimal_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace orvane {
namespace {

TEST(DecimalValue, ReadsEitherMarkAndRefusesAnyOtherText) {
  struct Case {
    std::string text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"7.25", 7.25},
      {"-3,50", -3.5},
      {"+1.5", 1.5},
      {"12", 12.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-999.99", -999.99},
      {"-0.00", -0.0},
      // More digits than a double holds exactly: rounded as the library rounds them.
      {"12345678901234567.25", 12345678901234567.25},
      {"0,1000000000000000055511151231257827", 0.1},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {" 1.0", std::nullopt},
      {"1.0 ", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1,2.3", std::nullopt},
      {"1e3", std::nullopt},
      {"+-4", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"0x1p3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    const std::optional<double> value = DecimalValue(c.text);
    ASSERT_EQ(value.has_value(), c.value.has_value());
    if (value) {
      EXPECT_EQ(*value, *c.value);
      EXPECT_EQ(std::signbit(*value), std::signbit(*c.value));
    }
  }
}

TEST(FieldValue, AllowsBlanksAroundTheNumberOnly) {
  struct Case {
    std::string field;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"     -9,14", -9.14}, {"\t 7.25 \t", 7.25}, {"12", 12.0},
      {"   - 1.0", std::nullopt}, {"  1.0 x", std::nullopt}, {"      ", std::nullopt},
      {"1.0\r", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.field + "'");
    EXPECT_EQ(FieldValue(c.field), c.value);
  }
}

// The shortcut reads the usual line as FieldValue reads its field, and leaves every other line to
// it untouched: numbers of another form, other line ends, a text that ends before the line does.
TEST(ReadUsualLine, GivesFieldValuesNumberOrStepsAside) {
  struct Case {
    std::string text;
    std::optional<double> value;  // none: stepped aside
    std::size_t lineLength = 0;   // read, when not stepped aside
  };
  const Case cases[] = {
      {"     -9,14\r\n      1.00\r\n", -9.14, 12},
      {"      7.25\r\n", 7.25, 12},
      {"   -999.99\r\n", -999.99, 12},
      {"     -0.00\r\n", -0.0, 12},
      {"-1.50\r\n", -1.5, 7},
      {"1234567890123.45\r\n", 1234567890123.45, 18},
      {"  12345678901234.56\r\n", std::nullopt},  // more whole digits than it takes
      {"      7.25\n", std::nullopt},
      {"      7.25 \r\n", std::nullopt},
      {"      7.250\r\n", std::nullopt},
      {"      7.2\r\n", std::nullopt},
      {"       725\r\n", std::nullopt},
      {"     +7.25\r\n", std::nullopt},
      {"\t    7.25\r\n", std::nullopt},
      {"     -.25\r\n", std::nullopt},
      {"     --7.25\r\n", std::nullopt},
      {"      7.25\r", std::nullopt},
      {"      7.25", std::nullopt},
      {"          ", std::nullopt},
      {"1.2\r\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Exactly the text's bytes, so that a read past its end is seen by the address sanitizer.
    const std::unique_ptr<char[]> bytes(new char[c.text.size()]);
    c.text.copy(bytes.get(), c.text.size());
    const char* at = bytes.get();
    double value = NAN;
    const bool read = ReadUsualLine(at, bytes.get() + c.text.size(), value);
    ASSERT_EQ(read, c.value.has_value());
    if (!read) {
      EXPECT_EQ(at, bytes.get());
      continue;
    }
    EXPECT_EQ(value, *c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(*c.value));
    EXPECT_EQ(at, bytes.get() + c.lineLength);
    EXPECT_EQ(FieldValue(c.text.substr(0, c.lineLength - 2)), value);
  }
}

}  // namespace
}  // namespace orvane
