#pragma once

#include <array>
#include <cstdint>

namespace orvane {

constexpr int kPaletteColours = 16;

// The standard 16 colours of the VGA text modes as 0xAARRGGBB, fully opaque. Colour 6 is brown
// (0xAA5500), not dark yellow.
constexpr std::array<std::uint32_t, kPaletteColours> kPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

}  // namespace orvane
