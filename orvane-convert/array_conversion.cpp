/*
 * Turns one converted result into an array's result. The bay's pattern is analysed and checked as
 * stackable, and a wavelength is found. The spacing is then either searched for with the noise
 * options or taken from the options in wavelengths. The array's gains become the new result text,
 * together with a description, which ArrayLine and ArrayCaption render for the summary and
 * captions.
 */
#include "orvane-convert/array_conversion.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "conversion/antenna_temperature.h"
#include "support/fixed_decimals.h"

namespace orvane {
namespace {

// The search's finest step: 1 cm or 0.01 wavelength, whichever is finer.
constexpr double kFinestMetres = 0.01;
constexpr double kFinestWavelengths = 0.01;

// The result's own frequency wins when its whole text parses as a positive number; otherwise
// --frequency is used; with neither there is no wavelength.
std::optional<double> WavelengthMetres(const ConvertedResult& bay, const ArrayOptions& array) {
  if (bay.frequencyMhz) {
    double mhz = 0;
    const std::string& text = *bay.frequencyMhz;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mhz);
    if (error == std::errc() && end == text.data() + text.size() && mhz > 0) {
      return kMetresPerWavelengthAtOneMhz / mhz;
    }
  }
  if (array.frequencyMhz) return kMetresPerWavelengthAtOneMhz / *array.frequencyMhz;
  return std::nullopt;
}

BatchFailure NoWavelength() {
  return {kTableWrongFormat,
          "a table holds no frequency: give --frequency=MHZ, or the spacing in wavelengths "
          "(--spacing=1.4wl,1.55wl)"};
}

}  // namespace

std::variant<ConvertedResult, BatchFailure> StackedResult(const ConvertedResult& bay,
                                                           const BatchOptions& options) {
  const ArrayOptions& array = *options.array;
  const AnalysedPattern pattern(bay.bytes, bay.radiatedShare);
  std::variant<BayPattern, std::string> stackable = BayPattern::Of(pattern);
  if (auto* reason = std::get_if<std::string>(&stackable)) {
    return BatchFailure{kTableWrongFormat, "the pattern cannot be stacked into an array: " + *reason};
  }
  const BayPattern& bayPattern = std::get<BayPattern>(stackable);
  const std::optional<double> wavelength = WavelengthMetres(bay, array);
  const ArrayLayout layout = array.layout;
  ArraySpacing spacing;
  if (array.best) {
    if (!wavelength) return NoWavelength();
    std::variant<GainSphere, std::string> sphere = GainSphere::Of(pattern);
    if (auto* reason = std::get_if<std::string>(&sphere)) {
      return BatchFailure{kTableWrongFormat, "the pattern cannot be stacked into an array: " + *reason};
    }
    // The best-spacing search relies on options.noise being set; only its first elevation enters
    // the merit.
    const NoiseOptions& noise = *options.noise;
    const ArrayMerit merit(bayPattern, std::get<GainSphere>(sphere), layout,
                           {{noise.sky, noise.earth}, noise.receiver, noise.physical,
                            noise.elevations.front()});
    // Finest step in wavelengths: with a 2 m wavelength, 1 cm is 0.005 wl, finer than 0.01 wl, so
    // 0.005 is used; at 0.5 m, 0.01 wl wins.
    spacing = merit.Best(std::min(kFinestWavelengths, kFinestMetres / *wavelength));
  } else {
    // An absent length means 0 (one row or column); wavelengths pass through, while metres are
    // divided by the wavelength, 2.9 m at 2 m giving 1.45 wl, and so need one.
    const auto inWavelengths = [&](const std::optional<ArrayLength>& length) -> std::optional<double> {
      if (!length) return 0.0;
      if (length->wavelengths) return length->value;
      if (!wavelength) return std::nullopt;
      return length->value / *wavelength;
    };
    const std::optional<double> vertical = inWavelengths(array.vertical);
    const std::optional<double> horizontal = inWavelengths(array.horizontal);
    if (!vertical || !horizontal) return NoWavelength();
    spacing = {*vertical, *horizontal};
    if (!FitsTheGrid(layout, spacing)) {
      return BatchFailure{kUsageError,
                          "the array would be wider than 10 wavelengths (of " +
                              FixedDecimals(wavelength.value_or(0), 3) +
                              " m), which the 1-degree grid cannot resolve: give a smaller "
                              "--spacing"};
    }
  }
  const std::vector<double> gains = bayPattern.ArrayGains(layout, spacing);
  // The stacked result keeps the bay's name, frequency, feed point and radiated share; its bytes
  // come from the array's gains.
  ConvertedResult stacked{bay.fileName, ArrayResultText(gains, options.mark), bay.frequencyMhz};
  stacked.feedPoint = bay.feedPoint;
  stacked.radiatedShare = bay.radiatedShare;
  ArrayDescription description;
  description.rows = layout.rows;
  description.columns = layout.columns;
  // A single row or column has no spacing to show (ArrayLine prints "-"); otherwise metres with
  // two decimals when the wavelength is known, 1.45 wl × 2 m giving "2.90", else "1.45wl".
  const auto shown = [&](int count, double wavelengths) -> std::optional<std::string> {
    if (count == 1) return std::nullopt;
    if (wavelength) return FixedDecimals(wavelengths * *wavelength, 2);
    return FixedDecimals(wavelengths, 2) + "wl";
  };
  description.vertical = shown(layout.rows, spacing.vertical);
  description.horizontal = shown(layout.columns, spacing.horizontal);
  description.bayPeak = FixedDecimals(pattern.figures->peakDbi, 2);
  description.arrayPeak =
      FixedDecimals(*std::max_element(gains.begin(), gains.end()), 2);
  stacked.array = std::move(description);
  return stacked;
}

std::string ArrayLine(const std::string& shownName, const ArrayDescription& array) {
  return shownName + '\t' + std::to_string(array.rows) + 'x' + std::to_string(array.columns) +
         '\t' + array.vertical.value_or("-") + '\t' + array.horizontal.value_or("-") + '\t' +
         array.bayPeak + '\t' + array.arrayPeak + '\n';
}

std::string ArrayCaption(const ArrayDescription& array) {
  // Turns "1.45wl" into "1.45 wl" and "2.90" into "2.90 m".
  const auto length = [](const std::optional<std::string>& text) {
    return text->ends_with("wl") ? text->substr(0, text->size() - 2) + " wl" : *text + " m";
  };
  std::string caption = std::to_string(array.rows) + 'x' + std::to_string(array.columns);
  // With one axis single, only the other axis's spacing is named, as in "1x2 at 3.20 m".
  if (array.vertical && array.horizontal) {
    caption += " at " + length(array.vertical) + " x " + length(array.horizontal);
  } else if (array.vertical || array.horizontal) {
    caption += " at " + length(array.vertical ? array.vertical : array.horizontal);
  }
  return caption;
}

}  // namespace orvane
