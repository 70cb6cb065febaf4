// A result's values read as numbers: one grammar for a whole text, a field with blanks around it,
// and the shortcut for the usual line that must give the same numbers or step aside.

#include "conversion/decimal_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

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
// it: numbers of another form, other line ends, a text that ends before the line does.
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
      // The line of a whole table's result: its first two bytes spaces, eight bytes, CR LF.
      {"  12345.67\r\n", 12345.67, 12},
      {"  -1234.50\r\n", -1234.5, 12},
      {" -12345.67\r\n", -12345.67, 12},
      {"1234567,89\r\n", 1234567.89, 12},
      {"      -.25\r\n", std::nullopt},
      {"    - 1.25\r\n", std::nullopt},
      {"    1-1.25\r\n", std::nullopt},
      {"   1 1.25\r\n", std::nullopt},
      {"     \xb7" "1.25\r\n", std::nullopt},
      {"      7;25\r\n", std::nullopt},
      {"      7.2-\r\n", std::nullopt},
      {"      7.25\n\r", std::nullopt},
      // The exporters' "no value", with either mark, and its near neighbours.
      {"   -999.99\r\n", -999.99, 12},
      {"   -999,99\r\n", -999.99, 12},
      {"   -999.98\r\n", -999.98, 12},
      {"    999.99\r\n", 999.99, 12},
      {"   -999;99\r\n", std::nullopt},
      {"   -999.99\r\r", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Exactly the text's bytes, so that a read past its end is seen by the address sanitizer.
    const std::unique_ptr<char[]> bytes(new char[c.text.size()]);
    c.text.copy(bytes.get(), c.text.size());
    const UsualLine line = ReadUsualLine(bytes.get(), bytes.get() + c.text.size());
    ASSERT_EQ(line.next != nullptr, c.value.has_value());
    if (line.next == nullptr) continue;
    EXPECT_EQ(line.value, *c.value);
    EXPECT_EQ(std::signbit(line.value), std::signbit(*c.value));
    EXPECT_EQ(line.next, bytes.get() + c.lineLength);
    EXPECT_EQ(FieldValue(c.text.substr(0, c.lineLength - 2)), line.value);
  }
}

// Spaces, a "-" or none, digits, a mark, two decimals and CR LF: the line the shortcut is for.
bool IsUsualLine(std::string_view text) {
  std::size_t whole = text.find_first_not_of(' ');
  if (whole != std::string_view::npos && text[whole] == '-') ++whole;
  const std::size_t mark = text.find_first_not_of("0123456789", whole);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  return mark != std::string_view::npos && mark > whole && text.size() == mark + 5 &&
         (text[mark] == '.' || text[mark] == ',') && isDigit(text[mark + 1]) &&
         isDigit(text[mark + 2]) && text.substr(mark + 3) == "\r\n";
}

// Usual lines of twelve bytes, and the same with one byte changed to one of the characters that
// matter to the whole-table form: whatever the shortcut reads is the line's FieldValue, and every
// usual line is read. Each line and the one before it are also read as a pair: the pair is read
// exactly when both are whole-table lines, with the same numbers.
TEST(ReadUsualLine, ReadsTwelveByteLinesAsFieldValueDoes) {
  constexpr char kAlphabet[] = {' ', '-', '+', '.', ',', '0', '9', 'x', '\t', '\r', '\n', '\xb9'};
  std::mt19937 random(20261214);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kAlphabet) - 1);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> wholeDigits(1, 7);
  std::uniform_int_distribution<int> position(0, 11);
  std::string before;
  for (int round = 0; round < 20000; ++round) {
    const int whole = wholeDigits(random);
    const bool negative = whole < 7 && round % 3 == 0;
    std::string text(static_cast<std::size_t>(7 - whole - negative), ' ');
    if (negative) text += '-';
    for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + digit(random));
    text += round % 2 == 0 ? '.' : ',';
    text += static_cast<char>('0' + digit(random));
    text += static_cast<char>('0' + digit(random));
    text += "\r\n";
    // Runs of the exporters' "no value", as below a ground, so that pairs of them are read too.
    if (round % 10 < 3) text = round % 2 == 0 ? "   -999.99\r\n" : "   -999,99\r\n";
    if (round % 4 != 0) text[static_cast<std::size_t>(position(random))] = kAlphabet[pick(random)];
    SCOPED_TRACE("'" + before + "' then '" + text + "'");
    const std::unique_ptr<char[]> bytes(new char[text.size()]);
    text.copy(bytes.get(), text.size());
    const UsualLine line = ReadUsualLine(bytes.get(), bytes.get() + text.size());
    if (line.next == nullptr) {
      ASSERT_FALSE(IsUsualLine(text));
    } else {
      ASSERT_EQ(line.next, bytes.get() + text.size());
      const std::optional<double> field = FieldValue(text.substr(0, 10));
      ASSERT_TRUE(field.has_value());
      ASSERT_EQ(line.value, *field);
      ASSERT_EQ(std::signbit(line.value), std::signbit(*field));
    }

    if (!before.empty()) {
      const std::string pair = before + text;
      const std::unique_ptr<char[]> pairBytes(new char[pair.size()]);
      pair.copy(pairBytes.get(), pair.size());
      double first, second, pairValues[2];
      const bool bothWhole = ReadWholeTableLine(pairBytes.get(), first) &&
                             ReadWholeTableLine(pairBytes.get() + 12, second);
      ASSERT_EQ(ReadTwoWholeTableLines(pairBytes.get(), pairValues), bothWhole);
      if (bothWhole) {
        ASSERT_EQ(pairValues[0], first);
        ASSERT_EQ(pairValues[1], second);
        ASSERT_EQ(std::signbit(pairValues[0]), std::signbit(first));
        ASSERT_EQ(std::signbit(pairValues[1]), std::signbit(second));
      }
    }
    before = text;
  }
}

}  // namespace
}  // namespace orvane
