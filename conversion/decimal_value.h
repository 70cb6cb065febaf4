#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// A value of a result read as a number: an optional sign, then digits with at most one "." or ","
// among them (either decimal mark), nothing else, blanks included. None for any other text.
std::optional<double> DecimalValue(std::string_view text);

}  // namespace orvane
