#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// A chart of figures against frequency on the report's page: axes with their units and ticks, one
// line per series with its points marked (a circle each), a missing value a gap in the line, the
// legend in rows below the plot, each entry within the chart's width. It is described as the
// pattern pictures are (picture_description.h) and written by their SVG writer.
namespace orvane {

struct ChartPoint {
  double mhz = 0;
  std::optional<double> value;  // none: a gap
};

struct ChartSeries {
  std::string name;  // in the legend, in the series' colour; shown as it is (a name already shown)
  std::vector<ChartPoint> points;  // in the order of frequency
  bool dashed = false;
  std::size_t colour = 0;  // index in the charts' palette: series of one thing share it
};

// A level drawn across the chart, labelled in the right margin (the SWR's 1.5 and 2, X = 0).
struct ChartLevel {
  double value = 0;
  std::string label;
};

struct Chart {
  std::string id;     // the anchor of its figure on the page
  std::string title;
  std::string unit;   // of the values: "dB", "dBi", "" for a ratio
  std::vector<ChartSeries> series;
  std::vector<ChartLevel> levels;
  std::optional<double> floor = {};  // the axis starts here whatever the values (an SWR's 1)
  std::optional<double> cap = {};    // values above are drawn at it, each marked by a triangle
};

// The chart's width in pixels: the page shows it at this size, two side by side in a window 1400
// pixels wide.
inline constexpr int kChartWidth = 640;

// The chart as an <svg> element to stand inside an HTML page, without the file's declaration;
// empty when it cannot be written (out of memory). A larger value lies higher.
std::string ChartSvg(const Chart& chart);

}  // namespace orvane
