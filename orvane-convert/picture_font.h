#pragma once

#include <cairo.h>

// The face the pictures' texts are set in: Nimbus Sans, the font the setup installs. Its glyphs'
// outlines are cubic curves, which an SVG or a PDF holds in about a third fewer numbers than the
// quadratic ones of a TrueType font such as DejaVu Sans: writing those numbers out was the largest
// part of an SVG picture's time (3,201 numbers against 2,199 for the same texts).
namespace orvane {

// The font file fonts-urw-base35 installs.
inline constexpr char kPictureFontFile[] =
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
// The name fontconfig knows it by.
inline constexpr char kPictureFontFamily[] = "Nimbus Sans";

// The face read straight from kPictureFontFile, or, when that cannot be read, the face fontconfig
// finds for kPictureFontFamily. Made once and kept until the process ends. Reading the file with
// FreeType takes under a millisecond, while setting up fontconfig took 8 to 12 ms, most of the
// cost of a one-picture call. Call only once Cairo is loaded (LoadCairo).
cairo_font_face_t* PictureFontFace();

// The face read from a font file with FreeType; none when the file or FreeType cannot be read.
cairo_font_face_t* FontFaceFromFile(const char* path);

}  // namespace orvane
