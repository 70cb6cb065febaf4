#include "support/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

struct Utf8Case {
  char32_t character;
  std::string bytes;
};

// One character of each sequence length, at the edges of the lengths.
TEST(Utf8Test, EncodesAndDecodesEachLength) {
  const Utf8Case cases[] = {
      {U'\x01', "\x01"},           {U'A', "A"},
      {U'\x7F', "\x7F"},           {U'\u0080', "\xC2\x80"},
      {U'\u00E9', "\xC3\xA9"},     {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"}, {U'\u20AC', "\xE2\x82\xAC"},
      {U'\uFFFD', "\xEF\xBF\xBD"}, {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.character));
    Text encoded;
    AppendUtf8(encoded, c.character);
    EXPECT_EQ(encoded, c.bytes);
    std::size_t position = 0;
    EXPECT_EQ(NextUtf8(c.bytes, position), c.character);
    EXPECT_EQ(position, c.bytes.size());
    EXPECT_EQ(LastUtf8Start("ab" + c.bytes), 2u);
    EXPECT_EQ(Utf8Length("ab" + c.bytes), 3u);
  }
}

// A byte that does not begin a whole, shortest sequence is one character of its own, so a text
// that is not UTF-8 is still walked byte by byte and Backspace removes one byte of it.
TEST(Utf8Test, BrokenSequencesAreSingleBytes) {
  const std::string cases[] = {
      "\xC3",              // cut short
      "\xC3" "A",          // no continuation
      "\xC0\xAF",          // overlong '/'
      "\xE0\x80\xAF",      // overlong '/'
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\x80",              // a continuation alone
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::size_t position = 0;
    EXPECT_EQ(NextUtf8(bytes, position), static_cast<unsigned char>(bytes[0]));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(Utf8Length(bytes), bytes.size());
    EXPECT_EQ(LastUtf8Start(bytes), bytes.size() - 1);
  }
}

// A name cut to a length in bytes ends on a character boundary: 124 'é' (248 bytes) cut to 247
// keep 123 of them, not a lone lead byte.
TEST(Utf8Test, PrefixEndsBetweenCharacters) {
  std::string eAcute;
  for (int k = 0; k < 124; ++k) eAcute += "\xC3\xA9";
  struct Case {
    std::string text;
    std::size_t bytes;
    std::string prefix;
  };
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abc", 2, "ab"},
      {"abc", 0, ""},
      {eAcute, 248, eAcute},
      {eAcute, 247, eAcute.substr(0, 246)},
      {eAcute, 246, eAcute.substr(0, 246)},
      {"a\xE2\x82\xAC" "b", 3, "a"},  // inside a 3-byte sequence
      {"a\xE2\x82\xAC" "b", 4, "a\xE2\x82\xAC"},
      {"\xF0\x90\x80\x80", 3, ""},
      {"\xC3\xA9\xF0\x90\x80\x80x", 5, "\xC3\xA9"},
      // Bytes that are no whole character stand alone, so they may be cut after.
      {"a\xC3" "b", 2, "a\xC3"},
      {"\x80\x80\x80", 2, "\x80\x80"},
      {"\xE2\x82" "bc", 1, "\xE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " to " + std::to_string(c.bytes));
    EXPECT_EQ(Utf8Prefix(c.text, c.bytes), c.prefix);
  }
}

}  // namespace
}  // namespace orvane
