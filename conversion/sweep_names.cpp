#include "conversion/sweep_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "conversion/nec_numbers.h"

namespace orvane {
namespace {

// More steps than any sweep asks for: a damaged FR card echo must not cost the memory of a huge one.
constexpr std::int64_t kMostSweepSteps = 100000;

// A frequency as the engine's heading prints it, "1.4400E+02".
std::string AsHeading(double mhz) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4E", mhz);
  return text;
}

}  // namespace

void SweepNames::ReadCardEcho(std::string_view line) {
  std::array<std::string_view, 11> fields;
  if (NecFields(line, fields) != fields.size() || fields[0] != "DATA" || fields[4] != "FR") return;
  steps_.clear();
  matched_.reset();
  const auto first = ExponentialNumber(fields[9]);
  const auto step = ExponentialNumber(fields[10]);
  if (!AllDigits(fields[5]) || !AllDigits(fields[6]) || fields[6].size() > 6 || !first || !step) {
    return;
  }
  const bool multiplied = fields[5] != "0";
  const std::int64_t count =
      std::clamp<std::int64_t>(std::atoll(std::string(fields[6]).c_str()), 1, kMostSweepSteps);
  double mhz = ToDouble(*first);
  for (std::int64_t k = 0; k < count; ++k) {
    std::optional<ExactDecimal> exact = multiplied ? std::nullopt : Sum(*first, k, *step);
    if (!exact) {
      // Multiplied steps are named with the card's six digits.
      char text[32];
      std::snprintf(text, sizeof text, "%.5E", mhz);
      exact = ExponentialNumber(text);
    }
    if (exact) {
      steps_.push_back({{ShortestDecimal(*exact), ToDouble(*exact)}, AsHeading(ToDouble(*exact))});
    }
    mhz = multiplied ? mhz * ToDouble(*step) : mhz + ToDouble(*step);
  }
}

std::optional<SweepFrequency> SweepNames::NameOfHeading(std::string_view number) {
  if (matched_ && *matched_ + 1 < steps_.size() && steps_[*matched_ + 1].heading == number) {
    ++*matched_;
  } else if (!matched_ || steps_[*matched_].heading != number) {
    matched_.reset();
    for (std::size_t k = 0; k < steps_.size() && !matched_; ++k) {
      if (steps_[k].heading == number) matched_ = k;
    }
  }
  if (matched_) return steps_[*matched_].frequency;
  return std::nullopt;
}

}  // namespace orvane
