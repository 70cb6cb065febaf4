#include "orvane-convert/report_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "orvane-convert/picture_description.h"
#include "orvane-convert/svg_picture.h"
#include "support/fixed_decimals.h"

namespace orvane {
namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 310;
constexpr double kLeft = 70;
constexpr double kRight = 740;
constexpr double kTop = 40;
constexpr double kBottom = 240;
constexpr int kMostTicks = 8;
constexpr double kTextSize = 12;
constexpr double kPointRadius = 2.5;
constexpr double kDash = 6;
constexpr double kDashGap = 4;
constexpr Colour kGrid{216, 216, 216};
constexpr Colour kText{0, 0, 0};
constexpr Colour kLevel{128, 128, 128};
constexpr std::array<Colour, 6> kSeriesColours = {
    {{192, 0, 0}, {0, 80, 192}, {0, 128, 64}, {160, 80, 0}, {112, 0, 160}, {64, 64, 64}}};

struct Axis {
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;
};

// Round ticks covering low to high: steps of 1, 2 or 5 times a power of ten.
Axis AxisOf(double low, double high) {
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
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
  axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  return axis;
}

double Scale(double value, const Axis& axis, double from, double to) {
  return from + (value - axis.low) / (axis.high - axis.low) * (to - from);
}

// A dashed line as the short lines it is made of: the description has no dashes.
void AddDashed(PictureLayer& layer, const std::vector<PicturePoint>& line) {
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

}  // namespace

std::string ChartSvg(const Chart& chart) {
  double lowMhz = std::numeric_limits<double>::infinity();
  double highMhz = -lowMhz;
  double low = lowMhz;
  double high = -lowMhz;
  for (const ChartSeries& series : chart.series) {
    for (const ChartPoint& point : series.points) {
      lowMhz = std::min(lowMhz, point.mhz);
      highMhz = std::max(highMhz, point.mhz);
      if (point.value) {
        low = std::min(low, *point.value);
        high = std::max(high, *point.value);
      }
    }
  }
  for (const ChartLevel& level : chart.levels) {
    low = std::min(low, level.value);
    high = std::max(high, level.value);
  }
  if (!std::isfinite(low)) {
    low = 0;
    high = 1;
  }
  if (!std::isfinite(lowMhz)) {
    lowMhz = 0;
    highMhz = 1;
  }
  const Axis x = AxisOf(lowMhz, highMhz);
  const Axis y = AxisOf(low, high);

  PictureDescription picture;
  picture.width = kWidth;
  picture.height = kHeight;
  auto grid = std::make_shared<PictureLayer>();
  grid->colour = kGrid;
  auto text = std::make_shared<PictureLayer>();
  text->colour = kText;
  text->textSize = kTextSize;
  auto levels = std::make_shared<PictureLayer>();
  levels->colour = kLevel;
  levels->lineWidth = 1.5;
  levels->textSize = kTextSize;

  text->texts.push_back({chart.title, {kWidth / 2.0, 20}, TextAnchor::kMiddle});
  for (double tick = x.low; tick <= x.high + x.step / 2; tick += x.step) {
    const double at = Scale(tick, x, kLeft, kRight);
    grid->lines.push_back({{at, kTop}, {at, kBottom}});
    text->texts.push_back({FixedDecimals(tick, x.decimals), {at, kBottom + 16}, TextAnchor::kMiddle});
  }
  for (double tick = y.low; tick <= y.high + y.step / 2; tick += y.step) {
    const double at = Scale(tick, y, kBottom, kTop);
    grid->lines.push_back({{kLeft, at}, {kRight, at}});
    text->texts.push_back({FixedDecimals(tick, y.decimals), {kLeft - 22, at + 4}, TextAnchor::kMiddle});
  }
  text->lines.push_back({{kLeft, kTop}, {kLeft, kBottom}, {kRight, kBottom}});
  text->texts.push_back({"Frequency (MHz)", {(kLeft + kRight) / 2, kBottom + 34}, TextAnchor::kMiddle});
  if (!chart.unit.empty()) {
    text->texts.push_back({"(" + chart.unit + ")", {kLeft - 22, kTop - 12}, TextAnchor::kMiddle});
  }
  for (const ChartLevel& level : chart.levels) {
    const double at = Scale(level.value, y, kBottom, kTop);
    AddDashed(*levels, {{kLeft, at}, {kRight, at}});
    levels->texts.push_back({level.label, {kRight - 40, at - 4}, TextAnchor::kMiddle});
  }
  picture.layers = {grid, levels, text};

  double legendX = kLeft;
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    const ChartSeries& series = chart.series[k];
    auto layer = std::make_shared<PictureLayer>();
    layer->colour = kSeriesColours[k % kSeriesColours.size()];
    layer->lineWidth = 2;
    layer->textSize = kTextSize;
    // A missing value breaks the line: each run of values is a line of its own.
    std::vector<PicturePoint> run;
    for (const ChartPoint& point : series.points) {
      if (!point.value) {
        if (run.size() > 1) AddLine(*layer, std::move(run), series.dashed);
        run.clear();
        continue;
      }
      const PicturePoint at{Scale(point.mhz, x, kLeft, kRight), Scale(*point.value, y, kBottom, kTop)};
      run.push_back(at);
      layer->arcs.push_back({at, kPointRadius, 0, 360});
    }
    if (run.size() > 1) AddLine(*layer, std::move(run), series.dashed);
    const double legendY = kHeight - 8;
    AddLine(*layer, {{legendX, legendY - 4}, {legendX + 24, legendY - 4}}, series.dashed);
    layer->texts.push_back({series.name, {legendX + 30, legendY}, TextAnchor::kStart});
    legendX += 40 + 6.5 * static_cast<double>(series.name.size());
    picture.layers.push_back(std::move(layer));
  }

  std::optional<std::string> svg = SvgPictureWriter().Write(picture);
  if (!svg) return {};
  // An element within the page: the file's declaration is left out.
  const std::size_t start = svg->find("<svg");
  return start == std::string::npos ? std::string() : svg->substr(start);
}

}  // namespace orvane
