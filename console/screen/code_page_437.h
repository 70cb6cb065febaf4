#pragma once

#include <cstdint>

namespace orvane {

// The byte of code page 437 whose glyph the console shows for a character: the byte itself
// below 128 (control codes show their glyphs too), the code page's byte for the characters of
// its upper half, and kNoGlyph for a character the code page lacks (the euro sign, for one).
constexpr std::uint8_t kNoGlyph = 0xFE;  // the small square
std::uint8_t GlyphByte(char32_t character);

}  // namespace orvane
