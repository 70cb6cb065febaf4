/*
 * Holds one image in an OpenGL texture and draws it as a textured quad. Upload creates the texture
 * once and records its size; UploadRows replaces a band of rows, or falls back to Upload when
 * there is no texture or the size differs; Draw sets every state it relies on each call.
 */
#include "console/window/gl_image.h"

#include <GL/glew.h>

#include <cstddef>

namespace orvane {

void GlImage::Upload(const std::uint32_t* pixels, int width, int height) {
  if (texture_ == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture_ = name;
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Rows of 32-bit pixels are always 4-byte aligned, and a row length of 0 means rows lie width
  // pixels apart.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  width_ = width;
  height_ = height;
}

void GlImage::UploadRows(const std::uint32_t* pixels, int width, int height, int firstRow,
                         int rowCount) {
  if (texture_ == 0 || width != width_ || height != height_) {
    Upload(pixels, width, height);
    return;
  }
  // An empty band, as an unchanged frame gives, uploads nothing.
  if (rowCount <= 0) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // For firstRow 3 and width 640 the data starts at pixel 1920, and texture rows 3 onward are
  // replaced.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rowCount, GL_BGRA, GL_UNSIGNED_BYTE,
                  pixels + static_cast<std::ptrdiff_t>(firstRow) * width);
}

void GlImage::Draw(int x, int y, int width, int height, bool smooth) const {
  if (texture_ == 0) return;
  // With identity matrices the quad's corners at -1 and 1 land on this rectangle's edges.
  glViewport(x, y, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_);
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  // Texture row 0 is the image's top row.
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-1.0f, 1.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-1.0f, -1.0f);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

void ClearToBlack(int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace orvane
