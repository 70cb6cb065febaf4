#pragma once

// Reads an X Window Dump (as written by `xwd -silent -id WINDOW`): a header of big-endian
// 32-bit fields, the window name, the colour map entries, then the pixels. Only ZPixmap images of
// 24 or 32 bits per pixel with 8-bit channel masks (true or direct colour) are taken, in either
// byte order; that is what an X server of depth 24 dumps.
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::tools {

// An image as 0x00RRGGBB values, rows top to bottom.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

namespace xwd {

constexpr std::size_t kHeaderFields = 25;
constexpr std::size_t kHeaderBytes = kHeaderFields * 4;
constexpr std::size_t kColourEntryBytes = 12;
constexpr std::uint32_t kFileVersion = 7;
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kMsbFirst = 1;
constexpr std::uint32_t kTrueColor = 4;
constexpr std::uint32_t kDirectColor = 5;

// Field positions in the header, in units of 32-bit fields.
enum Field {
  kHeaderSize = 0,
  kVersion = 1,
  kPixmapFormat = 2,
  kPixmapWidth = 4,
  kPixmapHeight = 5,
  kByteOrder = 7,
  kBitsPerPixel = 11,
  kBytesPerLine = 12,
  kVisualClass = 13,
  kRedMask = 14,
  kGreenMask = 15,
  kBlueMask = 16,
  kColourCount = 19,
};

inline std::uint32_t BigEndian32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

// The 8-bit channel a mask selects; masks of another width are rejected by ReadXwd.
inline std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  return (value & mask) >> std::countr_zero(mask);
}

}  // namespace xwd

// Throws std::runtime_error naming what is wrong with the dump.
inline RgbImage ReadXwd(const std::vector<std::uint8_t>& bytes) {
  using namespace xwd;
  auto fail = [](const std::string& what) { throw std::runtime_error("XWD: " + what); };
  if (bytes.size() < kHeaderBytes) fail("file shorter than its header");
  auto field = [&](Field which) { return BigEndian32(bytes.data() + which * 4); };

  if (field(kVersion) != kFileVersion) fail("not a version 7 dump");
  if (field(kPixmapFormat) != kZPixmap) fail("not a ZPixmap image");
  const std::uint32_t visual = field(kVisualClass);
  if (visual != kTrueColor && visual != kDirectColor) fail("not a true or direct colour image");
  const std::uint32_t bitsPerPixel = field(kBitsPerPixel);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) fail("not 24 or 32 bits per pixel");
  const std::uint32_t masks[3] = {field(kRedMask), field(kGreenMask), field(kBlueMask)};
  for (std::uint32_t mask : masks) {
    if (std::popcount(mask) != 8 || (mask >> std::countr_zero(mask)) != 0xFF) {
      fail("colour masks other than 8 bits wide");
    }
  }

  const std::uint64_t width = field(kPixmapWidth);
  const std::uint64_t height = field(kPixmapHeight);
  const std::uint64_t bytesPerPixel = bitsPerPixel / 8;
  const std::uint64_t bytesPerLine = field(kBytesPerLine);
  if (width == 0 || height == 0 || width > 1u << 15 || height > 1u << 15) fail("bad image size");
  if (bytesPerLine < width * bytesPerPixel) fail("lines shorter than the image width");
  const std::uint64_t start =
      std::uint64_t{field(kHeaderSize)} + std::uint64_t{field(kColourCount)} * kColourEntryBytes;
  if (field(kHeaderSize) < kHeaderBytes ||
      start + bytesPerLine * (height - 1) + width * bytesPerPixel > bytes.size()) {
    fail("file shorter than its pixels");
  }

  const bool msbFirst = field(kByteOrder) == kMsbFirst;
  RgbImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(width * height);
  for (std::uint64_t y = 0; y < height; ++y) {
    const std::uint8_t* line = bytes.data() + start + y * bytesPerLine;
    for (std::uint64_t x = 0; x < width; ++x) {
      const std::uint8_t* at = line + x * bytesPerPixel;
      std::uint32_t value = 0;
      for (std::uint64_t b = 0; b < bytesPerPixel; ++b) {
        const std::uint8_t byte = msbFirst ? at[b] : at[bytesPerPixel - 1 - b];
        value = (value << 8) | byte;
      }
      image.pixels[y * width + x] = (Channel(value, masks[0]) << 16) |
                                    (Channel(value, masks[1]) << 8) | Channel(value, masks[2]);
    }
  }
  return image;
}

}  // namespace orvane::tools
