#include "orvane-convert/report_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "orvane-convert/html_text.h"
#include "support/fixed_decimals.h"

namespace orvane {
namespace {

constexpr double kWidth = 760;
constexpr double kHeight = 310;
constexpr double kLeft = 70;
constexpr double kRight = 740;
constexpr double kTop = 40;
constexpr double kBottom = 240;
constexpr int kMostTicks = 8;
constexpr std::array<const char*, 6> kColours = {"#c00000", "#0050c0", "#008040",
                                                 "#a05000", "#7000a0", "#404040"};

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

std::string Number(double value) {
  return FixedDecimals(value, 2);
}

void Text(std::string& svg, double x, double y, const std::string& anchor, const std::string& text,
          const std::string& extra = "") {
  svg += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + anchor + "\"" +
         extra + ">" + HtmlEscaped(text) + "</text>\n";
}

void Line(std::string& svg, double x1, double y1, double x2, double y2, const std::string& style) {
  svg += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
         "\" y2=\"" + Number(y2) + "\" " + style + "/>\n";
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
  const Axis x = AxisOf(lowMhz, highMhz);
  const Axis y = AxisOf(low, high);
  const std::string unit = chart.unit.empty() ? "" : " " + chart.unit;

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" width=\"" +
                    Number(kWidth) + "\" height=\"" + Number(kHeight) + "\" viewBox=\"0 0 " +
                    Number(kWidth) + " " + Number(kHeight) + "\" role=\"img\" aria-label=\"" +
                    HtmlEscaped(chart.title) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  Text(svg, kWidth / 2, 20, "middle", chart.title, " font-size=\"14\"");
  const std::string grid = "stroke=\"#d8d8d8\" stroke-width=\"1\"";
  for (double tick = x.low; tick <= x.high + x.step / 2; tick += x.step) {
    const double at = Scale(tick, x, kLeft, kRight);
    Line(svg, at, kTop, at, kBottom, grid);
    Text(svg, at, kBottom + 16, "middle", FixedDecimals(tick, x.decimals));
  }
  for (double tick = y.low; tick <= y.high + y.step / 2; tick += y.step) {
    const double at = Scale(tick, y, kBottom, kTop);
    Line(svg, kLeft, at, kRight, at, grid);
    Text(svg, kLeft - 6, at + 4, "end", FixedDecimals(tick, y.decimals));
  }
  Line(svg, kLeft, kBottom, kRight, kBottom, "stroke=\"#000000\" stroke-width=\"1\"");
  Line(svg, kLeft, kTop, kLeft, kBottom, "stroke=\"#000000\" stroke-width=\"1\"");
  Text(svg, (kLeft + kRight) / 2, kBottom + 34, "middle", "Frequency (MHz)");
  Text(svg, 18, (kTop + kBottom) / 2, "middle",
       chart.title + (chart.unit.empty() ? "" : " (" + chart.unit + ")"),
       " transform=\"rotate(-90 18 " + Number((kTop + kBottom) / 2) + ")\"");
  for (const ChartLevel& level : chart.levels) {
    const double at = Scale(level.value, y, kBottom, kTop);
    Line(svg, kLeft, at, kRight, at,
         "stroke=\"#808080\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    Text(svg, kRight - 4, at - 4, "end", level.label, " fill=\"#606060\"");
  }

  double legendX = kLeft;
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    const ChartSeries& series = chart.series[k];
    const std::string colour = kColours[k % kColours.size()];
    const std::string stroke = "stroke=\"" + colour + "\" stroke-width=\"2\" fill=\"none\"" +
                               (series.dashed ? " stroke-dasharray=\"5 3\"" : "");
    svg += "<g class=\"series\" data-series=\"" + HtmlEscaped(series.name) + "\">\n";
    // A missing value breaks the line: each run of values is a polyline of its own.
    std::string run;
    std::size_t runPoints = 0;
    const auto endRun = [&] {
      if (runPoints > 1) svg += "<polyline points=\"" + run + "\" " + stroke + "/>\n";
      run.clear();
      runPoints = 0;
    };
    for (const ChartPoint& point : series.points) {
      if (!point.value) {
        endRun();
        continue;
      }
      const double px = Scale(point.mhz, x, kLeft, kRight);
      const double py = Scale(*point.value, y, kBottom, kTop);
      run += (runPoints++ ? " " : "") + Number(px) + "," + Number(py);
    }
    endRun();
    for (const ChartPoint& point : series.points) {
      if (!point.value) continue;
      svg += "<circle class=\"point\" cx=\"" + Number(Scale(point.mhz, x, kLeft, kRight)) +
             "\" cy=\"" + Number(Scale(*point.value, y, kBottom, kTop)) + "\" r=\"3.5\" fill=\"" +
             colour + "\"><title>" +
             HtmlEscaped(series.name + ": " + point.label + " MHz, " +
                         FixedDecimals(*point.value, 2) + unit) +
             "</title></circle>\n";
    }
    svg += "</g>\n";
    const double legendY = kHeight - 8;
    Line(svg, legendX, legendY - 4, legendX + 24, legendY - 4, stroke);
    Text(svg, legendX + 30, legendY, "start", series.name);
    legendX += 40 + 7.0 * static_cast<double>(series.name.size());
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace orvane
