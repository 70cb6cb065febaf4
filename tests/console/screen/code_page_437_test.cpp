/*
 * Checks GlyphByte against the IBM437 character map. Characters in the map give their byte,
 * including control codes and 0x7F. Characters outside it, such as the euro sign, give kNoGlyph.
 */
#include "console/screen/code_page_437.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// Bytes from the IBM437 character map.
TEST(CodePage437Test, CharactersGetTheirGlyphOrTheSquare) {
  struct Case {
    char32_t character;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {U'A', 0x41},         {U'\x1B', 0x1B},       {U'\x7F', 0x7F},
      {U'\u00C7', 0x80},    {U'\u00E9', 0x82},     {U'\u00DC', 0x9A},
      {U'\u00DF', 0xE1},    {U'\u00F1', 0xA4},     {U'\u2591', 0xB0},
      {U'\u03B1', 0xE0},    {U'\u25A0', 0xFE},     {U'\u00A0', 0xFF},
      {U'\u20AC', kNoGlyph}, {U'\u00E3', kNoGlyph}, {U'\u0430', kNoGlyph},
      {U'\U0001F600', kNoGlyph},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.character));
    EXPECT_EQ(GlyphByte(c.character), c.byte);
  }
}

}  // namespace
}  // namespace orvane
