#include "conversion/antenna_temperature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "conversion/checked_table.h"
#include "conversion/decimal_value.h"
#include "conversion/tied_run.h"
#include "conversion/value_table.h"

namespace orvane {
namespace {

constexpr int kThetas = 181;
constexpr int kAzimuths = 360;  // azimuth 360 repeats azimuth 0
constexpr double kNull = -999.99;
constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kNepersPerDb = std::numbers::ln10 / 10.0;  // 10^(dB/10) = exp(dB * this)
// A turned direction this close to the horizon is taken to lie on it: well above the rounding of
// the sines (about 1e-16), so that a direction on it in exact arithmetic is found there.
constexpr double kOnHorizon = 1e-12;
// Below this amplitude the heights down an azimuth are all about 0: each cell is taken alone.
constexpr double kFlat = 1e-9;

// Exact at whole quarter turns, so that directions on the horizon stay exactly on it.
double SinDegrees(double degrees) {
  const double turn = std::fmod(degrees, 360.0);
  const double quarters = turn / 90.0;
  if (quarters == std::floor(quarters)) {
    constexpr double kQuarterSines[] = {0, 1, 0, -1};
    return kQuarterSines[(static_cast<int>(quarters) % 4 + 4) % 4];
  }
  return std::sin(turn * kDegree);
}

double CosDegrees(double degrees) {
  return SinDegrees(degrees + 90.0);
}

// What every direction of one theta shares, worked out once.
struct ThetaTables {
  double sin[kThetas];
  double cos[kThetas];
  double cell[kThetas];  // solid angle of the cell of one azimuth
  ThetaTables() {
    const double halfStep = 0.5 * kDegree;
    for (int theta = 0; theta < kThetas; ++theta) {
      sin[theta] = SinDegrees(theta);
      cos[theta] = CosDegrees(theta);
      cell[theta] = theta == 0 || theta == kThetas - 1
                        ? kDegree * (1.0 - std::cos(halfStep))
                        : kDegree * 2.0 * std::sin(theta * kDegree) * std::sin(halfStep);
    }
  }
};

const ThetaTables& Thetas() {
  static const ThetaTables tables;
  return tables;
}

// The first line of text, without its CR LF, taken off text.
std::string_view NextLine(std::string_view& text) {
  std::size_t end = text.find('\r');
  while (end != std::string_view::npos && end + 1 < text.size() && text[end + 1] != '\n') {
    end = text.find('\r', end + 1);
  }
  if (end == std::string_view::npos || end + 1 == text.size()) end = text.size();
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end < text.size() ? end + 2 : end);
  return line;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Direction(int azimuth, int theta) {
  return "azimuth " + std::to_string(azimuth) + ", elevation " + std::to_string(90 - theta);
}

}  // namespace

std::variant<GainSphere, std::string> GainSphere::Read(std::string_view result) {
  std::vector<double> db(static_cast<std::size_t>(ValueTable::kLastValue));
  std::optional<std::size_t> peak;
  std::string_view peakText;
  std::size_t lines = 0;
  for (; !result.empty(); ++lines) {
    const std::string_view text = TrimBlanks(NextLine(result));
    if (lines >= db.size()) continue;
    const std::optional<double> value = DecimalValue(text);
    if (!value) {
      return "the value of line " + GroupedNumber(static_cast<std::int64_t>(lines) + 1) + " (" +
             Direction(static_cast<int>(lines) / kThetas, static_cast<int>(lines) % kThetas) +
             ") is not a number";
    }
    db[lines] = *value;
    if (!peak || *value > db[*peak]) {
      peak = lines;
      peakText = text;
    }
  }
  if (lines != db.size()) {
    return "it has " + GroupedNumber(static_cast<std::int64_t>(lines)) +
           " values, not the 65,341 of a full sphere";
  }
  const auto at = [&db](int azimuth, int theta) {
    return db[static_cast<std::size_t>(azimuth * kThetas + theta)];
  };
  bool anyBelowHorizon = false;
  for (int azimuth = 0; azimuth < kAzimuths && !anyBelowHorizon; ++azimuth) {
    for (int theta = 91; theta < kThetas && !anyBelowHorizon; ++theta) {
      anyBelowHorizon = at(azimuth, theta) != kNull;
    }
  }
  if (!anyBelowHorizon) {
    return "it is not a full sphere: every direction below the horizon is -999.99 (a pattern over "
           "ground)";
  }

  GainSphere sphere;
  const int firstAzimuth = static_cast<int>(*peak) / kThetas;
  const int firstTheta = static_cast<int>(*peak) % kThetas;
  sphere.peakDbi_ = db[*peak];
  sphere.peakText_ = peakText;
  const double peakDbi = sphere.peakDbi_;
  // No theta before the first line's holds the peak at its azimuth: the run goes down from it.
  const TiedRun thetas = TiedRunAround([&](int theta) { return at(firstAzimuth, theta); },
                                       firstTheta, peakDbi, kThetas - 1 - firstTheta, 0);
  sphere.peakElevation_ = 90.0 - (firstTheta + thetas.Middle());
  const auto atAzimuth = [&](int azimuth) {
    return at(((azimuth % kAzimuths) + kAzimuths) % kAzimuths, firstTheta);
  };
  const TiedRun azimuths =
      TiedRunAround(atAzimuth, firstAzimuth, peakDbi, kAzimuths - 1, kAzimuths - 1);
  // A run all around (at a pole, or a ring of equal peaks) has no middle: the first line's azimuth.
  sphere.peakAzimuth_ = azimuths.after + azimuths.before + 1 >= kAzimuths
                            ? firstAzimuth
                            : firstAzimuth + azimuths.Middle();

  sphere.sums_.resize(static_cast<std::size_t>(kAzimuths * (kThetas + 1)));
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    double* sums = &sphere.sums_[static_cast<std::size_t>(azimuth * (kThetas + 1))];
    sums[0] = 0;
    for (int theta = 0; theta < kThetas; ++theta) {
      // Relative to the peak, so that no gain overflows.
      sums[theta + 1] = sums[theta] + Thetas().cell[theta] *
                                          std::exp((at(azimuth, theta) - peakDbi) * kNepersPerDb);
    }
  }
  return sphere;
}

double GainSphere::AntennaTemperature(double elevation,
                                      const NoiseSurroundings& surroundings) const {
  const ThetaTables& trig = Thetas();
  // In axes along the peak's azimuth (a), across it and up (c), a direction's height after the
  // turn by delta about the across axis is a sin(delta) + c cos(delta); at azimuth phi and theta,
  // a = sin(theta) cos(phi - peak azimuth) and c = cos(theta).
  const double delta = elevation - peakElevation_;
  const double sinDelta = SinDegrees(delta);
  const double cosDelta = CosDegrees(delta);
  double above = 0;
  double below = 0;
  double on = 0;
  for (int azimuth = 0; azimuth < kAzimuths; ++azimuth) {
    const double along = CosDegrees(azimuth - peakAzimuth_) * sinDelta;
    const double* sums = &sums_[static_cast<std::size_t>(azimuth * (kThetas + 1))];
    // The cells first to last (thetas) all on the side of the given one.
    const auto add = [&](int given, int first, int last) {
      const double height = trig.sin[given] * along + trig.cos[given] * cosDelta;
      const double weight = sums[last + 1] - sums[first];
      if (height > kOnHorizon) {
        above += weight;
      } else if (height < -kOnHorizon) {
        below += weight;
      } else {
        on += weight;
      }
    };
    // Down this azimuth the height is r sin(theta + psi): it changes sign only where theta is
    // -psi plus a whole number of half turns. Cells within a degree of such a crossing are taken
    // one by one; between them, every cell is on the side of the first, at least r sin(1 degree)
    // from the horizon.
    const double r = std::hypot(along, cosDelta);
    if (r < kFlat) {
      for (int theta = 0; theta < kThetas; ++theta) add(theta, theta, theta);
      continue;
    }
    double crossing = std::fmod(-std::atan2(cosDelta, along) / kDegree, 180.0);
    if (crossing < 0) crossing += 180.0;
    int next = 0;
    for (const double near : {crossing - 180.0, crossing, crossing + 180.0}) {
      const int first = std::max(next, static_cast<int>(std::floor(near)) - 1);
      const int last = std::min(kThetas - 1, static_cast<int>(std::ceil(near)) + 1);
      if (first > last) continue;
      if (next < first) add(next, next, first - 1);
      for (int theta = first; theta <= last; ++theta) add(theta, theta, theta);
      next = last + 1;
    }
    if (next < kThetas) add(next, next, kThetas - 1);
  }
  return (above * surroundings.sky + below * surroundings.earth +
          on * (surroundings.sky + surroundings.earth) / 2.0) /
         (above + below + on);
}

double FigureOfMerit(double gainDbi, double antennaKelvin, double receiverKelvin) {
  return gainDbi - 10.0 * std::log10(antennaKelvin + receiverKelvin);
}

}  // namespace orvane
