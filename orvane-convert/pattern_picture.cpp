#include "orvane-convert/pattern_picture.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#include "conversion/pattern_cuts.h"
#include "conversion/pattern_figures.h"
#include "orvane-convert/cairo_library.h"
#include "orvane-convert/picture_font.h"
#include "support/fixed_decimals.h"
#include "support/utf8.h"

namespace orvane {
namespace {

// The ARRL log-periodic scale: every 2 dB below the peak multiplies the radius by 0.89.
constexpr double kRadiusPer2Db = 0.89;
constexpr double kRingsDb[] = {0, -3, -6, -10, -20, -30};
// One size of text: each size of a font is another set of glyph outlines in an SVG or a PDF, and
// writing them out is a large part of an SVG's cost.
constexpr double kTextSize = 13;
constexpr double kCaptionTop = 574;
constexpr double kCaptionLineHeight = 24;
// A trace's point this close to the line drawn without it is left out: a quarter of the trace's
// width, so that the line passes within half a pixel of every value.
constexpr double kTraceTolerance = 0.5;

struct Colour {
  double red, green, blue;
};
constexpr Colour kBackground{1, 1, 1};
constexpr Colour kGrid{0.72, 0.72, 0.72};
constexpr Colour kLabel{0.35, 0.35, 0.35};
constexpr Colour kText{0, 0, 0};
constexpr Colour kTrace{0.8, 0, 0};

using Surface = std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&::cairo_destroy)>;

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

double ScaleRadius(const PolarPlotPlace& place, double dbFromPeak) {
  return place.radius * std::pow(kRadiusPer2Db, -dbFromPeak / 2.0);
}

// A point of the plot at `angle` degrees counter-clockwise from the right and `radius` from the
// centre (the picture's y grows downwards).
void PlotPoint(const PolarPlotPlace& place, double angle, double radius, double& x, double& y) {
  x = place.centreX + radius * std::cos(Radians(angle));
  y = place.centreY - radius * std::sin(Radians(angle));
}

void SetColour(cairo_t* cr, const Colour& colour) {
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

// Texts of one colour, turned into glyphs and drawn in one call: Cairo writes a group and its style
// for each call it is given, and a text turned into glyphs once serves both to measure and to
// draw it. Spaces are measured but not drawn: they show nothing, yet in an SVG each glyph drawn
// is an element with two coordinates to print.
class TextRun {
 public:
  explicit TextRun(cairo_t* cr) : cr_(cr) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    // A font without a space gives glyph 0, which draws a box: that one is drawn.
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, " ", 1, &glyphs, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1 && glyphs[0].index != 0) {
      space_ = glyphs[0].index;
    }
    cairo_glyph_free(glyphs);
  }

  // `text` centred on (x, y), or with its left end at x on the baseline y.
  void Add(const std::string& text, double x, double y, bool centred) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    const cairo_status_t status = cairo_scaled_font_text_to_glyphs(
        cairo_get_scaled_font(cr_), 0, 0, text.data(), static_cast<int>(text.size()), &glyphs,
        &count, nullptr, nullptr, nullptr);
    if (status != CAIRO_STATUS_SUCCESS) {
      status_ = status;
      return;
    }
    cairo_text_extents_t extents;
    cairo_glyph_extents(cr_, glyphs, count, &extents);
    const double left = centred ? x - extents.width / 2 - extents.x_bearing : x;
    const double baseline = centred ? y - extents.height / 2 - extents.y_bearing : y;
    for (int k = 0; k < count; ++k) {
      if (space_ && glyphs[k].index == *space_) continue;
      glyphs_.push_back({glyphs[k].index, glyphs[k].x + left, glyphs[k].y + baseline});
    }
    cairo_glyph_free(glyphs);
  }

  // Draws the texts added, in the colour set; false when one of them could not be set.
  bool Show() {
    if (!glyphs_.empty()) cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    glyphs_.clear();
    return status_ == CAIRO_STATUS_SUCCESS;
  }

 private:
  cairo_t* cr_;
  std::optional<unsigned long> space_;
  std::vector<cairo_glyph_t> glyphs_;
  cairo_status_t status_ = CAIRO_STATUS_SUCCESS;
};

std::string Degrees(int angle) {
  return std::to_string(angle) + "\u00b0";
}

struct Point {
  double x, y;
};
// A run of a trace's points, drawn as one line.
using Polyline = std::vector<Point>;

// What one polar plot shows, worked out before any drawing.
struct PolarPlot {
  PolarPlotPlace place;
  bool upperHalfOnly = false;  // the upper half of the grid only (a pattern over a ground)
  std::string title;
  std::vector<std::string> spokeLabels;  // the spokes at 0, 30, 60... degrees
  std::vector<Polyline> trace;
};

// Everything the picture shows: made outside the drawing lock, so that only Cairo's own work is
// done one picture at a time.
struct PictureContent {
  PolarPlot azimuthPlot;
  PolarPlot elevationPlot;
  std::vector<std::string> caption;
};

// Rings at kRingsDb with their labels, spokes every 10 degrees labelled every 30 (the whole
// circle, or its upper half only), and the title; false when a text could not be set.
bool DrawGrid(cairo_t* cr, const PolarPlot& plot) {
  const PolarPlotPlace& place = plot.place;
  const double lastAngle = plot.upperHalfOnly ? 180 : 350;
  cairo_set_line_width(cr, 1);
  SetColour(cr, kGrid);
  for (double ring : kRingsDb) {
    const double radius = ScaleRadius(place, ring);
    cairo_new_sub_path(cr);
    // Cairo's angles grow clockwise on the picture.
    cairo_arc(cr, place.centreX, place.centreY, radius, plot.upperHalfOnly ? -std::numbers::pi : 0,
              plot.upperHalfOnly ? 0 : 2 * std::numbers::pi);
  }
  const double innermost = ScaleRadius(place, kRingsDb[std::size(kRingsDb) - 1]);
  for (double angle = 0; angle <= lastAngle; angle += 10) {
    double x0, y0, x1, y1;
    PlotPoint(place, angle, static_cast<int>(angle) % 30 == 0 ? 0 : innermost, x0, y0);
    PlotPoint(place, angle, place.radius, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  }
  cairo_stroke(cr);

  // The spokes' labels and the plot's title.
  TextRun texts(cr);
  for (std::size_t k = 0; k < plot.spokeLabels.size(); ++k) {
    double x, y;
    PlotPoint(place, 30.0 * static_cast<double>(k), place.radius + 17, x, y);
    texts.Add(plot.spokeLabels[k], x, y, true);
  }
  texts.Add(plot.title, place.centreX, 30, true);
  SetColour(cr, kText);
  bool set = texts.Show();
  // The rings' labels stand on the spoke at 100 degrees, left of the zenith and of 0 dB's spoke.
  TextRun labels(cr);
  for (double ring : kRingsDb) {
    double x, y;
    PlotPoint(place, 96, ScaleRadius(place, ring) - 7, x, y);
    labels.Add(FixedDecimals(ring, 0), x, y, true);
  }
  SetColour(cr, kLabel);
  set = labels.Show() && set;
  return set;
}

// The line's points without those that lie within kTraceTolerance of the line drawn without them
// (Douglas and Peucker's method): the same drawing, and fewer numbers for the SVG and PDF writers
// to print, which is most of a vector picture's cost.
Polyline Simplified(const Polyline& line) {
  if (line.size() <= 2) return line;
  std::vector<bool> kept(line.size(), false);
  kept.front() = kept.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    // How far each point lies from the line through the span's ends (from its first end when
    // they are one), the line's length worked out once a span.
    const Point& from = line[first];
    const double dx = line[last].x - from.x;
    const double dy = line[last].y - from.y;
    const double length = std::hypot(dx, dy);
    double farthest = 0;
    std::size_t at = first;
    for (std::size_t k = first + 1; k < last; ++k) {
      const Point& point = line[k];
      const double deviation =
          length == 0 ? std::hypot(point.x - from.x, point.y - from.y)
                      : std::abs(dx * (point.y - from.y) - dy * (point.x - from.x)) / length;
      if (deviation > farthest) {
        farthest = deviation;
        at = k;
      }
    }
    if (farthest <= kTraceTolerance) continue;
    kept[at] = true;
    spans.emplace_back(first, at);
    spans.emplace_back(at, last);
  }
  Polyline simplified;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (kept[k]) simplified.push_back(line[k]);
  }
  return simplified;
}

// The cut's trace; a missing value breaks it.
std::vector<Polyline> TraceOf(const PolarPlotPlace& place, const PatternCut& cut, double peakDbi) {
  std::vector<Polyline> trace;
  bool drawing = false;
  for (std::int32_t k = 0; k <= PatternCut::kAngles; ++k) {
    const std::optional<double>& gain =
        cut.gains[static_cast<std::size_t>(k % PatternCut::kAngles)];
    if (!gain) {
      drawing = false;
      continue;
    }
    if (!drawing) trace.emplace_back();
    Point point;
    PlotPoint(place, k, ScaleRadius(place, *gain - peakDbi), point.x, point.y);
    trace.back().push_back(point);
    drawing = true;
  }
  for (Polyline& line : trace) line = Simplified(line);
  return trace;
}

void DrawTrace(cairo_t* cr, const std::vector<Polyline>& trace) {
  cairo_set_line_width(cr, 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, kTrace);
  for (const Polyline& line : trace) {
    cairo_move_to(cr, line.front().x, line.front().y);
    for (std::size_t k = 1; k < line.size(); ++k) cairo_line_to(cr, line[k].x, line[k].y);
  }
  cairo_stroke(cr);
}

std::string Optional(const std::optional<double>& value, int decimals, std::string_view unit) {
  return value ? FixedDecimals(*value, decimals) + std::string(unit) : std::string("none");
}

// A name as the caption shows it: each byte that is no part of a UTF-8 sequence stands for the
// character of its value, so that a name in a one-byte encoding such as Latin-1 shows as typed,
// and Cairo, which sets UTF-8 only, is given any name it can set.
std::string ShownName(std::string_view name) {
  Text shown;
  for (std::size_t at = 0; at < name.size();) AppendUtf8(shown, NextUtf8(name, at));
  return shown;
}

}  // namespace

std::vector<std::string> PictureCaption(const AnalysedPattern& pattern, const PictureTitle& title) {
  const std::optional<PatternFigures>& figures = pattern.figures;
  std::string name = ShownName(title.resultName);
  if (title.frequencyMhz) name += "  \u2013  " + *title.frequencyMhz + " MHz";
  if (!figures) return {name, "No gain values: nothing to plot."};
  const WholeDirection peak = figures->wholePeak;
  const std::string back = figures->back == BackDirection::kStraightBehind ? ", straight behind"
                                                                           : ", opposite azimuth";
  return {
      name,
      "Peak " + FixedDecimals(figures->peakDbi, 2) + " dBi at azimuth " + Degrees(peak.azimuth) +
          ", elevation " + Degrees(peak.elevation) + " (the outer ring)    Front-to-back " +
          Optional(figures->frontToBackDb, 2, " dB") + (figures->frontToBackDb ? back : ""),
      "-3 dB beamwidth: azimuth " + Optional(figures->azimuthBeamwidthDeg, 1, "\u00b0") +
          ", elevation " + Optional(figures->elevationBeamwidthDeg, 1, "\u00b0") + "    " +
          (figures->overGround ? "Take-off angle " + Degrees(peak.elevation)
                               : "Average gain " + Optional(figures->averageGainDb, 2, " dB")),
  };
}

namespace {

PictureContent ContentOf(const AnalysedPattern& pattern, const PictureTitle& title) {
  const std::optional<PatternFigures>& figures = pattern.figures;
  const std::int32_t azimuth = figures ? figures->wholePeak.azimuth : 0;
  const std::int32_t opposite = (azimuth + 180) % 360;

  PictureContent content;
  PolarPlot& azimuthPlot = content.azimuthPlot;
  azimuthPlot.place = kAzimuthPlotPlace;
  azimuthPlot.title = "Azimuth, elevation " + (figures ? Degrees(figures->wholePeak.elevation) : "");
  PolarPlot& elevationPlot = content.elevationPlot;
  elevationPlot.place = kElevationPlotPlace;
  elevationPlot.upperHalfOnly = figures && figures->overGround;
  elevationPlot.title =
      "Elevation, azimuth " + Degrees(azimuth) + " (right) and " + Degrees(opposite) + " (left)";
  for (int angle = 0; angle < 360; angle += 30) {
    azimuthPlot.spokeLabels.push_back(Degrees(angle));
    if (angle <= 180 || !elevationPlot.upperHalfOnly) {
      elevationPlot.spokeLabels.push_back(Degrees(ElevationCutDirection(azimuth, angle).elevation));
    }
  }
  if (figures) {
    azimuthPlot.trace = TraceOf(azimuthPlot.place,
                                AzimuthCut(pattern.values, figures->wholePeak.elevation),
                                figures->peakDbi);
    elevationPlot.trace =
        TraceOf(elevationPlot.place, ElevationCut(pattern.values, azimuth), figures->peakDbi);
  }
  content.caption = PictureCaption(pattern, title);
  return content;
}

// False when a text could not be set.
bool Draw(cairo_t* cr, const PictureContent& content) {
  cairo_set_font_face(cr, PictureFontFace());
  // Unhinted, text takes the same room in every format: PNG, SVG and PDF show one layout.
  cairo_font_options_t* fontOptions = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, fontOptions);
  cairo_font_options_destroy(fontOptions);
  SetColour(cr, kBackground);
  cairo_paint(cr);

  cairo_set_font_size(cr, kTextSize);
  bool set = true;
  for (const PolarPlot* plot : {&content.azimuthPlot, &content.elevationPlot}) {
    set = DrawGrid(cr, *plot) && set;
    DrawTrace(cr, plot->trace);
  }

  TextRun caption(cr);
  double y = kCaptionTop;
  for (const std::string& line : content.caption) {
    caption.Add(line, 40, y, false);
    y += kCaptionLineHeight;
  }
  SetColour(cr, kText);
  return caption.Show() && set;
}

cairo_status_t Append(void* bytes, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Surface VectorSurface(PictureFormat format, std::string& bytes) {
  if (format == PictureFormat::kPdf) {
    return {cairo_pdf_surface_create_for_stream(Append, &bytes, kPictureWidth, kPictureHeight),
            cairo_surface_destroy};
  }
  Surface surface(
      cairo_svg_surface_create_for_stream(Append, &bytes, kPictureWidth, kPictureHeight),
      cairo_surface_destroy);
  // Pixels, so that a viewer shows it at the PNG's size.
  cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
  return surface;
}

}  // namespace

std::string_view PictureExtension(PictureFormat format) {
  switch (format) {
    case PictureFormat::kSvg:
      return ".svg";
    case PictureFormat::kPng:
      return ".png";
    case PictureFormat::kPdf:
      return ".pdf";
  }
  return ".svg";
}

std::string PictureName(const std::string& resultName, PictureFormat format) {
  const std::size_t slash = resultName.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = resultName.rfind('.');
  // A leading dot names a hidden file; it is no extension.
  if (dot == std::string::npos || dot <= nameStart) dot = resultName.size();
  return resultName.substr(0, dot) + std::string(PictureExtension(format));
}

bool PicturesCanBeDrawn(std::string& why) {
  return LoadCairo(why);
}

std::optional<std::string> DrawPatternPicture(const AnalysedPattern& pattern,
                                              const PictureTitle& title, PictureFormat format) {
  if (std::string why; !LoadCairo(why)) return std::nullopt;
  const PictureContent content = ContentOf(pattern, title);
  // One picture at a time: Cairo's shared font and surface caches are guarded by its own atomics,
  // which ThreadSanitizer cannot see in an uninstrumented library, so concurrent drawing is
  // reported as a race; the lock makes the order plain to it. Declared before the surface, it
  // is held until the surface is gone, but for a PNG: see below.
  static std::mutex drawing;
  std::unique_lock lock(drawing);
  std::string bytes;
  // An SVG picture takes about 46 KB: room for it from the start rather than copies as it grows.
  bytes.reserve(64 * 1024);
  Surface surface =
      format == PictureFormat::kPng
          ? Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, kPictureHeight),
                    cairo_surface_destroy)
          : VectorSurface(format, bytes);
  {
    const Context cr(cairo_create(surface.get()), cairo_destroy);
    if (!Draw(cr.get(), content) || cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
      return std::nullopt;
    }
  }
  if (format == PictureFormat::kPng) {
    // Compressing the pixels, most of a PNG's time, and ending the surface touch this surface
    // alone, none of the shared caches: other pictures are drawn meanwhile.
    lock.unlock();
    if (cairo_surface_write_to_png_stream(surface.get(), Append, &bytes) != CAIRO_STATUS_SUCCESS) {
      return std::nullopt;
    }
    return bytes;
  }
  // A vector surface writes its end when finished.
  cairo_surface_finish(surface.get());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return bytes;
}

}  // namespace orvane
