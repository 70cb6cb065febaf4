// The 1-degree sphere's geometry and the relative powers read off it.

#include "conversion/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

namespace orvane {
namespace {

TEST(Sphere, SlotsAndDirectionsMapBothWays) {
  for (const WholeDirection direction : {WholeDirection{0, 90}, WholeDirection{0, -90},
                                         WholeDirection{360, 0}, WholeDirection{123, -17}}) {
    // The poles, azimuth 360 and a negative elevation each survive the round trip.
    EXPECT_EQ(Sphere::DirectionOf(Sphere::SlotOf(direction)), direction);
  }
  // Slots run from the zenith at azimuth 0 down to the nadir at azimuth 360, which is the last
  // slot.
  EXPECT_EQ(Sphere::SlotOf(0, 90), 0u);
  EXPECT_EQ(Sphere::SlotOf(360, -90), Sphere::kSlots - 1);
  // Each direction counted once: azimuth 360 repeats 0, each pole is one direction.
  std::size_t once = 0;
  std::size_t below = 0;
  for (std::size_t slot = 0; slot < Sphere::kSlots; ++slot) {
    if (!Sphere::CountsOnce(slot)) continue;
    ++once;
    below += Sphere::ElevationOf(slot) < 0;
  }
  // There are 360 distinct azimuths times 179 elevations between the poles (-89..89), plus 2
  // poles: 64,442 directions.
  EXPECT_EQ(once, 360u * 179 + 2);
  EXPECT_EQ(below, Sphere::kDirectionsBelowHorizon);
  // The cells cover the sphere once.
  double total = 0;
  for (int theta = 0; theta < Sphere::kThetas; ++theta) {
    // Each theta row contributes its cell's solid angle once for every distinct azimuth.
    total += Sphere::kDistinctAzimuths * Sphere::cells().solidAngle[theta];
  }
  // The whole sphere is 4π steradians.
  EXPECT_NEAR(total, 4 * std::numbers::pi, 1e-12);
}

TEST(Sphere, NeighboursWrapAroundAzimuthAndMeetAtThePoles) {
  const auto neighbours = [](WholeDirection direction) {
    std::set<std::pair<int, int>> found;
    Sphere::ForEachNeighbour(direction, [&](const WholeDirection& next) {
      found.insert({next.azimuth, next.elevation});
    });
    return found;
  };
  // Azimuth 0 wraps to 359, and elevation steps stay at the same azimuth.
  EXPECT_EQ(neighbours({0, 10}),
            (std::set<std::pair<int, int>>{{1, 10}, {359, 10}, {0, 11}, {0, 9}}));
  // At elevation 89 the upward neighbour is the zenith, named as azimuth 0.
  EXPECT_EQ(neighbours({200, 89}),
            (std::set<std::pair<int, int>>{{201, 89}, {199, 89}, {0, 90}, {200, 88}}));
  // The nadir touches as many directions as there are distinct azimuths.
  EXPECT_EQ(neighbours({0, -90}).size(), 360u);
}

TEST(Sphere, HalfAnElevationRoundsTowardTheZenith) {
  const struct {
    Direction exact;
    WholeDirection whole;
  } cases[] = {
      {{10.5, 20.5}, {11, 21}},  {{0, -4.5}, {0, -4}}, {{359.6, 0.49}, {0, 0}},
      {{42, -89.51}, {42, -90}}, {{7, 86.5}, {7, 87}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NearestWholeDegrees(c.exact), c.whole)
        << c.exact.azimuth << ", " << c.exact.elevation;
  }
}

TEST(RelativePower, TheLookedUpPowersAreExp) {
  for (const double peak : {8.33, -3300.0, 3083.0, 0.0}) {
    const RelativePower looked(peak, true);
    const RelativePower computed(peak, false);
    // Gains are sampled every 0.07 below the peak, down to 450 below it.
    for (int hundredths = 0; hundredths < 45000; hundredths += 7) {
      const double gain = peak - hundredths / 100.0;
      // Relative tolerance 1e-12, plus 1e-40 so that powers near underflow still compare.
      EXPECT_NEAR(looked(gain), computed(gain), 1e-12 * computed(gain) + 1e-40) << gain;
    }
    // Both forms map minus infinity and NaN to zero power.
    EXPECT_EQ(looked(-INFINITY), 0.0);
    EXPECT_EQ(computed(-INFINITY), 0.0);
    EXPECT_EQ(looked(NAN), 0.0);
    EXPECT_EQ(computed(NAN), 0.0);
  }
}

}  // namespace
}  // namespace orvane
