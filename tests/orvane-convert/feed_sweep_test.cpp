/*
 * Checks three calculations on a feed-point sweep against figures worked by hand. ResonancesOf
 * finds where the reactance X crosses zero, interpolating linearly between steps. MatchedBandsOf
 * finds the spans whose SWR against a reference resistance stays within a level, with edges
 * interpolated between steps and left empty where a band runs off the sweep.
 * MatchedBand::WidthPercent gives a width only when both edges are set.
 */
#include "orvane-convert/feed_sweep.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace orvane {
namespace {

// Figures worked out by hand from the steps, to a thousandth of a MHz.
constexpr double kTolerance = 1e-9;

// Worked case one: X goes from -10 at 11 MHz to 20 at 12 MHz, so zero comes a third of the way,
// where R is 46 + 9/3 = 49. Worked case two: X falls from 60 to -40, so zero comes at 0.6 of the
// step, 20.6 MHz, where R is 900 - 200 × 0.6 = 780, and it is marked as an anti-resonance.
TEST(ResonancesOf, TakesEveryCrossingOfXLinearlyBetweenTheSteps) {
  const struct {
    const char* what;
    std::vector<FeedStep> steps;
    std::vector<Resonance> expected;
  } cases[] = {
      {"rising between 11 and 12 MHz, a third of the way; X 0 on a step, falling through it",
       {{10, 40, -30}, {11, 46, -10}, {12, 55, 20}, {13, 300, 0}, {14, 280, -8}},
       {{11 + 1.0 / 3, 49, false}, {13, 300, true}}},
      {"falling between two steps: an anti-resonance, R taken as the frequency is",
       {{20, 900, 60}, {21, 700, -40}},
       {{20.6, 780, true}}},
      {"none found", {{1, 50, -40}, {2, 50, -20}, {3, 50, -1}}, {}},
      {"one step", {{1, 50, 0}}, {{1, 50, false}}},
  };
  for (const auto& c : cases) {
    const std::vector<Resonance> found = ResonancesOf(c.steps);
    // Asserted rather than expected, so that the loop below never indexes past the shorter list.
    ASSERT_EQ(found.size(), c.expected.size()) << c.what;
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_NEAR(found[k].mhz, c.expected[k].mhz, kTolerance) << c.what;
      EXPECT_NEAR(found[k].resistance, c.expected[k].resistance, kTolerance) << c.what;
      EXPECT_EQ(found[k].antiResonance, c.expected[k].antiResonance) << c.what;
    }
  }
}

// Pure resistances against 50 ohms: SWR = R / 50 or 50 / R, so that the edges are plain.
std::vector<FeedStep> Resistances(const std::vector<double>& ohms) {
  // Steps at 1, 2, 3 and so on MHz, all with X 0, so the SWR depends on R alone.
  std::vector<FeedStep> steps;
  for (std::size_t k = 0; k < ohms.size(); ++k) {
    steps.push_back({static_cast<double>(k + 1), ohms[k], 0});
  }
  return steps;
}

TEST(MatchedBandsOf, ListsEveryBandWithItsEdgesBetweenTheSteps) {
  // SWR 3, 1.8, 1.2, 1, 1.6, 2.4, 1.4 at 1 to 7 MHz.
  const std::vector<FeedStep> two = Resistances({150, 90, 60, 50, 80, 120, 70});
  const struct {
    const char* what;
    std::vector<FeedStep> steps;
    double level;
    std::vector<MatchedBand> expected;
  } cases[] = {
      {"SWR 2: 1.833 to 5.5 MHz, and from 6.4 MHz off the end", two, 2,
       {{1 + 1 / 1.2, 5.5}, {6.4, std::nullopt}}},
      {"SWR 1.5: 2.5 to 4.833 MHz, and from 6.9 MHz off the end", two, 1.5,
       {{2.5, 4 + 0.5 / 0.6}, {6.9, std::nullopt}}},
      {"off the start", Resistances({50, 50, 150}), 2, {{std::nullopt, 2.5}}},
      {"the whole sweep", Resistances({50, 60, 70}), 2, {{std::nullopt, std::nullopt}}},
      {"none", Resistances({150, 200}), 2, {}},
      {"R 0 (no SWR) outside, its edge on the step inside", Resistances({0, 50, 50}), 2,
       {{2, std::nullopt}}},
  };
  for (const auto& c : cases) {
    const std::vector<MatchedBand> bands = MatchedBandsOf(c.steps, 50, c.level);
    ASSERT_EQ(bands.size(), c.expected.size()) << c.what;
    for (std::size_t k = 0; k < bands.size(); ++k) {
      for (const auto& [edge, expected] : {std::pair{bands[k].lowMhz, c.expected[k].lowMhz},
                                           std::pair{bands[k].highMhz, c.expected[k].highMhz}}) {
        // Both edges must be open or set alike before their values are compared; an open edge has
        // no value to compare.
        ASSERT_EQ(edge.has_value(), expected.has_value()) << c.what;
        if (edge) {
          EXPECT_NEAR(*edge, *expected, kTolerance) << c.what;
        }
      }
    }
  }
}

TEST(MatchedBand, WidthInPerCentOfItsCentreOnlyWithBothEdges) {
  // 1.8333 to 5.5 MHz: 3.6667 MHz wide around 3.6667 MHz.
  EXPECT_NEAR(*MatchedBand({1 + 1 / 1.2, 5.5}).WidthPercent(), 100, 1e-9);
  EXPECT_NEAR(*MatchedBand({140.32, 142.955}).WidthPercent(), 2.635 / 141.6375 * 100, 1e-9);
  // An open edge at either end gives no width at all, not a width of zero.
  EXPECT_FALSE(MatchedBand({std::nullopt, 2.5}).WidthPercent());
  EXPECT_FALSE(MatchedBand({6.4, std::nullopt}).WidthPercent());
}

}  // namespace
}  // namespace orvane
