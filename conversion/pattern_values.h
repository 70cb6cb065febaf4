#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "conversion/result_text.h"

namespace orvane {

// A result's values as numbers, by direction, each with the reason when it has none: what a
// pattern's figures, temperatures and pictures are made of.
class PatternValues {
 public:
  static constexpr std::int32_t kAzimuths = 361;  // 0 to 360
  static constexpr std::int32_t kThetas = 181;    // 0 to 180, elevation 90 - theta
  static constexpr auto kSlots = static_cast<std::size_t>(kAzimuths * kThetas);

  // Why a direction has no gain.
  enum class Gap {
    kNone,        // it has one
    kNoValue,     // the exporters' -999.99
    kNotANumber,  // a text that is not a decimal number
  };

  // Directions of one gap's kind among azimuths 0 to 359 (360 repeats 0): how many, and the
  // first in the result's order.
  struct GapCount {
    std::size_t count = 0;
    std::size_t firstSlot = kSlots;
  };

  // From the values as converted (slot k on line k, blanks around a value allowed, either mark).
  explicit PatternValues(const ResultText& result);

  // The gain in dBi towards azimuth 0 to 360 and elevation -90 to 90; none where there is none.
  std::optional<double> At(std::int32_t azimuth, std::int32_t elevation) const {
    return AtSlot(SlotOf(azimuth, elevation));
  }
  std::optional<double> AtSlot(std::size_t slot) const {
    const double gain = gains_[slot];
    if (!HasGain(gain)) return std::nullopt;
    return gain;
  }
  Gap GapAt(std::size_t slot) const;

  // Every value in slot order (azimuth 0 to 360, each from elevation 90 down to -90): -infinity
  // for -999.99, which is no power, and NaN for a text that is not a number.
  std::span<const double> Slots() const { return {gains_.get(), kSlots}; }
  static bool HasGain(double slotValue) { return std::isfinite(slotValue); }

  static constexpr std::size_t SlotOf(std::int32_t azimuth, std::int32_t elevation) {
    return static_cast<std::size_t>(azimuth * kThetas + 90 - elevation);
  }

  const GapCount& noValues() const { return noValues_; }
  const GapCount& notNumbers() const { return notNumbers_; }

  // The first slot holding the largest gain and its text as written, blanks trimmed; none
  // without any gain.
  std::optional<std::size_t> firstPeakSlot() const {
    if (peakSlot_ == kSlots) return std::nullopt;
    return peakSlot_;
  }
  const std::string& firstPeakText() const { return peakText_; }

 private:
  std::unique_ptr<double[]> gains_;
  std::size_t peakSlot_ = kSlots;
  std::string peakText_;
  GapCount noValues_;
  GapCount notNumbers_;
};

}  // namespace orvane
