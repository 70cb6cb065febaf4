#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "conversion/result_text.h"
#include "conversion/sphere.h"

namespace orvane {

// A result's values as numbers, by direction, each with the reason when it has none: what a
// pattern's figures, temperatures and pictures are made of.
class PatternValues {
 public:
  // Why a direction has no gain.
  enum class Gap {
    kNone,        // it has one
    kNoValue,     // the exporters' -999.99
    kNotANumber,  // a text that is not a decimal number
  };

  // Directions of one gap's kind, each counted once (see Sphere::CountsOnce): how many, and the
  // first in the result's order.
  struct GapCount {
    std::size_t count = 0;
    std::size_t firstSlot = Sphere::kSlots;
  };

  // From the values as converted (slot k on line k, blanks around a value allowed, either mark).
  explicit PatternValues(const ResultText& result);

  // The power towards azimuth 0 to 360 and elevation -90 to 90 as a gain in dBi, minus infinity
  // for -999.99 (no power); none for a text that is not a number.
  std::optional<double> At(const WholeDirection& direction) const {
    const double gain = gains_[Sphere::SlotOf(direction)];
    if (std::isnan(gain)) return std::nullopt;
    return gain;
  }
  Gap GapAt(std::size_t slot) const;

  // Every value in slot order (see Sphere): -infinity for -999.99, which is no power, and NaN
  // for a text that is not a number.
  std::span<const double> Slots() const { return {gains_.get(), Sphere::kSlots}; }
  static bool HasGain(double slotValue) { return std::isfinite(slotValue); }

  const GapCount& noValues() const { return noValues_; }
  const GapCount& notNumbers() const { return notNumbers_; }
  // Whether every gain is a whole number of hundredths of a dB, as the exporters and the engine
  // write them.
  bool inHundredths() const { return inHundredths_; }
  // The directions below the horizon that hold -999.99, the south pole counted once.
  std::size_t noValuesBelowHorizon() const { return noValuesBelowHorizon_; }

  // The first slot holding the largest gain and its text as written, blanks trimmed; none
  // without any gain.
  std::optional<std::size_t> firstPeakSlot() const {
    if (peakSlot_ == Sphere::kSlots) return std::nullopt;
    return peakSlot_;
  }
  const std::string& firstPeakText() const { return peakText_; }

 private:
  std::unique_ptr<double[]> gains_;
  std::size_t peakSlot_ = Sphere::kSlots;
  std::string peakText_;
  GapCount noValues_;
  GapCount notNumbers_;
  std::size_t noValuesBelowHorizon_ = 0;
  bool inHundredths_ = true;
};

}  // namespace orvane
