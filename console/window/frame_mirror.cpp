/*
 * Keeps a copy of the last image and compares each new one with it row by row, returning the band
 * from the first to the last differing row and copying that band in.
 */
#include "console/window/frame_mirror.h"

#include <algorithm>
#include <cstddef>

namespace orvane {

RowBand FrameMirror::Update(const std::uint32_t* pixels, int width, int height) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    pixels_.assign(pixels, pixels + size);
    return {0, height};
  }
  const auto rowDiffers = [&](int row) {
    const std::size_t start = static_cast<std::size_t>(row) * width;
    return !std::equal(pixels + start, pixels + start + width, pixels_.begin() + start);
  };
  int first = 0;
  while (first < height && !rowDiffers(first)) ++first;
  if (first == height) return {};
  int last = height - 1;
  while (!rowDiffers(last)) --last;
  const std::size_t start = static_cast<std::size_t>(first) * width;
  const std::size_t end = static_cast<std::size_t>(last + 1) * width;
  std::copy(pixels + start, pixels + end, pixels_.begin() + start);
  return {first, last - first + 1};
}

}  // namespace orvane
