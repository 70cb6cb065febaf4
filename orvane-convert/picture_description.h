#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a picture shows, as lines, circle arcs and texts on a page measured in pixels (y grows
// downwards), independent of the format it is written in. A picture is described once and handed
// to the writer of its format (svg_picture.h, cairo_picture.h), so that every format shows the
// same drawing.
namespace orvane {

struct Colour {
  std::uint8_t red, green, blue;
};

struct PicturePoint {
  double x, y;
};

// Part of a circle, from `fromDeg` to `toDeg` counter-clockwise on the page (0 on the right, 90
// on top); a whole circle when they are 360 apart.
struct PictureArc {
  PicturePoint centre;
  double radius;
  double fromDeg;
  double toDeg;
};

enum class TextAnchor { kStart, kMiddle };

// A text on one line, its baseline through `at`, starting at `at` or centred on it. UTF-8.
struct PictureText {
  std::string text;
  PicturePoint at;
  TextAnchor anchor;
  // When not 0, a text wider than this is shortened in its middle with an ellipsis: the names
  // of results run to hundreds of characters.
  double maxWidth = 0;
};

// The families the pictures' texts are set in, the first wanted and the others, metric-compatible
// with it, where it is missing; a character none of them has comes from any face that has it.
inline constexpr std::string_view kPictureFontFamilies[] = {
    "Nimbus Sans", "Nimbus Sans L", "Helvetica", "Arial", "Liberation Sans", "sans-serif"};

// Shapes of one colour: lines and arcs stroked `lineWidth` wide with round joins, texts `textSize`
// pixels high (the em) in kPictureFontFamilies.
struct PictureLayer {
  Colour colour{0, 0, 0};
  double lineWidth = 1;
  double textSize = 13;
  std::vector<std::vector<PicturePoint>> lines;  // each an open polyline
  std::vector<PictureArc> arcs;
  std::vector<PictureText> texts;
  // Made once and kept until the process ends (the grid, its rings and spoke labels): a writer
  // may keep what it made of it and copy that into every picture (the SVG's text, the pixels of
  // the lasting layers a picture begins with).
  bool lasting = false;
};

struct PictureDescription {
  int width = 0;
  int height = 0;
  Colour background{255, 255, 255};
  std::vector<std::shared_ptr<const PictureLayer>> layers;  // drawn in this order
};

// Writes a description in one format. Safe to call from several threads at once.
class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  // The picture's bytes; none when it cannot be drawn (out of memory, the format's library
  // missing).
  virtual std::optional<std::string> Write(const PictureDescription& picture) const = 0;
};

}  // namespace orvane
