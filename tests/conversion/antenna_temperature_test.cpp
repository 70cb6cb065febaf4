// The antenna temperature of a result, against what physics says it must be: the same temperature
// everywhere gives that temperature, an isotropic antenna the mean of sky and earth, a pencil beam
// the temperature it points at, a pattern symmetric about its horizontal plane the mean at
// elevation 0, and a Yagi sees more of the ground the lower it points.

#include "conversion/antenna_temperature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "conversion/sphere.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/nec_output.h"
#include "tests/harness/pattern_values_of.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
const std::vector<double> kElevations = {-90, -45, -10, -0.5, 0, 5, 10, 15, 20, 30, 45, 60, 90};

// A result's values with the text gain(azimuth, theta) in each direction, right-aligned in 10.
ResultText ResultOf(const std::function<std::string(int, int)>& gain) {
  return testing::ResultTextOf([&](int azimuth, int theta) {
    char line[32];
    std::snprintf(line, sizeof line, "%10s", gain(azimuth, theta).c_str());
    return std::string(line);
  });
}

std::string Decibels(double value, char mark = '.') {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string written = text;
  for (char& c : written) {
    if (c == '.') c = mark;
  }
  return written;
}

// Angle in degrees between the directions of (azimuth, elevation) pairs.
double DegreesApart(double az1, double el1, double az2, double el2) {
  const double cosine =
      std::sin(el1 * kDegree) * std::sin(el2 * kDegree) +
      std::cos(el1 * kDegree) * std::cos(el2 * kDegree) * std::cos((az1 - az2) * kDegree);
  return std::acos(std::clamp(cosine, -1.0, 1.0)) / kDegree;
}

// A narrow lobe and nothing elsewhere: 30 dBi at (azimuth, elevation), falling by 10 dB at
// halfWidth degrees from it, -200 dBi beyond (not the null -999.99, which filling the lower
// hemisphere marks a pattern over ground).
ResultText PencilBeam(double azimuth, double elevation, double halfWidth) {
  return ResultOf([=](int az, int theta) {
    const double apart = DegreesApart(az, 90 - theta, azimuth, elevation);
    return apart > halfWidth ? std::string("-200.00")
                             : Decibels(30 - 10 * (apart / halfWidth) * (apart / halfWidth));
  });
}

std::variant<GainSphere, std::string> SphereOf(const ResultText& result) {
  return GainSphere::Of(AnalysedPattern(result));
}

GainSphere Read(const ResultText& result) {
  auto read = SphereOf(result);
  if (auto* reason = std::get_if<std::string>(&read)) {
    ADD_FAILURE() << "refused: " << *reason;
    throw std::runtime_error(*reason);
  }
  return std::get<GainSphere>(std::move(read));
}

ResultText NecResult(std::string_view model) {
  const testing::TempDir dir;
  return testing::NecResultText(testing::RunNec2c(testing::NecModel(model), dir / "model.out"));
}

TEST(AntennaTemperature, OneTemperatureEverywhereIsWhatTheAntennaSees) {
  const std::vector<std::pair<std::string, std::function<ResultText()>>> patterns = {
      {"isotropic", [] { return ResultOf([](int, int) { return std::string("0.00"); }); }},
      {"a pencil beam", [] { return PencilBeam(123, 17, 5); }},
      {"lobes everywhere, comma marks",
       [] {
         return ResultOf([](int azimuth, int theta) {
           return Decibels(10 * std::sin(azimuth * 0.1) * std::cos(theta * 0.3), ',');
         });
       }},
      {"a Yagi from nec2c", [] { return NecResult("yagi_free_space"); }},
  };
  for (const auto& [what, result] : patterns) {
    const GainSphere sphere = Read(result());
    for (const double elevation : kElevations) {
      SCOPED_TRACE(what + " at elevation " + std::to_string(elevation));
      EXPECT_NEAR(sphere.AntennaTemperature(elevation, {290, 290}), 290, 1e-9);
    }
  }
}

TEST(AntennaTemperature, AnIsotropicAntennaSeesTheMeanOfSkyAndEarth) {
  // The grid is its own mirror through the centre, so half of it lies above any horizon.
  for (const char mark : {'.', ','}) {
    const GainSphere sphere = Read(ResultOf([mark](int, int) { return Decibels(-3.5, mark); }));
    for (const double elevation : kElevations) {
      SCOPED_TRACE(std::string("mark ") + mark + " at elevation " + std::to_string(elevation));
      EXPECT_NEAR(sphere.AntennaTemperature(elevation, {200, 1000}), 600, 1e-9);
      EXPECT_NEAR(sphere.AntennaTemperature(elevation, {3.5, 290}), 146.75, 1e-9);
    }
  }
}

TEST(AntennaTemperature, APencilBeamSeesWhatItPointsAt) {
  const double halfWidth = 5;
  // Peaks at several places, whatever azimuth and elevation they start from.
  for (const auto& [azimuth, elevation] :
       std::vector<std::pair<double, double>>{{0, 0}, {123, 17}, {300, -40}, {45, 88}}) {
    const GainSphere sphere = Read(PencilBeam(azimuth, elevation, halfWidth));
    // Near the zenith the directions a degree of azimuth apart are close enough to tie.
    ASSERT_NEAR(sphere.peakAzimuth(), azimuth, 0.01);
    ASSERT_NEAR(sphere.peakElevation(), elevation, 0.01);
    for (const double pointed : {5.5, 10.0, 30.0, 60.0, 90.0}) {
      SCOPED_TRACE("peak at " + std::to_string(azimuth) + ", " + std::to_string(elevation) +
                   " turned to " + std::to_string(pointed));
      EXPECT_NEAR(sphere.AntennaTemperature(pointed, {20, 290}), 20, 1e-9);
      EXPECT_NEAR(sphere.AntennaTemperature(-pointed, {20, 290}), 290, 1e-9);
    }
    // Pointed at the horizon, the lobe straddles it: between the two.
    const double horizon = sphere.AntennaTemperature(0, {20, 290});
    EXPECT_GT(horizon, 100);
    EXPECT_LT(horizon, 210);
  }
}

TEST(AntennaTemperature, AYagiInFreeSpaceSeesMoreGroundTheLowerItPoints) {
  const GainSphere yagi = Read(NecResult("yagi_free_space"));
  // The model is symmetric about its horizontal plane, and its peak's rounded value is held
  // from elevation -2 to 2: the peak is taken at 0.
  EXPECT_EQ(yagi.peakAzimuth(), 0);
  EXPECT_NEAR(yagi.peakElevation(), 0, 1e-9);
  EXPECT_NEAR(yagi.AntennaTemperature(0, {200, 1000}), 600, 1e-6);
  EXPECT_NEAR(yagi.AntennaTemperature(0, {10, 290}), 150, 1e-6);
  // Mirror images: pointed down by E it sees what it sees pointed up by E, sky and earth swapped.
  for (const double elevation : kElevations) {
    SCOPED_TRACE(elevation);
    EXPECT_NEAR(yagi.AntennaTemperature(-elevation, {200, 1000}),
                yagi.AntennaTemperature(elevation, {1000, 200}), 1e-6);
  }
  double previous = 0;
  for (double elevation = 90; elevation >= -90; elevation -= 2.5) {
    const double kelvin = yagi.AntennaTemperature(elevation, {200, 1000});
    EXPECT_GT(kelvin, previous) << "at elevation " << elevation;
    EXPECT_GT(kelvin, 200);
    EXPECT_LT(kelvin, 1000);
    previous = kelvin;
  }
}

TEST(AntennaTemperature, OnlyAPatternOverGroundOrOneHoldingTextIsRefused) {
  const auto overGround = [](int, int theta) {
    return theta > 90 ? std::string("-999.99") : Decibels(5 - theta / 30.0);
  };
  const std::string overGroundReason =
      "it is not a full sphere: most directions below the horizon are -999.99 (a pattern over "
      "ground)";
  using Text = std::function<std::string(int, int)>;
  const std::vector<std::pair<Text, std::string>> cases = {
      {overGround, overGroundReason},
      // One stray value below the horizon of a pattern over ground leaves it one.
      {[&](int az, int theta) {
         return az == 30 && theta == 120 ? std::string("1.00") : overGround(az, theta);
       },
       overGroundReason},
      {[](int az, int theta) { return az == 7 && theta == 100 ? "1.0.0" : "1.00"; },
       "the value is not a number at azimuth 7, elevation -10"},
      // Each pole is one direction, whatever its azimuths say; azimuth 360 repeats 0.
      {[](int az, int theta) {
         return (az == 7 && theta == 100) || theta == 180 || az == 360 ? "x" : "1.00";
       },
       "the value is not a number at azimuth 0, elevation -90 and in 1 other direction"},
  };
  for (const auto& [text, reason] : cases) {
    const auto read = SphereOf(ResultOf(text));
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << reason;
    EXPECT_EQ(std::get<std::string>(read), reason);
  }
}

TEST(AntennaTemperature, NullsInFreeSpaceAreNoPowerHoweverNearThePeak) {
  // An isotropic pattern but for -999.99 (the engine's gain below -200 dBi) in a band of
  // elevations 10 to 19 above the horizon: what is left sees less sky than earth.
  const GainSphere sphere = Read(ResultOf([](int, int theta) {
    return theta >= 71 && theta <= 80 ? std::string("-999.99") : std::string("2.00");
  }));
  const Sphere::Cells& cells = Sphere::cells();
  double above = 0;
  double below = 0;
  for (int theta = 0; theta <= 180; ++theta) {
    const double weight = theta >= 71 && theta <= 80 ? 0 : cells.solidAngle[theta];
    (theta < 90 ? above : below) += weight;
    if (theta == 90) {
      above += weight / 2;
      below -= weight / 2;
    }
  }
  // The tie around the zenith holds the peak: pointed there, the pattern is not turned.
  EXPECT_EQ(sphere.peakElevation(), 90);
  EXPECT_NEAR(sphere.AntennaTemperature(sphere.peakElevation(), {0, 1000}),
              1000 * below / (above + below), 1e-6);
}

TEST(AntennaTemperature, MovesSmoothlyAsTheBeamCrossesTheHorizon) {
  const testing::TempDir dir;
  testing::RaisedYagiOutput(0, dir.path());
  const std::filesystem::path output = dir / "yagi_0.out";
  const GainSphere yagi = Read(testing::NecResultText(testing::ReadFile(output)));
  std::string elevations;
  for (int tenth = 0; tenth <= 20; ++tenth) {
    elevations += (tenth > 0 ? "," : "") + std::to_string(tenth / 10.0);
  }
  // The same integral computed apart, with every cell that the horizon crosses divided into
  // 50 x 50 parts.
  const std::string command = "/usr/bin/python3 " ORVANE_SOURCE "/tools/antenna_temperature.py " +
                              output.string() + " 2.7 1000 " + elevations + " > " +
                              (dir / "reference").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::vector<std::string> reference =
      testing::SplitLines(testing::ReadFile(dir / "reference"));
  ASSERT_EQ(reference.size(), 21u);
  double previous = INFINITY;
  for (int tenth = 0; tenth <= 20; ++tenth) {
    SCOPED_TRACE(reference[static_cast<std::size_t>(tenth)]);
    const double kelvin = yagi.AntennaTemperature(tenth / 10.0, {2.7, 1000});
    EXPECT_LT(kelvin, previous);
    previous = kelvin;
    const std::string& line = reference[static_cast<std::size_t>(tenth)];
    EXPECT_NEAR(kelvin, std::stod(line.substr(line.find('\t') + 1)), 0.1);
  }
}

TEST(AntennaTemperature, AYagiAimedAtTheZenithSeesWhatItSeesAimedAtTheHorizon) {
  const testing::TempDir dir;
  const GainSphere horizon = Read(testing::NecResultText(testing::RaisedYagiOutput(0, dir.path())));
  const ResultText zenithValues = testing::NecResultText(testing::RaisedYagiOutput(90, dir.path()));
  const AnalysedPattern zenithPattern(zenithValues);
  const GainSphere zenith = Read(zenithValues);
  // Its peak value is held by theta 0 and 1 all around: the zenith itself.
  EXPECT_EQ(zenith.peakElevation(), 90);
  EXPECT_EQ(zenith.peakAzimuth(), 0);
  // Level, both see the sky and the ground through the same cells; turned elsewhere, the grid
  // samples the two patterns at other directions, which costs a quarter kelvin at most.
  EXPECT_NEAR(zenith.AntennaTemperature(0, {200, 290}), horizon.AntennaTemperature(0, {200, 290}),
              0.005);
  for (const double elevation : kElevations) {
    SCOPED_TRACE(elevation);
    EXPECT_NEAR(zenith.AntennaTemperature(elevation, {200, 290}),
                horizon.AntennaTemperature(elevation, {200, 290}), 0.25);
  }
}

// A table has no power budget: its efficiency is its pattern's average gain.
TEST(AntennaTemperature, WithoutABudgetTheLossesAreTheEnginesAverageGainShort) {
  const testing::TempDir dir;
  // Aluminium elements (LD 5: the conductivity in S/m) and the same lossless.
  for (const auto& [loading, what] : std::vector<std::pair<std::string, std::string>>{
           {"LD 5 0 0 0 3.72E7\n", "aluminium"}, {"", "lossless"}}) {
    SCOPED_TRACE(what);
    const std::string output = testing::RaisedYagiOutput(0, dir.path(), loading);
    constexpr std::string_view kAverage = "AVERAGE POWER GAIN:";
    const std::size_t at = output.find(kAverage);
    ASSERT_NE(at, std::string::npos);
    const double average = std::strtod(output.c_str() + at + kAverage.size(), nullptr);
    const GainSphere sphere = Read(testing::NecResultText(output));
    EXPECT_NEAR(LossTemperature(sphere.efficiency(), 290), (1 - std::min(average, 1.0)) * 290, 0.3)
        << "the engine's average power gain " << average;
    if (loading.empty()) {
      EXPECT_LT(LossTemperature(sphere.efficiency(), 290), 1.0);
    } else {
      EXPECT_GT(LossTemperature(sphere.efficiency(), 290), 1.0);
    }
  }
}

}  // namespace
}  // namespace orvane
