#include "conversion/gain_grid.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "conversion/decimal_value.h"

namespace orvane {
namespace {

constexpr double kNoValue = -999.99;
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

}  // namespace

GainGrid::GainGrid(std::string_view result)
    : gains_(std::make_unique_for_overwrite<double[]>(kSlots)) {
  // Each slot is written once, as its line is read, and the peak is noted meanwhile: filling the
  // grid first took a tenth of the time, and a second pass over it as much again.
  double* const first = gains_.get();
  double* gain = first;
  double* const last = gain + kSlots;
  double peak = -std::numeric_limits<double>::infinity();
  const double* peakAt = last;
  // The exporters' "no value" is stored as none (NaN), which is never larger.
  const auto store = [&](double number) {
    const double value = number != kNoValue ? number : kMissing;
    *gain = value;
    if (value > peak) {
      peak = value;
      peakAt = gain;
    }
    ++gain;
  };
  const char* at = result.data();
  const char* const end = at + result.size();
  while (gain != last && at != end) {
    // A whole table's lines two at a time, in a loop that calls nothing, so that its constants
    // stay in registers; a line that ends the pairs, one at a time.
    for (double two[2]; last - gain >= 2 && end - at >= 24 && ReadTwoWholeTableLines(at, two);
         at += 24) {
      store(two[0]);
      store(two[1]);
    }
    if (double value; gain != last && end - at >= 12 && ReadWholeTableLine(at, value)) {
      at += 12;
      store(value);
      continue;
    }
    if (gain == last || at == end) break;
    if (const UsualLine line = ReadUsualLine(at, end); line.next != nullptr) {
      at = line.next;
      store(line.value);
      continue;
    }
    const void* const newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* const lineEnd = newline != nullptr ? static_cast<const char*>(newline) : end;
    std::string_view field(at, static_cast<std::size_t>(lineEnd - at));
    if (field.ends_with('\r')) field.remove_suffix(1);
    at = lineEnd == end ? end : lineEnd + 1;
    // No value for a line that holds something else besides or no number.
    const std::optional<double> number = FieldValue(field);
    store(number.value_or(kMissing));
  }
  std::fill(gain, last, kMissing);
  peakSlot_ = static_cast<std::size_t>(peakAt - first);
}

}  // namespace orvane
