#pragma once

#include <cstdint>
#include <span>

namespace orvane {

// The window icon (orvane/orvane.svg) at 16, 32 and 48 pixels, laid out as _NET_WM_ICON wants it:
// for each size its width, its height, then its pixels as 0xAARRGGBB, rows top to bottom.
std::span<const std::uint32_t> WindowIcon();

}  // namespace orvane
