#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/analysed_pattern.h"
#include "orvane-convert/batch_options.h"
#include "orvane-convert/batch_status.h"

// What --gt prints for a result written.
namespace orvane {

// The figures of one elevation asked, which the lines print with two decimals.
struct NoiseAtElevation {
  double elevation = 0;  // degrees
  double kelvin = 0;     // TA
  double merit = 0;      // G/T in dB
};

struct NoiseReport {
  // "RESULT<TAB>E<TAB>TA_K<TAB>GAIN_DBI<TAB>G/T_DB<TAB>TLOSS_K" and a line feed for each
  // elevation asked, in their order; numbers with a dot whatever the result's mark.
  std::string lines;
  std::optional<BatchFailure> refusal;  // why there are none; follows "orvane-convert: TABLE: "
  std::vector<NoiseAtElevation> elevations = {};  // the lines' figures
  double lossKelvin = 0;                          // TLOSS
};

// name is the result's name as given (RESULT, or its path in --out-dir), shown quoted.
NoiseReport NoiseReportOf(std::string_view name, const AnalysedPattern& pattern,
                          const NoiseOptions& options);

}  // namespace orvane
