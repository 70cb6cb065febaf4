#pragma once

#include <cstdint>

namespace orvane {

// A 32-bit image (bytes B, G, R, A in memory, rows top to bottom) kept in a texture of the
// current OpenGL context and drawn as one textured rectangle. Window thread only.
class GlImage {
 public:
  // Uploads the pixels; the first upload creates the texture in the current context.
  void Upload(const std::uint32_t* pixels, int width, int height);

  // Uploads only rows firstRow to firstRow + rowCount - 1 (from the top) of the image, which
  // must otherwise equal the one uploaded last; the whole image when the texture does not exist
  // yet or holds an image of another size.
  void UploadRows(const std::uint32_t* pixels, int width, int height, int firstRow, int rowCount);

  // Draws the whole image over the rectangle (window pixels, origin at the bottom left).
  // Without smoothing every pixel takes the nearest image pixel, so a rectangle of the image's
  // own size shows it pixel for pixel.
  void Draw(int x, int y, int width, int height, bool smooth) const;

  // The texture went with its context (the window was destroyed).
  void Forget() { texture_ = 0; }

 private:
  unsigned texture_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// Clears the current window's back buffer to black.
void ClearToBlack(int width, int height);

}  // namespace orvane
