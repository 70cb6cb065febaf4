#pragma once

#include <cstdint>
#include <vector>

namespace orvane {

// Rows first to first + count - 1 of an image, counted from 0 at the top.
struct RowBand {
  int first = 0;
  int count = 0;

  bool operator==(const RowBand&) const = default;
};

// A copy of the last image handed to a texture, so that the next one is sent as only the band of
// rows that differ. Frames may be skipped between two uploads; the band is always taken against
// what was uploaded. Window thread only.
class FrameMirror {
 public:
  // The rows of the image (width x height pixels, rows top to bottom) that differ from the last
  // image given: every row the first time and after a change of size, none when nothing changed.
  // The copy then holds the image.
  RowBand Update(const std::uint32_t* pixels, int width, int height);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace orvane
