#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>

// The sphere as a pattern's 1-degree directions divide it: the one owner of its geometry. A
// pattern holds 361 x 181 slots, azimuth-major (azimuth 0 to 360, each from elevation 90 down to
// -90, that is theta 0 to 180); azimuth 360 repeats azimuth 0, and each pole is one direction
// whatever its azimuth.
namespace orvane {

// 10^(dB / 10) = exp(dB * kPowerExponentPerDb): the same power, several times faster than pow.
inline constexpr double kPowerExponentPerDb = std::numbers::ln10 / 10.0;

// A direction in degrees: azimuth from 0 up to 360, elevation from -90 to 90.
struct Direction {
  double azimuth = 0;
  double elevation = 0;
};

// A direction in whole degrees: azimuth 0 to 359 (360 in a slot's own direction), elevation -90
// to 90.
struct WholeDirection {
  std::int32_t azimuth = 0;
  std::int32_t elevation = 0;
  bool operator==(const WholeDirection&) const = default;
};

// The nearest whole degrees: azimuth 0 to 359, a half elevation rounded toward the zenith.
WholeDirection NearestWholeDegrees(const Direction& direction);

// Exact at whole quarter turns, so that directions on the horizon stay exactly on it.
double SinDegrees(double degrees);
inline double CosDegrees(double degrees) {
  return SinDegrees(degrees + 90.0);
}

// 10^((gain - reference) / 10) for a gain in dB at most the reference: none for minus infinity
// (no power) and for NaN (no value). Gains in whole hundredths of a dB, which every exporter and
// engine writes, are looked up: exp took three quarters of a pattern's analysis.
class RelativePower {
 public:
  RelativePower(double referenceDb, bool inHundredths)
      : referenceDb_(referenceDb), table_(inHundredths ? Table() : nullptr) {}

  double operator()(double gainDb) const {
    if (table_ != nullptr) {
      const double below = (referenceDb_ - gainDb) * 100.0 + 0.5;
      return below >= 0 && below < kSteps ? table_[static_cast<int>(below)] : 0.0;
    }
    if (std::isnan(gainDb)) return 0.0;
    return std::exp((gainDb - referenceDb_) * kPowerExponentPerDb);
  }

 private:
  // 400 dB below the reference; further below, the power is taken as none.
  static constexpr int kSteps = 40000;
  static const double* Table();

  double referenceDb_;
  const double* table_;
};

class Sphere {
 public:
  static constexpr std::int32_t kAzimuths = 361;          // 0 to 360
  static constexpr std::int32_t kDistinctAzimuths = 360;  // 0 to 359: 360 repeats 0
  static constexpr std::int32_t kThetas = 181;            // 0 to 180, elevation 90 - theta
  static constexpr std::int32_t kNorthPole = 0;           // as thetas
  static constexpr std::int32_t kSouthPole = kThetas - 1;
  static constexpr auto kSlots = static_cast<std::size_t>(kAzimuths * kThetas);
  // The slots of azimuths 0 to 359, which hold every direction once but for the poles.
  static constexpr auto kDistinctSlots = static_cast<std::size_t>(kDistinctAzimuths * kThetas);
  // Directions below the horizon, the south pole counted once.
  static constexpr std::size_t kDirectionsBelowHorizon = 89 * kDistinctAzimuths + 1;

  static constexpr std::size_t SlotOf(std::int32_t azimuth, std::int32_t elevation) {
    return static_cast<std::size_t>(azimuth * kThetas + 90 - elevation);
  }
  static constexpr std::size_t SlotOf(const WholeDirection& direction) {
    return SlotOf(direction.azimuth, direction.elevation);
  }
  static constexpr std::int32_t ThetaOf(std::size_t slot) {
    return static_cast<std::int32_t>(slot % kThetas);
  }
  static constexpr std::int32_t AzimuthOf(std::size_t slot) {
    return static_cast<std::int32_t>(slot / kThetas);
  }
  static constexpr std::int32_t ElevationOf(std::size_t slot) { return 90 - ThetaOf(slot); }
  static constexpr WholeDirection DirectionOf(std::size_t slot) {
    return {AzimuthOf(slot), ElevationOf(slot)};
  }
  static constexpr bool IsPole(std::int32_t elevation) {
    return elevation == 90 || elevation == -90;
  }
  // Whether a slot is the one that stands for its direction: azimuths 0 to 359, and at each pole
  // azimuth 0 alone.
  static constexpr bool CountsOnce(std::size_t slot) {
    return AzimuthOf(slot) == 0 ||
           (AzimuthOf(slot) < kDistinctAzimuths && !IsPole(ElevationOf(slot)));
  }
  // The same direction with its azimuth in 0 to 359, and 0 at a pole.
  static constexpr WholeDirection Canonical(WholeDirection direction) {
    direction.azimuth =
        IsPole(direction.elevation)
            ? 0
            : ((direction.azimuth % kDistinctAzimuths) + kDistinctAzimuths) % kDistinctAzimuths;
    return direction;
  }

  // Calls visit(WholeDirection) for each direction one degree from `direction` (canonical): the
  // azimuths on either side (359 beside 0) and the elevations above and below; beside a pole,
  // the pole; at a pole, the whole ring next to it.
  template <typename Visit>
  static void ForEachNeighbour(const WholeDirection& direction, Visit&& visit) {
    if (IsPole(direction.elevation)) {
      const std::int32_t next = direction.elevation > 0 ? 89 : -89;
      for (std::int32_t azimuth = 0; azimuth < kDistinctAzimuths; ++azimuth)
        visit(WholeDirection{azimuth, next});
      return;
    }
    visit(Canonical({direction.azimuth + 1, direction.elevation}));
    visit(Canonical({direction.azimuth - 1, direction.elevation}));
    visit(Canonical({direction.azimuth, direction.elevation + 1}));
    visit(Canonical({direction.azimuth, direction.elevation - 1}));
  }

  // Each theta's sine, cosine and the solid angle of one azimuth's cell in steradians. Cells
  // span half a degree on each side of their direction; those of theta 0 and 180 are the polar
  // caps shared by their 360 azimuths, so that the cells of azimuths 0 to 359 cover the sphere
  // once.
  struct Cells {
    double sin[kThetas];
    double cos[kThetas];
    double solidAngle[kThetas];
  };
  static const Cells& cells();

  // The integral over the sphere, in steradians, of the relative power of the gains in dBi that
  // slots holds, one per slot. Relative to a pattern's peak no gain overflows.
  static double PowerIntegral(std::span<const double> slots, RelativePower power);
};

}  // namespace orvane
