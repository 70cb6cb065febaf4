#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/analysed_pattern.h"

// The picture of a result's pattern: its azimuth and elevation cuts side by side on the ARRL
// log-periodic polar scale, and a caption with the pattern's figures. The pattern's numbers give
// what the picture shows; that gives one description (picture_description.h), which the SVG
// writer writes as text and Cairo draws as a PNG or a PDF.
namespace orvane {

enum class PictureFormat { kSvg, kPng, kPdf };

// ".svg", ".png" or ".pdf".
std::string_view PictureExtension(PictureFormat format);

// The picture's file name beside a result: the result's last extension replaced by the format's
// ("out/dipole.txt" -> "out/dipole.svg"), or the format's added to a name without one.
std::string PictureName(const std::string& resultName, PictureFormat format);

// What the caption names the pattern by.
struct PictureTitle {
  std::string resultName;                   // without folders
  std::optional<std::string> frequencyMhz;  // a NEC-2 pattern's frequency
  std::optional<std::string> array = {};    // with --array: "2x2 at 2.90 m x 3.20 m"
};

// The caption's lines: the pattern's name, then its figures.
std::vector<std::string> PictureCaption(const AnalysedPattern& pattern, const PictureTitle& title);

// Whether pictures of the format can be drawn on this machine; otherwise why. SVG always can; PNG
// and PDF need Cairo's library.
bool PicturesCanBeDrawn(PictureFormat format, std::string& why);

// The picture of a result's pattern in the format's bytes; none when it cannot be drawn (out of
// memory, no Cairo for PNG and PDF). A pattern without any gain gives empty plots and a caption
// saying so. Safe to call from several threads at once.
std::optional<std::string> DrawPatternPicture(const AnalysedPattern& pattern,
                                              const PictureTitle& title, PictureFormat format);

// The picture's size, in pixels for PNG and in points (1/72 inch) for SVG and PDF.
inline constexpr int kPictureWidth = 1100;
inline constexpr int kPictureHeight = 640;

// Where a polar plot lies on the picture: its 0 dB ring has this centre and radius.
struct PolarPlotPlace {
  double centreX;
  double centreY;
  double radius;
};
inline constexpr PolarPlotPlace kAzimuthPlotPlace{275, 300, 215};
inline constexpr PolarPlotPlace kElevationPlotPlace{825, 300, 215};

}  // namespace orvane
