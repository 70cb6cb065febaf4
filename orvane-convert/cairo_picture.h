#pragma once

#include <string>

#include "orvane-convert/picture_description.h"

// PNG and PDF pictures drawn with Cairo, their texts set with Pango (cairo_library.h), loaded when
// the first is asked for.
namespace orvane {

enum class CairoFormat { kPng, kPdf };

const PictureWriter& CairoPictureWriter(CairoFormat format);

// Whether Cairo and Pango can be loaded on this machine and the pictures' font read; otherwise
// why, as words that follow the option asking for the picture ("needs the Cairo and Pango
// libraries...").
bool CairoCanDraw(std::string& why);

// Once CairoCanDraw has returned true: why the pictures' font is not the face fontconfig first
// found (its file cannot be read) and which is used instead; empty when it is.
std::string CairoFontNotice();

// The PNG's zlib level; rows are written without a filter. A PNG is for looking at, not
// archiving: level 1 without a filter compresses the picture's 2.1 MB of pixels in a quarter of
// the time Cairo's own writer took (libpng's defaults, level 6 and the filter chosen per row among
// all five: 24 ms against 6 ms), and as the picture is mostly white, the file is even a sixth
// smaller (108 KB against 129 KB).
inline constexpr int kPngCompressionLevel = 1;

}  // namespace orvane
