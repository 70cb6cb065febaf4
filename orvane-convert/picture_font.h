#pragma once

#include <cairo.h>

// The face the pictures' texts are set in: DejaVu Sans, the font the setup installs.
namespace orvane {

// The font file fonts-dejavu-core installs.
inline constexpr char kPictureFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The name fontconfig knows it by.
inline constexpr char kPictureFontFamily[] = "DejaVu Sans";

// The face read straight from kPictureFontFile, or, when that cannot be read, the face fontconfig
// finds for kPictureFontFamily. Made once and kept until the process ends. Reading the file with
// FreeType takes under a millisecond, while setting up fontconfig took 8 to 12 ms, most of the
// cost of a one-picture call. Call only once Cairo is loaded (LoadCairo).
cairo_font_face_t* PictureFontFace();

// The face read from a TrueType file with FreeType; none when the file or FreeType cannot be read.
cairo_font_face_t* FontFaceFromFile(const char* path);

}  // namespace orvane
