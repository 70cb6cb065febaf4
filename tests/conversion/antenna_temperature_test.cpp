// The antenna temperature of a result, against what physics says it must be: the same temperature
// everywhere gives that temperature, an isotropic antenna the mean of sky and earth, a pencil beam
// the temperature it points at, a pattern symmetric about its horizontal plane the mean at
// elevation 0, and a Yagi sees more of the ground the lower it points.

#include "conversion/antenna_temperature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "tests/harness/nec_output.h"
#include "tests/harness/temp_dir.h"

namespace orvane {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
const std::vector<double> kElevations = {-90, -45, -10, -0.5, 0, 5, 10, 15, 20, 30, 45, 60, 90};

// A result's bytes with the text gain(azimuth, theta) in each direction, right-aligned in 10.
std::string ResultOf(const std::function<std::string(int, int)>& gain) {
  std::string bytes;
  for (int azimuth = 0; azimuth <= 360; ++azimuth) {
    for (int theta = 0; theta <= 180; ++theta) {
      char line[32];
      std::snprintf(line, sizeof line, "%10s\r\n", gain(azimuth, theta).c_str());
      bytes += line;
    }
  }
  return bytes;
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
std::string PencilBeam(double azimuth, double elevation, double halfWidth) {
  return ResultOf([=](int az, int theta) {
    const double apart = DegreesApart(az, 90 - theta, azimuth, elevation);
    return apart > halfWidth ? std::string("-200.00")
                             : Decibels(30 - 10 * (apart / halfWidth) * (apart / halfWidth));
  });
}

GainSphere Read(const std::string& result) {
  auto read = GainSphere::Read(result);
  if (auto* reason = std::get_if<std::string>(&read)) {
    ADD_FAILURE() << "refused: " << *reason;
    throw std::runtime_error(*reason);
  }
  return std::get<GainSphere>(std::move(read));
}

// The result orvane-convert writes for the first pattern of nec2c's output of a model: the
// directions keyed by theta and phi as the engine printed them.
std::string NecResult(std::string_view model) {
  const testing::TempDir dir;
  const std::vector<std::string> lines =
      testing::SplitLines(testing::RunNec2c(testing::NecModel(model), dir / "model.out"));
  std::vector<std::string> gains(static_cast<std::size_t>(361 * 181));
  bool inPattern = false;
  for (const std::string& line : lines) {
    double theta = 0;
    double phi = 0;
    double vertical = 0;
    double horizontal = 0;
    double total = 0;
    if (inPattern && std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &theta, &phi, &vertical,
                                 &horizontal, &total) == 5) {
      gains[static_cast<std::size_t>(std::lround(phi) * 181 + std::lround(theta))] =
          Decibels(total);
    } else if (inPattern) {
      break;
    }
    inPattern = inPattern || line.starts_with(" DEGREES");
  }
  return ResultOf([&](int azimuth, int theta) {
    return gains[static_cast<std::size_t>(azimuth * 181 + theta)];
  });
}

TEST(AntennaTemperature, OneTemperatureEverywhereIsWhatTheAntennaSees) {
  const std::vector<std::pair<std::string, std::string>> patterns = {
      {"isotropic", ResultOf([](int, int) { return std::string("0.00"); })},
      {"a pencil beam", PencilBeam(123, 17, 5)},
      {"lobes everywhere, comma marks", ResultOf([](int azimuth, int theta) {
         return Decibels(10 * std::sin(azimuth * 0.1) * std::cos(theta * 0.3), ',');
       })},
      {"a Yagi from nec2c", NecResult("yagi_free_space")},
  };
  for (const auto& [what, result] : patterns) {
    const GainSphere sphere = Read(result);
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
    ASSERT_EQ(sphere.peakAzimuth(), azimuth);
    ASSERT_EQ(sphere.peakElevation(), elevation);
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
  EXPECT_EQ(yagi.peakText(), "8.33");
  EXPECT_EQ(yagi.peakAzimuth(), 0);
  EXPECT_EQ(yagi.peakElevation(), 0);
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

TEST(AntennaTemperature, ThePeakIsTheMiddleOfItsRunOfEqualValues) {
  struct Case {
    std::string what;
    std::function<std::string(int, int)> gain;
    std::string peakText;
    double azimuth;
    double elevation;
  };
  const std::vector<Case> cases = {
      {"one direction", [](int az, int theta) { return az == 70 && theta == 30 ? "9.5" : "1"; },
       "9.5", 70, 60},
      {"a run down theta and across azimuths",
       [](int az, int theta) {
         return az >= 10 && az <= 13 && theta >= 40 && theta <= 44 ? "9,50" : "1";
       },
       "9,50", 11.5, 48},
      {"a run across azimuth 0",
       [](int az, int theta) { return (az <= 2 || az >= 358) && theta == 100 ? "9.5" : "1"; },
       "9.5", 0, -10},
      {"the zenith", [](int, int theta) { return theta == 0 ? "9.5" : "1"; }, "9.5", 0, 90},
      {"a ring of equal peaks at elevation 20",
       [](int, int theta) { return theta == 70 ? "9.5" : "1"; }, "9.5", 0, 20},
      {"numbers equal as written otherwise",
       [](int az, int theta) {
         return az == 200 && theta == 90 ? "9.50" : az == 200 && theta == 91 ? "+9.5" : "1";
       },
       "9.50", 200, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GainSphere sphere = Read(ResultOf(c.gain));
    EXPECT_EQ(sphere.peakText(), c.peakText);
    EXPECT_EQ(sphere.peakDbi(), 9.5);
    EXPECT_EQ(sphere.peakAzimuth(), c.azimuth);
    EXPECT_EQ(sphere.peakElevation(), c.elevation);
  }
}

TEST(AntennaTemperature, ResultsThatAreNotAFullSphereAreRefused) {
  const std::string overGround = ResultOf([](int, int theta) {
    return theta > 90 ? std::string("-999.99") : Decibels(5 - theta / 30.0);
  });
  std::string shortResult = ResultOf([](int, int) { return std::string("1.00"); });
  shortResult.resize(shortResult.size() - 12);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {overGround,
       "it is not a full sphere: every direction below the horizon is -999.99 (a pattern over "
       "ground)"},
      {ResultOf([](int az, int theta) { return az == 7 && theta == 100 ? "1.0.0" : "1.00"; }),
       "the value of line 1,368 (azimuth 7, elevation -10) is not a number"},
      {shortResult, "it has 65,340 values, not the 65,341 of a full sphere"},
      {shortResult + "      1.00\r\n      1.00\r\n",
       "it has 65,342 values, not the 65,341 of a full sphere"},
  };
  for (const auto& [result, reason] : cases) {
    const auto read = GainSphere::Read(result);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << reason;
    EXPECT_EQ(std::get<std::string>(read), reason);
  }
  // Deep nulls of a free-space pattern are -999.99 too, in some directions only.
  const auto withNulls = GainSphere::Read(ResultOf([](int az, int theta) {
    return az % 90 == 0 || theta > 170 ? std::string("-999.99") : std::string("2.00");
  }));
  EXPECT_TRUE(std::holds_alternative<GainSphere>(withNulls));
}

}  // namespace
}  // namespace orvane
