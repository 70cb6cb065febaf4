#include "orvane-convert/pattern_picture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#include "conversion/pattern_cuts.h"
#include "conversion/pattern_figures.h"
#include "orvane-convert/cairo_picture.h"
#include "orvane-convert/picture_description.h"
#include "orvane-convert/quoted_name.h"
#include "orvane-convert/svg_picture.h"
#include "support/fixed_decimals.h"
#include "support/utf8.h"

namespace orvane {
namespace {

// The ARRL log-periodic scale: every 2 dB below the peak multiplies the radius by 0.89.
constexpr double kRadiusPer2Db = 0.89;
constexpr double kRingsDb[] = {0, -3, -6, -10, -20, -30};
constexpr double kTextSize = 13;
// How far above its baseline a digit's middle lies, in ems of Nimbus Sans: a label is centred on
// its point by its baseline, which every format then places alike.
constexpr double kDigitMiddle = 0.35;
constexpr double kCaptionLeft = 40;
constexpr double kCaptionTop = 574;
constexpr double kCaptionLineHeight = 24;
constexpr double kTitleBaseline = 30;
// A trace's point this close to the line drawn without it is left out: a quarter of the trace's
// width, so that the line passes within half a pixel of every value.
constexpr double kTraceTolerance = 0.5;
constexpr double kTraceWidth = 2;

constexpr Colour kGrid{184, 184, 184};
constexpr Colour kLabel{89, 89, 89};
constexpr Colour kText{0, 0, 0};
constexpr Colour kTrace{204, 0, 0};

double Radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}

double ScaleRadius(const PolarPlotPlace& place, double dbFromPeak) {
  return place.radius * std::pow(kRadiusPer2Db, -dbFromPeak / 2.0);
}

// A point of the plot at `angle` degrees counter-clockwise from the right and `radius` from the
// centre (the picture's y grows downwards).
PicturePoint PlotPoint(const PolarPlotPlace& place, double angle, double radius) {
  return {place.centreX + radius * std::cos(Radians(angle)),
          place.centreY - radius * std::sin(Radians(angle))};
}

// A text centred on a point, by its digits' middle.
PictureText Centred(std::string text, const PicturePoint& middle) {
  return {std::move(text), {middle.x, middle.y + kDigitMiddle * kTextSize}, TextAnchor::kMiddle};
}

std::string Degrees(int angle) {
  return std::to_string(angle) + "\u00b0";
}

using Point = PicturePoint;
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

// Everything the picture shows, worked out from the pattern's numbers.
struct PictureContent {
  PolarPlot azimuthPlot;
  PolarPlot elevationPlot;
  std::vector<std::string> caption;
};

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

// The cut's trace: no power (-999.99) draws it to the centre, a missing value breaks it.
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
    trace.back().push_back(PlotPoint(place, k, ScaleRadius(place, *gain - peakDbi)));
    drawing = true;
  }
  for (Polyline& line : trace) line = Simplified(line);
  return trace;
}

std::string Optional(const std::optional<double>& value, int decimals, std::string_view unit) {
  return value ? FixedDecimals(*value, decimals) + std::string(unit) : std::string("none");
}

}  // namespace

std::vector<std::string> PictureCaption(const AnalysedPattern& pattern, const PictureTitle& title) {
  const std::optional<PatternFigures>& figures = pattern.figures;
  std::string name = ShownName(title.resultName);
  if (title.frequencyMhz) name += "  \u2013  " + *title.frequencyMhz + " MHz";
  if (title.array) name += "  \u2013  " + *title.array;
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
    azimuthPlot.trace = TraceOf(azimuthPlot.place, figures->azimuthCut, figures->peakDbi);
    PatternCut elevationCut = figures->elevationCut;
    // Over a ground the plot is its upper half: the nulls below the horizon are not drawn.
    if (elevationPlot.upperHalfOnly) {
      std::fill(elevationCut.gains.begin() + 181, elevationCut.gains.end(), std::nullopt);
    }
    elevationPlot.trace = TraceOf(elevationPlot.place, elevationCut, figures->peakDbi);
  }
  content.caption = PictureCaption(pattern, title);
  return content;
}

using Layer = std::shared_ptr<const PictureLayer>;

// A plot's grid: rings at kRingsDb, spokes every 10 degrees (those between the labelled ones
// from the innermost ring out), the whole circle or its upper half; and the labels of the spokes
// at 0, 30, 60... degrees. The same for every picture, so made once per process and kept.
std::pair<Layer, Layer> GridLayers(const PolarPlot& plot) {
  static std::mutex guard;
  static std::map<std::tuple<double, double, bool, std::vector<std::string>>,
                  std::pair<Layer, Layer>>
      made;
  const std::lock_guard lock(guard);
  const PolarPlotPlace& place = plot.place;
  auto [found, added] =
      made.try_emplace({place.centreX, place.centreY, plot.upperHalfOnly, plot.spokeLabels});
  if (!added) return found->second;

  auto grid = std::make_shared<PictureLayer>();
  grid->colour = kGrid;
  grid->lasting = true;
  for (double ring : kRingsDb) {
    grid->arcs.push_back({{place.centreX, place.centreY},
                          ScaleRadius(place, ring),
                          0,
                          plot.upperHalfOnly ? 180.0 : 360.0});
  }
  const double innermost = ScaleRadius(place, kRingsDb[std::size(kRingsDb) - 1]);
  const double lastAngle = plot.upperHalfOnly ? 180 : 350;
  for (double angle = 0; angle <= lastAngle; angle += 10) {
    grid->lines.push_back(
        {PlotPoint(place, angle, static_cast<int>(angle) % 30 == 0 ? 0 : innermost),
         PlotPoint(place, angle, place.radius)});
  }
  auto labels = std::make_shared<PictureLayer>();
  labels->colour = kText;
  labels->textSize = kTextSize;
  labels->lasting = true;
  for (std::size_t k = 0; k < plot.spokeLabels.size(); ++k) {
    labels->texts.push_back(Centred(
        plot.spokeLabels[k], PlotPoint(place, 30.0 * static_cast<double>(k), place.radius + 17)));
  }
  found->second = {std::move(grid), std::move(labels)};
  return found->second;
}

// The spoke the rings' labels stand on, between two drawn spokes, so that they stay readable: the
// one whose labels keep farthest from the trace (each up to a clear margin, so that one label the
// trace cannot miss, near the centre, does not decide), and among those, the one nearest to 95
// degrees, left of the zenith, so that pictures agree where they can.
double RingLabelAngle(const PolarPlot& plot) {
  constexpr double kPreferred = 95;
  constexpr double kClearMargin = 4;  // pixels between a label's box and the trace's middle
  // The labels' boxes, measured in Nimbus Sans's digits (0.556 em wide, the minus 0.333).
  const double halfHeight = kDigitMiddle * kTextSize;
  struct Box {
    double radius;
    double halfWidth;
    std::vector<PicturePoint> near;  // the trace's samples that could come within the margin
  };
  std::vector<Box> boxes;
  for (double ring : kRingsDb) {
    const double characters = ring == 0 ? 0.556 : ring > -10 ? 0.889 : 1.445;
    boxes.push_back({ScaleRadius(plot.place, ring) - 7, characters * kTextSize / 2, {}});
  }
  // The trace looked at every few pixels along its lines; each sample is kept for the boxes it
  // could come near, whatever the spoke: those whose middle's radius is within reach of its own.
  const auto sample = [&](const PicturePoint& point) {
    const double radius = std::hypot(point.x - plot.place.centreX, point.y - plot.place.centreY);
    for (Box& box : boxes) {
      if (std::abs(radius - box.radius) <= box.halfWidth + halfHeight + kClearMargin) {
        box.near.push_back(point);
      }
    }
  };
  for (const Polyline& line : plot.trace) {
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
      const PicturePoint& from = line[k];
      const PicturePoint& to = line[k + 1];
      const int steps = 1 + static_cast<int>(std::hypot(to.x - from.x, to.y - from.y) / 3);
      for (int step = 0; step < steps; ++step) {
        const double t = static_cast<double>(step) / steps;
        sample({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
      }
    }
    if (!line.empty()) sample(line.back());
  }
  const double lastAngle = plot.upperHalfOnly ? 175 : 355;
  double best = kPreferred;
  double bestClearance = -1;
  double bestDistance = 0;
  for (double angle = 5; angle <= lastAngle; angle += 10) {
    double clearance = 0;
    for (const Box& box : boxes) {
      const PicturePoint middle = PlotPoint(plot.place, angle, box.radius);
      // Squared, as every distance compared with it.
      double boxClearance = kClearMargin * kClearMargin;
      for (const PicturePoint& point : box.near) {
        const double dx = std::max(std::abs(point.x - middle.x) - box.halfWidth, 0.0);
        const double dy = std::max(std::abs(point.y - middle.y) - halfHeight, 0.0);
        boxClearance = std::min(boxClearance, dx * dx + dy * dy);
      }
      clearance += std::sqrt(boxClearance);
    }
    const double distance = std::abs(angle - kPreferred);
    if (clearance > bestClearance || (clearance == bestClearance && distance < bestDistance)) {
      best = angle;
      bestClearance = clearance;
      bestDistance = distance;
    }
  }
  return best;
}

// The rings' labels, the title and the trace of a plot.
void AddPlot(PictureDescription& picture, const PolarPlot& plot) {
  auto ringLabels = std::make_shared<PictureLayer>();
  ringLabels->colour = kLabel;
  ringLabels->textSize = kTextSize;
  const double angle = RingLabelAngle(plot);
  for (double ring : kRingsDb) {
    ringLabels->texts.push_back(Centred(
        FixedDecimals(ring, 0), PlotPoint(plot.place, angle, ScaleRadius(plot.place, ring) - 7)));
  }
  picture.layers.push_back(std::move(ringLabels));

  auto title = std::make_shared<PictureLayer>();
  title->colour = kText;
  title->textSize = kTextSize;
  title->texts.push_back({plot.title, {plot.place.centreX, kTitleBaseline}, TextAnchor::kMiddle});
  picture.layers.push_back(std::move(title));

  auto trace = std::make_shared<PictureLayer>();
  trace->colour = kTrace;
  trace->lineWidth = kTraceWidth;
  trace->lines = plot.trace;
  picture.layers.push_back(std::move(trace));
}

PictureDescription DescriptionOf(const PictureContent& content) {
  PictureDescription picture;
  picture.width = kPictureWidth;
  picture.height = kPictureHeight;
  // The grids first, under everything else: the same in every picture of their kind.
  for (const PolarPlot* plot : {&content.azimuthPlot, &content.elevationPlot}) {
    auto [grid, spokeLabels] = GridLayers(*plot);
    picture.layers.push_back(std::move(grid));
    picture.layers.push_back(std::move(spokeLabels));
  }
  AddPlot(picture, content.azimuthPlot);
  AddPlot(picture, content.elevationPlot);
  auto caption = std::make_shared<PictureLayer>();
  caption->colour = kText;
  caption->textSize = kTextSize;
  double y = kCaptionTop;
  for (const std::string& line : content.caption) {
    caption->texts.push_back({line, {kCaptionLeft, y}, TextAnchor::kStart});
    y += kCaptionLineHeight;
  }
  // The name's line, whose name may be of any length, keeps within the caption's margins.
  if (!caption->texts.empty()) caption->texts.front().maxWidth = kPictureWidth - 2 * kCaptionLeft;
  picture.layers.push_back(std::move(caption));
  return picture;
}

const PictureWriter& WriterOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng:
      return CairoPictureWriter(CairoFormat::kPng);
    case PictureFormat::kPdf:
      return CairoPictureWriter(CairoFormat::kPdf);
    case PictureFormat::kSvg:
      break;
  }
  return SvgPictureWriter();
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

bool PicturesCanBeDrawn(PictureFormat format, std::string& why) {
  return format == PictureFormat::kSvg || CairoCanDraw(why);
}

std::optional<std::string> DrawPatternPicture(const AnalysedPattern& pattern,
                                              const PictureTitle& title, PictureFormat format) {
  return WriterOf(format).Write(DescriptionOf(ContentOf(pattern, title)));
}

}  // namespace orvane
