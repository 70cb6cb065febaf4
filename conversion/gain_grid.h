#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace orvane {

// A result's gains read back as numbers, by direction: what a pattern's figures and pictures are
// made of.
class GainGrid {
 public:
  static constexpr std::int32_t kAzimuths = 361;  // 0 to 360
  static constexpr std::int32_t kThetas = 181;    // 0 to 180, elevation 90 - theta
  static constexpr auto kSlots = static_cast<std::size_t>(kAzimuths * kThetas);

  // From a result file's bytes: line k (lines ending in CR LF, or LF) holds slot k = azimuth * 181
  // + theta + 1, with either decimal mark and blanks around it. -999.99 (the exporters' "no
  // value"), a text that is not a number and a line missing give no value.
  explicit GainGrid(std::string_view result);

  // The gain in dBi towards azimuth 0 to 360 and elevation -90 to 90; none where there is no value.
  std::optional<double> At(std::int32_t azimuth, std::int32_t elevation) const {
    const double gain = gains_[static_cast<std::size_t>(azimuth * kThetas + 90 - elevation)];
    if (std::isnan(gain)) return std::nullopt;
    return gain;
  }

  // Every gain in slot order (azimuth 0 to 360, each from elevation 90 down to -90); NaN where
  // there is no value. For the loops over the whole sphere.
  std::span<const double> Slots() const {
    return {gains_.get(), kSlots};
  }

  // The first slot holding the largest gain, noted as the lines are read; none without a value.
  std::optional<std::size_t> PeakSlot() const {
    if (peakSlot_ == kSlots) return std::nullopt;
    return peakSlot_;
  }

 private:
  std::unique_ptr<double[]> gains_;  // slot - 1; NaN for no value
  std::size_t peakSlot_ = kSlots;
};

}  // namespace orvane
