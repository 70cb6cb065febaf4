#pragma once

#include <optional>
#include <string>
#include <vector>

// A chart of figures against frequency on the report's page, drawn as SVG: axes with their units
// and ticks, one line per series with its points marked, a missing value a gap in the line.
namespace orvane {

struct ChartPoint {
  double mhz = 0;
  std::string label;  // the frequency as the result names it ("144.5")
  std::optional<double> value;  // none: a gap
};

struct ChartSeries {
  std::string name;  // in the legend and each point's tooltip
  std::vector<ChartPoint> points;  // in the order of frequency
  bool dashed = false;
};

// A level drawn across the chart with its label (the SWR's 1.5 and 2).
struct ChartLevel {
  double value = 0;
  std::string label;
};

struct Chart {
  std::string id;     // the anchor of its section
  std::string title;
  std::string unit;   // of the values: "dB", "dBi", "" for a ratio
  std::vector<ChartSeries> series;
  std::vector<ChartLevel> levels;
};

// The chart as an <svg> element to stand inside an HTML page: no declaration, no id of its own
// beyond the chart's. Each point is a <circle> of class "point" holding a <title> "NAME: F MHz,
// VALUE UNIT"; a larger value lies higher (a smaller cy).
std::string ChartSvg(const Chart& chart);

}  // namespace orvane
