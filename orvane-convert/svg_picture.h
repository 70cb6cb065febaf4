#pragma once

#include "orvane-convert/picture_description.h"

// Pictures written as SVG text by the program itself, without Cairo: coordinates with
// kSvgDecimals decimals (a hundredth of a pixel, far below what any viewer shows), texts as
// <text> elements in the pictures' font and the usual sans-serif faces after it, so that a
// viewer can select and search them. What a lasting layer becomes is made once per process and
// copied into each picture.
namespace orvane {

inline constexpr int kSvgDecimals = 2;

// The font-family the texts name: Nimbus Sans first, as the other formats draw them.
inline constexpr char kSvgFontFamily[] =
    "'Nimbus Sans', 'Nimbus Sans L', Helvetica, Arial, 'Liberation Sans', sans-serif";

const PictureWriter& SvgPictureWriter();

}  // namespace orvane
