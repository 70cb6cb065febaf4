#pragma once

#include "orvane-convert/picture_description.h"

// Pictures written as SVG text by the program itself, without Cairo: coordinates with
// kSvgDecimals decimals (a hundredth of a pixel, far below what any viewer shows), texts as
// <text> elements naming the pictures' font families, so that a viewer can select and search
// them. What a lasting layer becomes is made once per process and copied into each picture.
namespace orvane {

inline constexpr int kSvgDecimals = 2;

const PictureWriter& SvgPictureWriter();

}  // namespace orvane
