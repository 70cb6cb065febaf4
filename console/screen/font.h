#pragma once

#include <array>
#include <cstdint>

namespace orvane {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kGlyphCount = 256;
constexpr int kGlyphBytes = kGlyphWidth * kGlyphHeight;
constexpr int kFontBytes = kGlyphCount * kGlyphBytes;

// The built-in code page 437 font: 256 glyphs of 16 rows of 8 pixels, top row first, one byte
// per pixel, 0 for background and 255 for foreground.
extern const std::array<std::uint8_t, kFontBytes> kFontGlyphs;

// The 128 pixel bytes of one character's glyph.
inline const std::uint8_t* GlyphPixels(std::uint8_t character) {
  return kFontGlyphs.data() + character * kGlyphBytes;
}

}  // namespace orvane
