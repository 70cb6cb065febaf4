/*
 * Lays out a Chart as a PictureDescription and hands it to the SVG writer. ChartSvg first scans
 * every point and level for the frequency and value ranges and rounds them to axes with AxisOf. It
 * then places the legend's entries, which fixes the picture's height, fills shared layers for
 * grid, levels and text, and adds one layer per series in the series' order. Text widths are
 * estimated by counting UTF-8 characters rather than measured, so Fitted and the legend's wrapping
 * depend on kCharacterWidth overestimating. Dashes are cut into separate short lines, since the
 * description carries none.
 */
#include "orvane-convert/report_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "orvane-convert/picture_description.h"
#include "orvane-convert/svg_picture.h"
#include "support/fixed_decimals.h"
#include "support/utf8.h"

namespace orvane {
namespace {

constexpr double kLeft = 64;
constexpr double kRight = kChartWidth - 84;  // the margin beyond holds the levels' labels
constexpr double kTop = 40;
constexpr double kBottom = 240;
constexpr double kLegendTop = kBottom + 60;
constexpr double kLegendRow = 19;
constexpr double kLegendLine = 24;  // the sample of the series' line
constexpr double kMargin = 8;
constexpr int kMostTicks = 8;
constexpr double kTextSize = 12;
// Wider than the sans-serif faces' mean advance, so that a text measured by it fits.
constexpr double kCharacterWidth = 0.62 * kTextSize;
constexpr double kLineGap = 14;  // between two levels' labels
constexpr double kPointRadius = 2.5;
constexpr double kMarkSize = 5;
constexpr double kDash = 6;
constexpr double kDashGap = 4;
constexpr Colour kGrid{216, 216, 216};
constexpr Colour kText{0, 0, 0};
constexpr Colour kLevel{110, 110, 110};
// Ten colours told apart on white, also by most colour-blind readers in pairs of neighbours;
// further series take them again, dashed.
constexpr std::array<Colour, 10> kSeriesColours = {{{31, 119, 180},
                                                    {214, 39, 40},
                                                    {44, 160, 44},
                                                    {200, 100, 0},
                                                    {148, 103, 189},
                                                    {140, 86, 75},
                                                    {200, 60, 150},
                                                    {90, 90, 90},
                                                    {128, 128, 0},
                                                    {0, 140, 160}}};

struct Axis {
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;
};

// Round ticks covering low to high: steps of 1, 2 or 5 times a power of ten.
Axis AxisOf(double low, double high) {
  // An empty or reversed range, such as a single point or all values equal, is widened by 1 on
  // each side so the step below is positive. The negated test also catches NaN.
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
  // Worked example: low 1 and high 3.4 give rough 0.4 and power 0.1. The steps tried are 0.1, 0.2
  // and 0.5, and 0.5 is the first that is at least 0.4. The axis then runs from 1 to 3.5 with one
  // decimal.
  const double rough = (high - low) / (kMostTicks - 2);
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  Axis axis;
  axis.step = step;
  axis.low = std::floor(low / step) * step;
  axis.high = std::ceil(high / step) * step;
  // The 1e-9 absorbs log10's rounding at exact powers of ten, so a step of 0.1 gets one decimal. A
  // step of 10 or 50 gives a negative count, which max raises to 0.
  axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  return axis;
}

double Scale(double value, const Axis& axis, double from, double to) {
  // Maps linearly. Callers pass the bottom as from and the top as to for y, which flips the axis
  // so a larger value lies higher.
  return from + (value - axis.low) / (axis.high - axis.low) * (to - from);
}

std::size_t Characters(std::string_view text) {
  std::size_t count = 0;
  // Counts one per NextUtf8 step, so a multibyte character counts once.
  for (std::size_t at = 0; at < text.size(); ++count) NextUtf8(text, at);
  return count;
}

double TextWidth(std::string_view text) {
  return static_cast<double>(Characters(text)) * kCharacterWidth;
}

// The text within `width`, its middle left out for an ellipsis where it is wider.
std::string Fitted(const std::string& text, double width) {
  if (TextWidth(text) <= width) return text;
  // Keeps width / kCharacterWidth − 1 characters, sparing one for the ellipsis, and never fewer
  // than two. For a width of 74.4 that is 10 − 1 = 9, split 4 before the ellipsis and 5 after.
  const auto keep = static_cast<std::size_t>(std::max(2.0, width / kCharacterWidth - 1));
  std::vector<std::size_t> starts;  // of each character
  for (std::size_t at = 0; at < text.size(); NextUtf8(text, at)) starts.push_back(at);
  const std::size_t head = keep / 2;
  const std::size_t tail = keep - head;
  return text.substr(0, starts[head]) + "\u2026" + text.substr(starts[starts.size() - tail]);
}

// A dashed line as the short lines it is made of: the description has no dashes.
void AddDashed(PictureLayer& layer, const std::vector<PicturePoint>& line) {
  // Because carried survives from one segment to the next, the pattern continues across a corner
  // instead of restarting at each point. Example: an 8-long first segment draws a dash over 0 to
  // 6, then starts a gap with 2 done. The next segment therefore opens with the remaining 2 of
  // gap.
  double carried = 0;  // of the dash or gap under way, at the start of a segment
  bool drawing = true;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const PicturePoint a = line[k - 1];
    const PicturePoint b = line[k];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    double at = 0;
    while (at < length) {
      const double part = (drawing ? kDash : kDashGap) - carried;
      const double end = std::min(length, at + part);
      if (drawing) {
        const auto point = [&](double t) {
          return PicturePoint{a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length};
        };
        layer.lines.push_back({point(at), point(end)});
      }
      carried += end - at;
      at = end;
      // The tolerance lets a dash or gap that ends within rounding of its length flip now.
      // Otherwise it would leave a sliver that is drawn as a tiny extra piece.
      if (carried >= (drawing ? kDash : kDashGap) - 1e-9) {
        carried = 0;
        drawing = !drawing;
      }
    }
  }
}

void AddLine(PictureLayer& layer, std::vector<PicturePoint> line, bool dashed) {
  if (dashed) {
    AddDashed(layer, line);
  } else {
    layer.lines.push_back(std::move(line));
  }
}

// A triangle pointing up: a value above the cap.
void AddCapMark(PictureLayer& layer, PicturePoint at) {
  // Four points, the last repeating the first, close the triangle as one polyline.
  layer.lines.push_back({{at.x - kMarkSize, at.y + kMarkSize},
                         {at.x, at.y - kMarkSize},
                         {at.x + kMarkSize, at.y + kMarkSize},
                         {at.x - kMarkSize, at.y + kMarkSize}});
}

}  // namespace

std::string ChartSvg(const Chart& chart) {
  // Every point's frequency, gaps included, sets the x range. The y range comes only from present
  // values, each clipped to the cap, and from the levels.
  double lowMhz = std::numeric_limits<double>::infinity();
  double highMhz = -lowMhz;
  double low = lowMhz;
  double high = -lowMhz;
  bool capped = false;
  for (const ChartSeries& series : chart.series) {
    for (const ChartPoint& point : series.points) {
      lowMhz = std::min(lowMhz, point.mhz);
      highMhz = std::max(highMhz, point.mhz);
      if (!point.value) continue;
      double value = *point.value;
      if (chart.cap && value > *chart.cap) {
        value = *chart.cap;
        capped = true;
      }
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  for (const ChartLevel& level : chart.levels) {
    low = std::min(low, level.value);
    high = std::max(high, level.value);
  }
  // With no value and no level, low is still infinite; the axis then runs from 0 to 1.
  if (!std::isfinite(low)) {
    low = 0;
    high = 1;
  }
  if (chart.floor) low = *chart.floor;
  if (!std::isfinite(lowMhz)) {
    lowMhz = 0;
    highMhz = 1;
  }
  const Axis x = AxisOf(lowMhz, highMhz);
  Axis y = AxisOf(low, high);
  // AxisOf rounds low down to a step, so the floor is set again to make the axis start exactly
  // there. The cap likewise trims a high that was rounded past it.
  if (chart.floor) y.low = *chart.floor;
  if (chart.cap) y.high = std::min(y.high, *chart.cap);

  // The legend's entries in rows, each row as wide as the chart allows.
  struct Entry {
    std::size_t series;  // chart.series.size() for the cap's note
    std::string text;
    PicturePoint at;  // of its line's start
  };
  std::vector<Entry> entries;
  // The widest allowed name leaves room in a row for the line sample and the 6-pixel gap beside
  // it.
  const double widest = kChartWidth - 2 * kMargin - kLegendLine - 6;
  double entryX = kMargin;
  double entryY = kLegendTop;
  const auto place = [&](std::size_t series, const std::string& name) {
    const std::string text = Fitted(name, widest);
    const double width = kLegendLine + 6 + TextWidth(text) + 16;
    // A row is only broken after it holds an entry, so an entry that is wide on its own still
    // takes the first place of a row.
    if (entryX > kMargin && entryX + width > kChartWidth - kMargin) {
      entryX = kMargin;
      entryY += kLegendRow;
    }
    entries.push_back({series, text, {entryX, entryY}});
    entryX += width;
  };
  for (std::size_t k = 0; k < chart.series.size(); ++k) place(k, chart.series[k].name);
  // The cap's note uses the index one past the last series as its marker in Entry.
  if (capped) {
    place(chart.series.size(), "above " + FixedDecimals(*chart.cap, 0) + ": drawn at " +
                                   FixedDecimals(*chart.cap, 0));
  }

  PictureDescription picture;
  picture.width = kChartWidth;
  // The height follows the last legend row: its baseline plus 8, rounded up.
  picture.height = static_cast<int>(std::ceil(entryY + 8));
  auto grid = std::make_shared<PictureLayer>();
  grid->colour = kGrid;
  auto text = std::make_shared<PictureLayer>();
  text->colour = kText;
  text->textSize = kTextSize;
  auto levels = std::make_shared<PictureLayer>();
  levels->colour = kLevel;
  levels->lineWidth = 1.5;
  levels->textSize = kTextSize;

  text->texts.push_back({Fitted(chart.title, kChartWidth - 2 * kMargin), {kChartWidth / 2.0, 22},
                         TextAnchor::kMiddle});
  // Half a step of slack lets the last tick through despite rounding that builds up as tick is
  // summed.
  for (double tick = x.low; tick <= x.high + x.step / 2; tick += x.step) {
    const double at = Scale(tick, x, kLeft, kRight);
    grid->lines.push_back({{at, kTop}, {at, kBottom}});
    text->texts.push_back(
        {FixedDecimals(tick, x.decimals), {at, kBottom + 16}, TextAnchor::kMiddle});
  }
  std::vector<double> ticks;
  // The floor is a tick of its own even when it is off the step. A regular tick within half a step
  // above it is dropped so the labels do not collide. For example, a floor of 1 with step 2 gives
  // ticks 1, 4, 6, and so on, with 2 skipped.
  if (chart.floor) ticks.push_back(*chart.floor);
  for (double tick = std::ceil(y.low / y.step - 1e-9) * y.step; tick <= y.high + y.step / 2;
       tick += y.step) {
    if (ticks.empty() || tick > ticks.back() + y.step / 2) ticks.push_back(tick);
  }
  for (const double tick : ticks) {
    // A tick above the axis's top, beyond a thousandth of a step allowed for rounding, ends the
    // list; that can be the floor's own tick.
    if (tick > y.high + y.step / 1000) break;
    const double at = Scale(tick, y, kBottom, kTop);
    grid->lines.push_back({{kLeft, at}, {kRight, at}});
    text->texts.push_back(
        {FixedDecimals(tick, y.decimals), {kLeft - 26, at + 4}, TextAnchor::kMiddle});
  }
  text->lines.push_back({{kLeft, kTop}, {kLeft, kBottom}, {kRight, kBottom}});
  text->texts.push_back(
      {"Frequency (MHz)", {(kLeft + kRight) / 2, kBottom + 36}, TextAnchor::kMiddle});
  if (!chart.unit.empty()) {
    text->texts.push_back({"(" + chart.unit + ")", {kLeft - 26, kTop - 12}, TextAnchor::kMiddle});
  }
  // The levels' labels in the right margin, from the lowest up, each far enough above the one
  // below it to be read apart.
  std::vector<std::pair<double, std::string>> labels;
  for (const ChartLevel& level : chart.levels) {
    const double at = Scale(level.value, y, kBottom, kTop);
    AddDashed(*levels, {{kLeft, at}, {kRight, at}});
    labels.emplace_back(at + 4, level.label);
  }
  // Labels are sorted by picture y, largest first, which is the lowest level upward, since y grows
  // downward.
  std::ranges::sort(labels, [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t k = 0; k < labels.size(); ++k) {
    // Each label is raised, where needed, to at least kLineGap above the one below it. Levels at y
    // 100 and 95 get labels at 104 and 90.
    if (k > 0) labels[k].first = std::min(labels[k].first, labels[k - 1].first - kLineGap);
    levels->texts.push_back({Fitted(labels[k].second, kChartWidth - kRight - 10),
                             {kRight + 6, labels[k].first}, TextAnchor::kStart});
  }
  // The shared layers go in as grid, levels, then text; the series' layers are appended after
  // them.
  picture.layers = {grid, levels, text};

  std::vector<std::shared_ptr<PictureLayer>> layers;
  for (const ChartSeries& series : chart.series) {
    auto layer = std::make_shared<PictureLayer>();
    // Colour indices wrap around the ten. A series from the eleventh colour on is dashed, so it
    // differs from the series whose colour it repeats.
    layer->colour = kSeriesColours[series.colour % kSeriesColours.size()];
    layer->lineWidth = 2;
    layer->textSize = kTextSize;
    const bool dashed = series.dashed || series.colour >= kSeriesColours.size();
    // A missing value breaks the line: each run of values is a line of its own.
    std::vector<PicturePoint> run;
    for (const ChartPoint& point : series.points) {
      if (!point.value) {
        // A run of a single point gets no line, only the marker it already has.
        if (run.size() > 1) AddLine(*layer, std::move(run), dashed);
        run.clear();
        continue;
      }
      const bool above = chart.cap && *point.value > *chart.cap;
      // A value above the cap is plotted at the cap and marked with a triangle instead of a
      // circle.
      const PicturePoint at{Scale(point.mhz, x, kLeft, kRight),
                            Scale(above ? *chart.cap : *point.value, y, kBottom, kTop)};
      run.push_back(at);
      if (above) {
        AddCapMark(*layer, at);
      } else {
        layer->arcs.push_back({at, kPointRadius, 0, 360});
      }
    }
    if (run.size() > 1) AddLine(*layer, std::move(run), dashed);
    layers.push_back(layer);
  }
  // Each legend entry goes into its series' layer so the sample and name take the series' colour.
  // The cap's note goes into the text layer.
  for (const Entry& entry : entries) {
    const PicturePoint line{entry.at.x, entry.at.y - 4};
    if (entry.series == chart.series.size()) {
      AddCapMark(*text, {line.x + kLegendLine / 2, line.y});
      text->texts.push_back({entry.text, {line.x + kLegendLine + 6, entry.at.y}, TextAnchor::kStart});
      continue;
    }
    const ChartSeries& series = chart.series[entry.series];
    PictureLayer& layer = *layers[entry.series];
    // The sample uses the same dashed rule as its series' lines, so the two match.
    AddLine(layer, {line, {line.x + kLegendLine, line.y}},
            series.dashed || series.colour >= kSeriesColours.size());
    layer.texts.push_back({entry.text, {line.x + kLegendLine + 6, entry.at.y}, TextAnchor::kStart});
  }
  for (auto& layer : layers) picture.layers.push_back(std::move(layer));

  std::optional<std::string> svg = SvgPictureWriter().Write(picture);
  if (!svg) return {};
  // An element within the page: the file's declaration is left out.
  const std::size_t start = svg->find("<svg");
  return start == std::string::npos ? std::string() : svg->substr(start);
}

}  // namespace orvane
