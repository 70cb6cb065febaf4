/*
 * Tests that HtmlReport turns a run of converted outputs into one HTML page with the right
 * sections, charts, feed details, band edges and marks. PageOf is the shared path: each Step
 * becomes a ConvertedResult and a synthetic analysed pattern, which are handed to Written in order
 * before Page renders the whole report. PageCase pairs steps and options with texts the page must
 * or must not hold. SectionOf and Count narrow checks to one section or to how often a mark
 * occurs. The second test compares SWR band edges with values interpolated by hand.
 */
#include "orvane-convert/html_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/pattern_values_of.h"
#include "support/fixed_decimals.h"

namespace orvane {
namespace {

// A dipole-like pattern, in free space or over a ground (-999.99 below the horizon).
ResultText PatternText(bool overGround, double front) {
  // Gain depends only on theta, except that the back half (cosine of azimuth not positive) drops
  // by front dB; the 1e-3 keeps the logarithm finite at theta 0, where gain becomes 2.15 - 30 =
  // -27.85. At theta 90, azimuth 0 it is about 2.15, right-aligned to ten characters.
  return testing::ResultTextOf([=](int azimuth, int theta) -> std::string {
    if (overGround && theta > 90) return "   -999.99";
    const double sine = std::sin(theta * M_PI / 180);
    const double gain = 2.15 + 10 * std::log10(sine * sine + 1e-3) +
                        (std::cos(azimuth * M_PI / 180) > 0 ? 0 : -front);
    std::string text = FixedDecimals(gain, 2);
    return std::string(10 - text.size(), ' ') + text;
  });
}

// One converted output fed to the report.
struct Step {
  std::string table;
  std::optional<double> mhz;  // none: a table
  std::vector<Excitation> feeds;
  bool feedPrinted = true;
  double front = 10;  // dB down at the back
};

struct PageCase {
  const char* what;
  std::vector<Step> steps;
  std::optional<NoiseOptions> noise;
  bool overGround = false;
  std::vector<std::string> present;  // texts the page holds
  std::vector<std::string> absent;   // texts it does not
};

// The text copies carry R and X to four decimals.
Excitation Feed(int tag, int segment, double r, double x) {
  return {tag, segment, r, x, FixedDecimals(r, 4), FixedDecimals(x, 4)};
}

// Steps are numbered across the whole case, so the table that is seventh in the first case is
// written as out/dipole.ff-6.txt.
std::string PageOf(const PageCase& c) {
  BatchOptions options;
  options.report = ReportOptions{"page.html", 50};
  options.noise = c.noise;
  HtmlReport report(options, {}, "0");
  std::vector<std::unique_ptr<ConvertedResult>> results;
  for (std::size_t k = 0; k < c.steps.size(); ++k) {
    const Step& step = c.steps[k];
    auto result = std::make_unique<ConvertedResult>();
    result->mhz = step.mhz;
    if (step.mhz) result->frequencyMhz = FixedDecimals(*step.mhz, 3);
    // A feed point, or the mark that none was printed, is set only for frequency rows; table rows
    // carry neither.
    if (step.mhz) {
      result->feedPoint = step.feedPrinted ? FeedPoint{step.feeds, std::nullopt}
                                           : NoFeedPointPrinted();
    }
    const AnalysedPattern pattern(PatternText(c.overGround, step.front));
    const std::string name = "out/" + step.table + "-" + std::to_string(k) + ".txt";
    std::optional<NoiseReport> noise;
    // The noise report lives in this loop pass, so the pointer given to Written is only valid
    // during that call.
    if (c.noise) noise = NoiseReportOf(name, pattern, *c.noise);
    report.Written({step.table, name, *result, pattern, noise ? &*noise : nullptr});
  }
  return report.Page();
}

// The part of the page from the element with this id to the end of its section.
std::string SectionOf(const std::string& page, std::string_view id) {
  // If no closing section follows, the length wraps past the end and substr keeps the rest of the
  // page.
  const std::size_t start = page.find("id=\"" + std::string(id) + "\"");
  if (start == std::string::npos) return {};
  return page.substr(start, page.find("</section>", start) - start);
}

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  // Searching again from at + 1 counts overlapping matches too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(HtmlReport, GivesEachOutputItsSectionChartsFeedsAndMarks) {
  NoiseOptions noise{200, 290, 35, 290, {0, 5.125}};
  // Each swept step has one 50 + j0 feed, which the mark checks below treat as SWR 1.
  const auto sweep = [](std::string table, std::vector<double> mhz) {
    std::vector<Step> steps;
    for (const double f : mhz) steps.push_back({table, f, {Feed(1, 1, 50, 0)}});
    return steps;
  };
  // Steps 0 to 2 and 3 to 5 are two outputs; step 6 is a table, giving three sections but no third
  // output.
  std::vector<Step> twoOutputs = sweep("yagi.out", {144, 145, 146});
  for (Step& step : sweep("two.out", {27, 28, 29})) twoOutputs.push_back(step);
  twoOutputs.push_back({"dipole.ff", std::nullopt, {}});
  std::vector<Step> noFeed = sweep("nofeed.out", {7, 7.1, 7.2});
  for (Step& step : noFeed) step.feedPrinted = false;
  // Two feeds; X crosses 0 a third of the way from 11 to 12 MHz; SWR 2 reached halfway from 12
  // to 13 MHz and never left below 10 MHz.
  const std::vector<Step> twoFeeds = {
      {"feeds.out", 10, {Feed(1, 5, 50, -30), Feed(2, 5, 50, 5)}},
      {"feeds.out", 11, {Feed(1, 5, 50, -10), Feed(2, 5, 60, 5)}},
      {"feeds.out", 12, {Feed(1, 5, 50, 20), Feed(2, 5, 80, 5)}},
      {"feeds.out", 13, {Feed(1, 5, 150, 0), Feed(2, 5, 90, 5)}},
  };
  // Only the middle step has a different front-to-back ratio, so it alone should be marked best.
  std::vector<Step> backs = sweep("backs.out", {1, 2, 3});
  backs[1].front = 20;

  const PageCase cases[] = {
      {"two outputs and a table: three sections, each output its own charts and axis",
       twoOutputs,
       std::nullopt,
       false,
       {"id=\"output-1\"", "id=\"output-2\"", "id=\"tables\"", "id=\"chart-gain-1\"",
        "id=\"chart-gain-2\"", "id=\"chart-swr-1\"", "id=\"chart-impedance-2\""},
       {"id=\"output-3\"", "id=\"chart-gt-1\""}},
      {"no feed point printed: no SWR nor impedance chart, said so",
       noFeed,
       std::nullopt,
       false,
       {"class=\"no-feeds\"", "id=\"chart-gain-1\""},
       {"id=\"chart-swr-1\"", "id=\"chart-impedance-1\""}},
      {"--gt in free space: a G/T chart, elevations as given",
       sweep("free.out", {1, 2, 3}),
       noise,
       false,
       {"id=\"chart-gt-1\"", "G/T at 5.125\u00b0", "TA at 5.125&deg;"},
       {"class=\"no-gt\""}},
      {"--gt over ground: no G/T chart, one sentence why",
       sweep("ground.out", {1, 2, 3}),
       noise,
       true,
       {"class=\"no-gt\""},
       {"id=\"chart-gt-1\""}},
      {"two frequencies: no chart",
       sweep("short.out", {1, 2}),
       std::nullopt,
       false,
       {"class=\"no-charts\""},
       {"id=\"chart-gain-1\""}},
      {"two feeds: resonance and bands by hand, a band off the sweep's start",
       twoFeeds,
       std::nullopt,
       false,
       {"tag 1, segment 5", "tag 2, segment 5", "<span class=\"mhz\">11.333</span>",
        "<span class=\"ohms\">50.00</span>",
        // feed 1: SWR 2 from 12.5 MHz halfway to 13 (SWR 1.56 at 12, 3 at 13)
        "<span class=\"low\">below</span>",
        "none found"},
       {"<span class=\"low\">above"}},
  };
  // Each case is rendered from scratch, so no state carries between cases.
  for (const PageCase& c : cases) {
    const std::string page = PageOf(c);
    for (const std::string& text : c.present) {
      EXPECT_NE(page.find(text), std::string::npos) << c.what << ": no " << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(page.find(text), std::string::npos) << c.what << ": " << text;
    }
  }

  // Each output on its own frequency axis: the Yagi's ticks are not the 27 MHz model's.
  const std::string page = PageOf(cases[0]);
  const std::string yagi = SectionOf(page, "output-1");
  const std::string two = SectionOf(page, "output-2");
  // A quote followed by a closing bracket and digits matches where an element's text begins, such
  // as a tick label.
  EXPECT_NE(yagi.find("\">144"), std::string::npos);
  EXPECT_EQ(yagi.find("\">27"), std::string::npos);
  EXPECT_NE(two.find("\">27"), std::string::npos);
  EXPECT_EQ(two.find("\">144"), std::string::npos);
  // The table's rows stay in their own section, without charts.
  const std::string tables = SectionOf(page, "tables");
  EXPECT_NE(tables.find("out/dipole.ff-6.txt"), std::string::npos);
  // No svg in the tables section means no chart was drawn for the table.
  EXPECT_EQ(tables.find("<svg"), std::string::npos);
  EXPECT_EQ(yagi.find("dipole.ff"), std::string::npos);

  // Marks only where values differ: every peak is the same, the SWR and front-to-back differ.
  const std::string marked = PageOf({"", backs, std::nullopt, false, {}, {}});
  EXPECT_EQ(Count(marked, "class=\"num peak best\""), 0u);
  EXPECT_EQ(Count(marked, "class=\"num swr best\""), 0u);  // all SWR 1
  // Peaks and SWR are equal across steps and get no mark; only the 20 dB back value gets one.
  EXPECT_EQ(Count(marked, "class=\"num back best\""), 1u);
  const std::string feeds = PageOf(cases[5]);
  // Feed SWR varies across the two-feed sweep, so exactly one SWR mark is expected.
  EXPECT_EQ(Count(feeds, "class=\"num swr best\""), 1u);
}

TEST(HtmlReport, FeedBandsOnThePageEqualTheHandWorkedEdges) {
  // Against 50 ohms, X 0: SWR 3, 1.8, 1.2, 1, 1.6, 2.4, 1.4 at 1 to 7 MHz.
  std::vector<Step> steps;
  // SWR is max(R/50, 50/R) here. For SWR 2 the lower edge lies between 1 MHz (3) and 2 MHz (1.8)
  // at 1 + 1/1.2 = 1.833, and the upper edge between 5 MHz (1.6) and 6 MHz (2.4) at 5 + 0.4/0.8 =
  // 5.5. The width is 3.667 over a centre of 3.667, which is 100 %.
  const double ohms[] = {150, 90, 60, 50, 80, 120, 70};
  for (int k = 0; k < 7; ++k) steps.push_back({"bands.out", k + 1.0, {Feed(1, 1, ohms[k], 0)}});
  const std::string page = PageOf({"", steps, std::nullopt, false, {}, {}});
  const std::string swr2 = page.substr(page.find("class=\"bands swr-2\""));
  EXPECT_NE(swr2.find("<span class=\"low\">1.833</span> &ndash; <span class=\"high\">5.500</span> "
                      "MHz, <span class=\"width\">100.0</span> %"),
            std::string::npos)
      << swr2.substr(0, 400);
  // Going from 2.4 at 6 MHz to 1.4 at 7 MHz crosses 2 at 6.4 MHz, and the SWR is still below 2 at
  // the sweep's end, so the upper edge reads "above".
  EXPECT_NE(swr2.find("<span class=\"low\">6.400</span> &ndash; <span class=\"high\">above</span> "
                      "MHz</li>"),
            std::string::npos)
      << swr2.substr(0, 400);
  const std::string swr15 = page.substr(page.find("class=\"bands swr-1.5\""));
  // For SWR 1.5 the edges are 2 + 0.3/0.6 = 2.5 MHz and 4 + 0.5/0.6 = 4.833 MHz; 2.333 over a
  // centre of 3.667 gives 63.6 %.
  EXPECT_NE(swr15.find("<span class=\"low\">2.500</span> &ndash; <span class=\"high\">4.833</span>"
                       " MHz, <span class=\"width\">63.6</span> %"),
            std::string::npos)
      << swr15.substr(0, 400);
}

}  // namespace
}  // namespace orvane
