#pragma once

#include <optional>
#include <string>
#include <variant>

#include "conversion/array_synthesis.h"
#include "orvane-convert/batch_options.h"
#include "orvane-convert/batch_status.h"
#include "orvane-convert/table_conversion.h"

// --array: a result made into the pattern of an array of its bays.
namespace orvane {

// The result of an array of bays made from a converted result, in place of it: the same name,
// frequency, feed point and power budget, with the array's values; or why the result cannot be
// stacked (over ground, a table with no frequency for metres: status 5; wider than the grid
// resolves: wrong usage).
std::variant<ConvertedResult, BatchFailure> StackedResult(const ConvertedResult& bay,
                                                           const BatchOptions& options);

// "RESULT<TAB>2x2<TAB>VERTICAL_M<TAB>HORIZONTAL_M<TAB>BAY_PEAK_DBI<TAB>ARRAY_PEAK_DBI" and a line
// feed; shownName is the result's name as messages show it.
std::string ArrayLine(const std::string& shownName, const ArrayDescription& array);

// "2x2 at 2.90 m x 3.20 m", as captions and the report name the array.
std::string ArrayCaption(const ArrayDescription& array);

}  // namespace orvane
