#include "orvane-convert/report_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Text {
  double x, y;
  bool middle;
  std::string text;
};

// The value of an attribute within an element's start tag.
std::string Attribute(const std::string& tag, const std::string& name) {
  const std::size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 3;
  return tag.substr(start, tag.find('"', start) - start);
}

// The <text> elements, read with plain string search (GCC 12's std::regex warns falsely in the
// sanitizers' builds).
std::vector<Text> TextsOf(const std::string& svg) {
  std::vector<Text> texts;
  for (std::size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    const std::size_t close = svg.find('>', at);
    const std::string tag = svg.substr(at, close - at);
    const std::size_t end = svg.find("</text>", close);
    texts.push_back({std::stod(Attribute(tag, "x")), std::stod(Attribute(tag, "y")),
                     tag.find("middle") != std::string::npos,
                     svg.substr(close + 1, end - close - 1)});
  }
  return texts;
}

int HeightOf(const std::string& svg) {
  return std::stoi(Attribute(svg.substr(0, svg.find('>')), "height"));
}

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
  });
}

// The SWR of a feed that is matched nowhere near: its axis still starts at 1 and stops at 10,
// the points above are drawn at 10 and said so, and the two levels' labels stand apart.
TEST(ChartSvg, SwrFromOneCappedAtTenWithItsLevelsApart) {
  Chart swr{"swr", "SWR against 50 \u03a9", "", {}, {{2, "SWR 2"}, {1.5, "SWR 1.5"}}, 1.0, 10.0};
  swr.series.push_back({"tag 1, segment 1", {{1, 1.2}, {2, 8.66}, {3, 2000}}, false, 0});
  const std::string svg = ChartSvg(swr);
  std::vector<double> ticks;
  double level2 = 0, level15 = 0;
  for (const Text& t : TextsOf(svg)) {
    if (t.middle && t.x < 64 && IsNumber(t.text)) {
      ticks.push_back(std::stod(t.text));
    }
    if (t.text == "SWR 2") level2 = t.y;
    if (t.text == "SWR 1.5") level15 = t.y;
  }
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(*std::min_element(ticks.begin(), ticks.end()), 1);
  EXPECT_EQ(*std::max_element(ticks.begin(), ticks.end()), 10);
  EXPECT_GE(level15 - level2, 12) << "the levels' labels overlap";
  EXPECT_NE(svg.find(">above 10: drawn at 10</text>"), std::string::npos);
}

// A dozen series with long names: the legend wraps in rows within the chart, and every text
// stays inside it.
TEST(ChartSvg, LegendsFitTheirChart) {
  Chart chart{"many", "Feed point impedance", "\u03a9", {}, {{0, "X = 0"}}};
  for (std::size_t k = 0; k < 12; ++k) {
    chart.series.push_back({"R, a rather long model name of feed number " + std::to_string(k) +
                                std::string(k == 11 ? 200 : 0, 'x'),
                            {{1, 10.0 * k}, {2, -5.0 * k}, {3, 1}},
                            k % 2 == 1,
                            k / 2});
  }
  const std::string svg = ChartSvg(chart);
  const int height = HeightOf(svg);
  int legends = 0;
  for (const Text& t : TextsOf(svg)) {
    // At most the advance of the widest glyphs a name is made of.
    const double width = 0.62 * 12 * static_cast<double>(t.text.size());
    const double left = t.middle ? t.x - width / 2 : t.x;
    EXPECT_GE(left, 0) << t.text;
    if (t.text.starts_with("R, ")) {
      ++legends;
      EXPECT_LE(left + width, kChartWidth + 0.62 * 12 * 2) << t.text;  // the ellipsis' bytes
    }
    EXPECT_LE(t.y, height) << t.text;
  }
  EXPECT_EQ(legends, 12);
  EXPECT_NE(svg.find("\u2026"), std::string::npos) << "the longest name is not shortened";
}

}  // namespace
}  // namespace orvane
