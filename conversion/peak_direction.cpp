#include "conversion/peak_direction.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace orvane {
namespace {

constexpr std::int32_t kAzimuths = 360;  // azimuth 360 repeats azimuth 0
constexpr std::int32_t kThetas = PatternValues::kThetas;
constexpr std::int32_t kSouthPole = kThetas - 1;
constexpr double kDegree = std::numbers::pi / 180.0;
// Shorter than this, the mean of the tied directions points nowhere in particular.
constexpr double kShortestMean = 0.5;
constexpr double kNearPoleDegrees = 0.5;

struct Node {
  std::int32_t azimuth;  // 0 at the poles, which stand for every azimuth
  std::int32_t theta;
};

}  // namespace

WholeDirection NearestWholeDegrees(const Direction& direction) {
  return {static_cast<std::int32_t>(std::lround(direction.azimuth) % kAzimuths),
          static_cast<std::int32_t>(std::lround(direction.elevation))};
}

Direction PeakDirection(const PatternValues& values) {
  const std::size_t firstSlot = *values.firstPeakSlot();
  const std::span<const double> slots = values.Slots();
  const double peak = slots[firstSlot];
  const auto firstAzimuth = static_cast<std::int32_t>(firstSlot / kThetas) % kAzimuths;
  const auto firstTheta = static_cast<std::int32_t>(firstSlot % kThetas);
  const Direction firstLine{static_cast<double>(firstAzimuth), 90.0 - firstTheta};

  const auto tied = [&](const Node& node) {
    if (node.theta != 0 && node.theta != kSouthPole) {
      return slots[static_cast<std::size_t>(node.azimuth * kThetas + node.theta)] == peak;
    }
    for (std::int32_t azimuth = 0; azimuth < kAzimuths; ++azimuth) {
      if (slots[static_cast<std::size_t>(azimuth * kThetas + node.theta)] == peak) return true;
    }
    return false;
  };
  const auto pole = [](std::int32_t theta) { return theta == 0 || theta == kSouthPole; };
  std::vector<bool> seen(static_cast<std::size_t>(kAzimuths * kThetas), false);
  const auto index = [](const Node& node) {
    return static_cast<std::size_t>(node.azimuth * kThetas + node.theta);
  };
  std::vector<Node> waiting{{pole(firstTheta) ? 0 : firstAzimuth, firstTheta}};
  seen[index(waiting.front())] = true;
  double x = 0, y = 0, z = 0;
  std::size_t count = 0;
  const auto visit = [&](const Node& node) {
    if (seen[index(node)] || !tied(node)) return;
    seen[index(node)] = true;
    waiting.push_back(node);
  };
  while (!waiting.empty()) {
    const Node node = waiting.back();
    waiting.pop_back();
    ++count;
    const double elevation = (90.0 - node.theta) * kDegree;
    const double azimuth = node.azimuth * kDegree;
    x += std::cos(elevation) * std::cos(azimuth);
    y += std::cos(elevation) * std::sin(azimuth);
    z += std::sin(elevation);
    if (pole(node.theta)) {
      const std::int32_t next = node.theta == 0 ? 1 : kSouthPole - 1;
      for (std::int32_t azimuth = 0; azimuth < kAzimuths; ++azimuth) visit({azimuth, next});
      continue;
    }
    visit({(node.azimuth + 1) % kAzimuths, node.theta});
    visit({(node.azimuth + kAzimuths - 1) % kAzimuths, node.theta});
    for (const std::int32_t theta : {node.theta - 1, node.theta + 1}) {
      visit({pole(theta) ? 0 : node.azimuth, theta});
    }
  }
  if (count == 1) return firstLine;
  const double n = static_cast<double>(count);
  if (std::hypot(x / n, y / n, z / n) < kShortestMean) return firstLine;
  const double elevation = std::atan2(z, std::hypot(x, y)) / kDegree;
  if (std::abs(elevation) > 90.0 - kNearPoleDegrees) {
    return {firstLine.azimuth, elevation > 0 ? 90.0 : -90.0};
  }
  double azimuth = std::atan2(y, x) / kDegree;
  if (azimuth < 0) azimuth += 360.0;
  if (azimuth >= 360.0) azimuth -= 360.0;
  return {azimuth, elevation};
}

}  // namespace orvane
