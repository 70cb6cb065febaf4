#include "conversion/pattern_values.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "conversion/decimal_value.h"

namespace orvane {
namespace {

constexpr double kNoValue = -999.99;
constexpr double kNoPower = -std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

std::string_view TrimmedLine(const char* at, const char* end) {
  const void* const newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  std::string_view line(at, newline != nullptr ? static_cast<const char*>(newline) - at : end - at);
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

PatternValues::PatternValues(const ResultText& result)
    : gains_(std::make_unique_for_overwrite<double[]>(Sphere::kSlots)) {
  // Each slot is written once, as its line is read, and the peak is noted meanwhile: filling the
  // grid first took a tenth of the time, and a second pass over it as much again.
  double* const first = gains_.get();
  double* gain = first;
  double* const last = gain + Sphere::kSlots;
  double peak = -std::numeric_limits<double>::infinity();
  const double* peakAt = nullptr;
  const char* peakLine = nullptr;
  // -999.99 is stored as no power and a text as NaN: neither is ever larger. Both are rare, so
  // that counting them as they come costs less than a second pass.
  const auto gap = [&](double* at, bool notANumber) {
    const auto slot = static_cast<std::size_t>(at - first);
    if (!Sphere::CountsOnce(slot)) return;
    GapCount& gaps = notANumber ? notNumbers_ : noValues_;
    if (gaps.count++ == 0) gaps.firstSlot = slot;
    if (!notANumber && Sphere::ElevationOf(slot) < 0) ++noValuesBelowHorizon_;
  };
  const auto store = [&](double number, const char* line) {
    if (number == kNoValue) {
      number = kNoPower;
      gap(gain, false);
    } else if (number > peak) {
      peak = number;
      peakAt = gain;
      peakLine = line;
    } else if (std::isnan(number)) {
      gap(gain, true);
    }
    *gain = number;
    ++gain;
  };
  // The whole table lines read in pairs hold two decimals; any other line may hold more.
  const auto noteDecimals = [&](double number) {
    const double hundredths = number * 100.0;
    if (std::abs(hundredths - std::nearbyint(hundredths)) >
        1e-6 * std::max(1.0, std::abs(hundredths))) {
      inHundredths_ = false;
    }
  };
  const std::string_view bytes = result.view();
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (gain != last && at != end) {
    // A whole table's lines two at a time, in a loop that calls nothing, so that its constants
    // stay in registers; a line that ends the pairs, one at a time.
    for (double two[2]; last - gain >= 2 && end - at >= 24 && ReadTwoWholeTableLines(at, two);
         at += 24) {
      store(two[0], at);
      store(two[1], at + 12);
    }
    if (double value; gain != last && end - at >= 12 && ReadWholeTableLine(at, value)) {
      store(value, at);
      at += 12;
      continue;
    }
    if (gain == last || at == end) break;
    if (const UsualLine line = ReadUsualLine(at, end); line.next != nullptr) {
      noteDecimals(line.value);
      store(line.value, at);
      at = line.next;
      continue;
    }
    const void* const newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* const lineEnd = newline != nullptr ? static_cast<const char*>(newline) : end;
    std::string_view field(at, static_cast<std::size_t>(lineEnd - at));
    if (field.ends_with('\r')) field.remove_suffix(1);
    const std::optional<double> number = FieldValue(field);
    if (number) noteDecimals(*number);
    store(number.value_or(kNotANumber), at);
    at = lineEnd == end ? end : lineEnd + 1;
  }
  for (; gain != last; ++gain) {
    *gain = kNotANumber;
    gap(gain, true);
  }
  if (peakLine != nullptr) {
    peakSlot_ = static_cast<std::size_t>(peakAt - first);
    peakText_ = TrimmedLine(peakLine, end);
  }
}

PatternValues::Gap PatternValues::GapAt(std::size_t slot) const {
  const double value = gains_[slot];
  if (HasGain(value)) return Gap::kNone;
  return std::isnan(value) ? Gap::kNotANumber : Gap::kNoValue;
}

}  // namespace orvane
